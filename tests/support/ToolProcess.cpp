/*
 * Helps tests run programs, or the current test once more, as an unprivileged account through
 * setpriv. As root, files of the source or build tree are copied once per process into a temporary
 * folder every account may read, each at its own absolute path below it. A re-run of the test
 * learns that folder from an environment variable and uses the copies made before it started
 * instead of copying. SystemAccounts keeps edited copies of /etc/passwd and /etc/group and
 * bind-mounts them in a private mount namespace for each process it starts.
 */
#include "support/ToolProcess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace testsupport {

namespace {

// Tells a test run again as another account where its root run put the copies.
constexpr char CopiesVariable[] = "RP_TEST_COPIES";

// Compares whole path components: with a tree "/src", "/src/a" is inside but "/srcx" is not.
bool inTree(const QString& absolute)
{
    for (const QString& tree : { QStringLiteral(RP_SOURCE_DIR), QStringLiteral(RP_BINARY_DIR) }) {
        if (absolute == tree || absolute.startsWith(tree + u'/'))
            return true;
    }
    return false;
}

// What a copied folder holds, files whose names begin with a dot included; no FIFO or device.
constexpr QDir::Filters Entries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden;

// Sets the mode exactly, whatever the umask; false when chmod fails.
bool openToAll(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// This process's copies, made on first use, removed at its end; empty when it cannot be made.
QString copiesFolder()
{
    // Created on the first call and removed when the static is destroyed at exit; a QTemporaryDir
    // is made private to its owner, so it is opened to 0755 for other accounts to enter.
    static QTemporaryDir folder;
    static const bool open = folder.isValid() && openToAll(folder.path(), 0755);
    return open ? folder.path() : QString();
}

// `from`, a file or a whole folder, at `to`, every account may read it, and run it if a program.
bool copyEntry(const QFileInfo& from, const QString& to)
{
    // A folder is made and opened before its entries are copied recursively; std::all_of stops at
    // the first entry that fails.
    if (from.isDir()) {
        if (!QDir().mkpath(to) || !openToAll(to, 0755))
            return false;
        const QFileInfoList entries = QDir(from.filePath()).entryInfoList(Entries);
        return std::all_of(entries.cbegin(), entries.cend(),
            [&](const QFileInfo& entry) { return copyEntry(entry, to + u'/' + entry.fileName()); });
    }
    // QFile::copy does not overwrite, so any earlier file is removed first; executables get 0755,
    // the rest 0644.
    QFile::remove(to);
    return QFile::copy(from.filePath(), to) && openToAll(to, from.isExecutable() ? 0755 : 0644);
}

// Below `root`, the folders of `absolute` down to it, each one every account may enter.
bool makeFolders(const QString& root, const QString& absolute)
{
    // Each level is recreated below `root`: root "/tmp/x" and "/home/u/src" give "/tmp/x/home",
    // "/tmp/x/home/u" and "/tmp/x/home/u/src", each set to 0755 even when it already existed.
    QString folder = root;
    for (const QString& part : absolute.split(u'/', Qt::SkipEmptyParts)) {
        folder += u'/' + part;
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            return false;
        if (!openToAll(folder, 0755))
            return false;
    }
    return true;
}

bool isProgram(const QFileInfo& file)
{
    // Libraries are executable files too; names QLibrary recognizes as libraries are not programs,
    // so they are copied as a program's folder mates.
    return file.isFile() && file.isExecutable() && !QLibrary::isLibrary(file.fileName());
}

} // namespace

QProcessEnvironment toolEnvironment()
{
    // Starts from the test process's own environment, so what a test set there reaches the tool as
    // well.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides every category; LANG and the others stay as they are, unread.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // What the tool writes to its data folder stays in the test's.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    return environment;
}

void expectPassAsAnotherAccount(const char* untried)
{
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        // Here only the exact value "true" counts as CI.
        if (qEnvironmentVariable("CI") == u"true")
            ADD_FAILURE() << "setpriv is needed to run the test as another account";
        GTEST_SKIP() << "setpriv is missing: " << untried;
    }
    QTemporaryDir home;
    // The home is created by root; 0x7777 is Qt's flags for read, write and execute to owner,
    // user, group and others, so account 65534 may write there.
    QFile::setPermissions(home.path(), QFile::Permissions(0x7777));
    // The demo database fixtures run the writer.
    copyForAnotherAccount(QStringLiteral(RP_DEMO_DB_EXE));
    QProcessEnvironment environment = toolEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    // The re-run finds its copies through this variable rather than making its own, which as
    // non-root it would not do.
    environment.insert(QLatin1String(CopiesVariable), copiesFolder());
    // Keeps the re-run from inheriting the calling account's runtime folder.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    QProcess run;
    run.setProcessEnvironment(environment);
    // The copies folder becomes the re-run's working folder, since `run` has none set.
    expectPassOfItsOwnRun(run, [&](const QString& program, const QStringList& arguments) {
        startAsAccount(run, 65534, program, arguments);
    });
}

