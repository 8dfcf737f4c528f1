#pragma once

#include <sys/types.h>

#include <functional>
#include <vector>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace testsupport {

// The environment for a tool of ours that a test runs: the test process's own, with the locale
// pinned to one that names no region (LC_ALL=C.UTF-8), so the tool writes amounts and dates in the
// program's own Spanish (Argentina) conventions whatever the developer's or the machine's locale,
// and XDG_DATA_HOME at the pinned dataHome().
QProcessEnvironment toolEnvironment();

// Runs the current test once more, in a process of its own, as another account (uid and gid
// 65534) through setpriv, with a home and temporary folder that account may write, and fails the
// test unless that run passes: for the cases root cannot see, since root writes anywhere. Where
// setpriv is missing the test is skipped saying what went untried (and fails on CI). That run is
// of the test program's copy (copyForAnotherAccount); the demo database writer's copy and every
// copy the test asked for before the call are there for it.
void expectPassAsAnotherAccount(const char* untried);

// Runs the current test once more in `run`, a process of its own that `start` starts with this
// test program and the arguments that pick the test alone, and fails the test unless that run
// passes. The environment is the caller's.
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

// A program or file of this source tree or build as another account may reach it: the tree may
// lie in a folder only root may enter (a clone under root's 0700 home). As root, a copy made on
// the first call for `path` in this test process, in a folder of the process's own that every
// account may enter and read (0755, in the temporary folder, gone at the end), at the path's own
// absolute path below that folder, so it keeps its name. A program comes with its program
// folder's other files (reports, styles, pictures, the SQLite extension) beside it, as it finds
// them at home; a folder comes whole. In a test that expectPassAsAnotherAccount runs again, the
// copy its root run made, so the test is to ask for what it reads before that call. A path
// outside the tree (a system program, a file the test made), and any path in a process of
// another account that no such run started, is given as it is.
QString copyForAnotherAccount(const QString& path);

// Starts `program` with `arguments` as account `uid` (gid the same, no other groups) through
// setpriv: a program of ours from copyForAnotherAccount, and in that copies' folder unless the
// caller chose a working folder. The environment, channels and waiting are the caller's.
void startAsAccount(
    QProcess& process, uid_t uid, const QString& program, const QStringList& arguments);

// The system's lists of accounts and groups as a test has them: copies of /etc/passwd and
// /etc/group with the accounts and groups it adds, seen only by the processes it starts (each in a
// mount namespace of its own, where the copies stand at those names), so the machine's lists stay
// as they are. Root only, as startAsAccount.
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
