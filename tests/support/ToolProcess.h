#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace testsupport {

// The test process's environment for a tool of ours, with LC_ALL=C.UTF-8 (no region: the tool
// writes amounts and dates in its own conventions whatever the machine's locale) and
// XDG_DATA_HOME at the pinned dataHome().
QProcessEnvironment toolEnvironment();

// Runs the current test once more as uid and gid 65534 (setpriv), with a home and temporary folder
// it may write, and fails unless that run passes: root writes anywhere, so some cases show only
// as another account. Without setpriv the test is skipped naming what went untried (fails on CI).
// That run uses the copies (copyForAnotherAccount) asked for before the call, and the demo
// writer's.
void expectPassAsAnotherAccount(const char* untried);

// Runs the current test once more in `run`, which `start` starts with this program and the
// arguments that pick the test alone; fails unless that run passes.
void expectPassOfItsOwnRun(QProcess& run,
    const std::function<void(const QString& program, const QStringList& arguments)>& start);

// Whether another account (uid 1235) can be played through setpriv: as root only. A test that
// needs it skips without, and fails on CI, which runs as root.
bool mayPlayAnotherAccount();

// Runs the shell command `command` as uid 1235 (gid 1235, no other groups) with `arguments` as $1,
// $2, ..., started as startAsAccount starts it; true when it ends well.
bool runAsAnotherAccount(const char* command, const QStringList& arguments);

// The same as account `uid` (gid the same, no other groups).
bool runAsAccount(uid_t uid, const char* command, const QStringList& arguments);

// A program or file of the source tree or build where another account may reach it (the tree may
// lie under root's 0700 home): as root, a copy made once per process at its own absolute path
// below a 0755 folder of the process's, gone at the end; a program comes with its folder's other
// files (reports, styles, pictures, the SQLite extension), a folder whole. In a run that
// expectPassAsAnotherAccount started, the copy its root run made. Any other path as it is.
QString copyForAnotherAccount(const QString& path);

// Starts `program` as account `uid` (gid the same, no other groups) through setpriv: a program of
// ours from its copy, in the copies' folder unless the caller chose a working folder.
void startAsAccount(
    QProcess& process, uid_t uid, const QString& program, const QStringList& arguments);

// Copies of /etc/passwd and /etc/group with the accounts and groups a test adds, seen only by the
// processes it starts (each in a mount namespace of its own), so the machine's lists stay as they
// are. Root only.
class SystemAccounts
{
public:
    // The copies are kept in `folder`.
    explicit SystemAccounts(const QString& folder);
    // An account `uid` named `name`, whose primary group `uid` has the same name.
    void addAccount(uid_t uid, const QString& name);
    // A group `gid` named `name`, of `members` besides the accounts it is the primary group of.
    void addGroup(gid_t gid, const QString& name, const QStringList& members);

    // Starts `program` as startAsAccount does, with the groups these lists give account `uid`,
    // or with `groups` (the first its effective one) whatever the lists say.
    void start(QProcess& process, uid_t uid, const QString& program, const QStringList& arguments,
        const std::vector<gid_t>& groups = {}) const;

private:
    void write() const;

    QString m_passwd;
    QString m_group;
    QByteArray m_accounts;
    QByteArray m_groups;
};

} // namespace testsupport