void expectPassOfItsOwnRun(QProcess& run,
    const std::function<void(const QString& program, const QStringList& arguments)>& start)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    run.setProcessChannelMode(QProcess::MergedChannels);

    // The filter names only the current suite and test, e.g.
    // "--gtest_filter=JSON.reads_lenient_text_and_records_each_fault".
    start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=%1.%2")
                .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name())) });

    ASSERT_TRUE(run.waitForFinished(120000));
    const QString output = QString::fromUtf8(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    // The summary line is checked as well as the exit code, because a filter that matches no test
    // still exits 0.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test."))) << output.toStdString();
}

bool mayPlayAnotherAccount()
{
    // Changing accounts with setpriv needs root, checked by the effective uid.
    return ::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty();
}

bool runAsAnotherAccount(const char* command, const QStringList& arguments)
{
    return runAsAccount(1235, command, arguments);
}

bool runAsAccount(uid_t uid, const char* command, const QStringList& arguments)
{
    QProcess shell;
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    // sh -c takes the word after the command as $0, so `arguments` become $1, $2 and so on.
    startAsAccount(shell, uid, QStringLiteral("/bin/sh"),
        QStringList { QStringLiteral("-c"), QString::fromLatin1(command), QStringLiteral("sh") }
            + arguments);
    // Waits with no time limit.
    return shell.waitForFinished(-1) && shell.exitStatus() == QProcess::NormalExit
        && shell.exitCode() == 0;
}

QString copyForAnotherAccount(const QString& path)
{
    const QFileInfo info(path);
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    // Paths outside both trees are returned unchanged, whatever the account.
    if (!inTree(absolute))
        return path;
    // Set only in a re-run: copies are just looked up there, at the root run's folder plus the
    // absolute path.
    const QString made = qEnvironmentVariable(CopiesVariable);
    if (!made.isEmpty()) {
        if (!QFileInfo::exists(made + absolute))
            ADD_FAILURE() << path.toStdString() << " was not copied for this account: the test "
                          << "is to ask for it before expectPassAsAnotherAccount";
        return made + absolute;
    }
    // A non-root run without the variable uses the original path.
    if (::geteuid() != 0)
        return path;
    // Every path copied in this process, folder mates included, so each is copied once.
    static QSet<QString> copied;
    const QString root = copiesFolder();
    if (copied.contains(absolute))
        return root + absolute;
    // `whole` turns false at the first failing step, and the steps after it are skipped by
    // short-circuit.
    bool whole = !root.isEmpty() && makeFolders(root, info.absolutePath())
        && copyEntry(info, root + absolute);
    // A program brings the other files and folders beside it, but not other programs; those
    // already copied are skipped.
    if (whole && isProgram(info)) {
        const QFileInfoList beside = info.absoluteDir().entryInfoList(Entries);
        for (const QFileInfo& entry : beside) {
            const QString name = QDir::cleanPath(entry.absoluteFilePath());
            if (isProgram(entry) || copied.contains(name))
                continue;
            whole = whole && copyEntry(entry, root + name);
            copied.insert(name);
        }
    }
    // A failed copy is not recorded, so a later call for the same path tries again.
    if (!whole) {
        ADD_FAILURE() << "cannot copy " << path.toStdString() << " where another account may "
                      << "reach it";
        return path;
    }
    copied.insert(absolute);
    return root + absolute;
}

void startAsAccount(
    QProcess& process, uid_t uid, const QString& program, const QStringList& arguments)
{
    // The test's own working folder may lie where that account cannot enter.
    if (process.workingDirectory().isEmpty())
        process.setWorkingDirectory(copiesFolder());
    // setpriv sets real and effective uid and gid to `uid` and drops supplementary groups; a
    // program of the trees is replaced by its copy.
    process.start(QStringLiteral("setpriv"),
        QStringList { QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(uid),
            QStringLiteral("--clear-groups"), copyForAnotherAccount(program) }
            + arguments);
}

SystemAccounts::SystemAccounts(const QString& folder)
    : m_passwd(folder + QStringLiteral("/passwd"))
    , m_group(folder + QStringLiteral("/group"))
{
    // Starts from the machine's lists; a missing final newline is added so appended entries begin
    // on a line of their own.
    for (const auto& [from, to] : { std::pair(QStringLiteral("/etc/passwd"), &m_accounts),
             std::pair(QStringLiteral("/etc/group"), &m_groups) }) {
        *to = readFile(from);
        if (!to->isEmpty() && !to->endsWith('\n'))
            *to += '\n';
    }
    // Written at once, so start() works before any account is added.
    write();
}

void SystemAccounts::addAccount(uid_t uid, const QString& name)
{
    // addAccount(1235, "tester") appends "tester:x:1235:1235::/nonexistent:/usr/sbin/nologin" and
    // a group line "tester:x:1235:".
    m_accounts += QStringLiteral("%1:x:%2:%2::/nonexistent:/usr/sbin/nologin\n")
                      .arg(name)
                      .arg(uid)
                      .toUtf8();
    m_groups += QStringLiteral("%1:x:%2:\n").arg(name).arg(uid).toUtf8();
    write();
}

void SystemAccounts::addGroup(gid_t gid, const QString& name, const QStringList& members)
{
    // Members are joined by commas: addGroup(2000, "staff", {"a", "b"}) appends
    // "staff:x:2000:a,b".
    m_groups += QStringLiteral("%1:x:%2:%3\n").arg(name).arg(gid).arg(members.join(u',')).toUtf8();
    write();
}

void SystemAccounts::write() const
{
    // Each change rewrites both files whole and sets each to 0644 again, so the switched account
    // can read them.
    for (const auto& [path, text] :
        { std::pair(m_passwd, &m_accounts), std::pair(m_group, &m_groups) }) {
        writeFile(path, *text);
        if (!openToAll(path, 0644))
            ADD_FAILURE() << "cannot open " << path.toStdString() << " to every account";
    }
}

void SystemAccounts::start(QProcess& process, uid_t uid, const QString& program,
    const QStringList& arguments, const std::vector<gid_t>& groups) const
{
    if (process.workingDirectory().isEmpty())
        process.setWorkingDirectory(copiesFolder());
    QStringList credentials { QStringLiteral("--reuid=%1").arg(uid) };
    // Without `groups`, setpriv takes gid = uid and the supplementary groups from the group list,
    // which inside the namespace is the edited copy.
    if (groups.empty()) {
        credentials << QStringLiteral("--regid=%1").arg(uid) << QStringLiteral("--init-groups");
    } else {
        QStringList others;
        // The first entry is the effective gid and the rest become supplementary: {100, 200, 300}
        // gives "--regid=100 --groups=200,300", and {100} alone clears the others.
        for (std::size_t i = 1; i < groups.size(); ++i)
            others << QString::number(groups[i]);
        credentials << QStringLiteral("--regid=%1").arg(groups.front())
                    << (others.isEmpty() ? QStringLiteral("--clear-groups")
                                         : QStringLiteral("--groups=") + others.join(u','));
    }
    // unshare --mount gives the shell a mount namespace of its own, so the bind mounts over
    // /etc/passwd and /etc/group reach only it and what it execs; "shift 2" drops the two file
    // paths, leaving setpriv and its arguments as "$@".
    process.start(QStringLiteral("unshare"),
        QStringList { QStringLiteral("--mount"), QStringLiteral("--"), QStringLiteral("/bin/sh"),
            QStringLiteral("-c"),
            QStringLiteral("mount --bind \"$1\" /etc/passwd && mount --bind \"$2\" /etc/group "
                           "&& shift 2 && exec \"$@\""),
            QStringLiteral("sh"), m_passwd, m_group, QStringLiteral("setpriv") }
            + credentials + QStringList { copyForAnotherAccount(program) } + arguments);
}

} // namespace testsupport
