#include "platform/FileWriters.h"

#include <random>

#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "support/ToolProcess.h"

namespace {

// The accounts the cases are tried with, each with its groups (its effective one first) as its
// processes run: 1238 is an account the system has no name for, of no group of its own.
struct Account
{
    uid_t uid;
    std::vector<gid_t> groups;
};
const std::vector<Account> Accounts = { { 1234, { 1234, 4321 } }, { 1235, { 1235, 4321, 4322 } },
    { 1236, { 1236 } }, { 1237, { 1237, 4323, 4322 } }, { 1238, { 4321 } }, { 0, { 0 } } };
const uid_t Owners[] = { 0, 1234, 1235, 1236, 1237 };
const gid_t Groups[] = { 4321, 4322, 4323, 1234, 1236 };

// A file's owner, group, bits and access list, drawn at random: a third have no list, the others
// named users and groups, a mask, both or a mask alone, each entry's bits at random (a mask that
// lets nothing among them).
struct Shape
{
    uid_t owner = 0;
    gid_t group = 0;
    unsigned ownerBits = 0, groupBits = 0, otherBits = 0;
    int mask = -1; // none
    std::vector<std::pair<unsigned, unsigned>> users, groups; // id, bits

    QString list() const
    {
        const auto b = [](unsigned bits) {
            return QString(bits & 4 ? u'r' : u'-') + (bits & 2 ? u'w' : u'-')
                + (bits & 1 ? u'x' : u'-');
        };
        QStringList entries { QStringLiteral("u::") + b(ownerBits) };
        for (const auto& [id, bits] : users)
            entries << QStringLiteral("u:%1:").arg(id) + b(bits);
        entries << QStringLiteral("g::") + b(groupBits);
        for (const auto& [id, bits] : groups)
            entries << QStringLiteral("g:%1:").arg(id) + b(bits);
        if (mask >= 0)
            entries << QStringLiteral("m::") + b(unsigned(mask));
        return (entries << QStringLiteral("o::") + b(otherBits)).join(u',');
    }
    // For messages: the list, then the owner and group.
    QString text() const { return list() + QStringLiteral(" (%1:%2)").arg(owner).arg(group); }
    // Whether the others may do `bit` where an account of some group entry may not: a file of
    // another group cannot tell those groups' members apart from its own group's.
    bool othersBeyondAGroup(unsigned bit) const
    {
        const auto lets = [&](unsigned bits) { return bits & unsigned(mask) & bit; };
        bool fewer = !lets(groupBits);
        for (const auto& g : groups)
            fewer = fewer || !lets(g.second);
        return (otherBits & bit) && fewer;
    }
};

Shape randomShape(std::mt19937& random)
{
    const auto draw = [&](unsigned n) { return unsigned(random() % n); };
    Shape s { Owners[draw(5)], Groups[draw(5)], draw(8), draw(8), draw(8), -1, {}, {} };
    const unsigned kind = draw(6);
    if (kind < 2)
        return s;
    for (unsigned n = kind == 2 ? 0 : draw(3); n > 0; --n)
        s.users.push_back({ 1234 + draw(5), draw(8) });
    for (unsigned n = kind == 2 ? 0 : draw(3); n > 0; --n)
        s.groups.push_back({ Groups[draw(5)], draw(8) });
    s.mask = int(draw(8));
    return s;
}

// Gives the file at `path` the shape `s`; the error when it cannot.
QString give(const QString& path, const Shape& s)
{
    const QByteArray name = QFile::encodeName(path);
    if (::chown(name.constData(), s.owner, s.group) != 0)
        return QStringLiteral("chown");
    acl_t list = acl_from_text(s.list().toLatin1().constData());
    const bool set = list && acl_valid(list) == 0
        && acl_set_file(name.constData(), ACL_TYPE_ACCESS, list) == 0;
    acl_free(list);
    // A shape naming an account twice makes no list: the caller draws another.
    return set ? QString() : s.list();
}

// What the kernel answers a process of `account` opening each of `paths` with `flags`, one byte a
// path: '1' opened, '0' refused, '?' another failure. The process is a child of this one that
// takes the account's uid and groups and does nothing else the fork would make unsafe.
QByteArray kernelOpens(const Account& account, const std::vector<QByteArray>& paths, int flags)
{
    std::vector<const char*> names;
    for (const QByteArray& p : paths)
        names.push_back(p.constData());
    std::vector<char> answers(paths.size(), '?');
    int channel[2];
    if (::pipe(channel) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t* groups = account.groups.data();
        if (::setgroups(account.groups.size(), groups) != 0
            || ::setresgid(groups[0], groups[0], groups[0]) != 0
            || ::setresuid(account.uid, account.uid, account.uid) != 0)
            ::_exit(3);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int fd = ::open(names[i], flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            answers[i] = fd >= 0 ? '1' : errno == EACCES ? '0' : '?';
            if (fd >= 0)
                ::close(fd);
        }
        for (std::size_t done = 0; done < answers.size();) {
            const ssize_t n = ::write(channel[1], answers.data() + done, answers.size() - done);
            if (n <= 0)
                ::_exit(4);
            done += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray read;
    char room[4096];
    for (ssize_t n; (n = ::read(channel[0], room, sizeof room)) > 0;)
        read.append(room, n);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? read : QByteArray();
}

unsigned seed()
{
    return qEnvironmentVariableIsSet("RP_SEED") ? unsigned(qEnvironmentVariableIntValue("RP_SEED"))
                                                : 20261213u;
}

#define NEEDS_ROOT()                                                                               \
    if (::geteuid() != 0) {                                                                        \
        ASSERT_NE(qEnvironmentVariable("CI"), QStringLiteral("true")) << "CI runs as root";        \
        GTEST_SKIP() << "the files and the accounts' processes take other owners (root)";          \
    }

} // namespace

// For 250 generated files and six accounts (1,500 cases, each to write and to read), the answer
// equals what the kernel does when that account's process opens the file: the mask bounds every
// group entry and every named user whenever the list has one, named entries or not, and a mask
// that lets nothing sets the list aside. Seeded (RP_SEED) and the same every run.
TEST(FileWriters, answers_as_the_kernel_does_when_an_account_opens_the_file)
{
    NEEDS_ROOT();
    SCOPED_TRACE(QStringLiteral("RP_SEED=%1").arg(seed()).toStdString());
    std::mt19937 random(seed());
    QTemporaryDir folder;
    ASSERT_EQ(::chmod(QFile::encodeName(folder.path()).constData(), 0755), 0);
    std::vector<Shape> shapes;
    std::vector<QByteArray> paths;
    std::vector<FileWriters> writers;
    while (shapes.size() < 250) {
        const Shape s = randomShape(random);
        const QString path = folder.filePath(QStringLiteral("f%1").arg(shapes.size()));
        QFile(path).open(QIODevice::WriteOnly);
        if (!give(path, s).isEmpty())
            continue;
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        writers.push_back(*FileWriters::of(fd));
        ::close(fd);
        shapes.push_back(s);
        paths.push_back(QFile::encodeName(path));
    }

    QStringList disagreements;
    for (const Account& a : Accounts) {
        for (const auto& [flags, want] :
            { std::pair(O_WRONLY, FileWriters::Write), std::pair(O_RDONLY, FileWriters::Read) }) {
            const QByteArray kernel = kernelOpens(a, paths, flags);
            ASSERT_EQ(kernel.size(), qsizetype(paths.size())) << "the account's process failed";
            for (std::size_t i = 0; i < paths.size(); ++i) {
                if ((kernel[qsizetype(i)] == '1') != writers[i].allows(a.uid, a.groups, want))
                    disagreements << shapes[i].text()
                            + QStringLiteral(" to %1 by %2: kernel %3")
                                  .arg(want == FileWriters::Write ? "write" : "read")
                                  .arg(a.uid)
                                  .arg(QChar(kernel[qsizetype(i)]));
            }
        }
    }

    EXPECT_EQ(disagreements.join(u'\n'), QString());
}

// Sixty databases' write-ahead journals and shared-memory files, each made by one account as the
// program makes them (a run killed while writing: the program's judge over SQLite's open, run as
// that account in a folder of 0777, 01777 or 02777 with or without a default list naming others),
// are written and read by exactly the accounts that may write and read the database, the kernel
// telling, and another account's run writes through them exactly when it may write the
// database. Where the maker may not give the journal the database's group, it is written by
// fewer, never more: by exactly as many unless the others may write where a group may not.
TEST(FileWriters, a_journal_made_beside_a_database_has_exactly_its_writers)
{
    NEEDS_ROOT();
    if (!testsupport::mayPlayAnotherAccount())
        GTEST_SKIP() << "the makers run through setpriv";
    SCOPED_TRACE(QStringLiteral("RP_SEED=%1").arg(seed()).toStdString());
    std::mt19937 random(seed() + 1);
    QTemporaryDir top;
    ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    const QString model = top.filePath(QStringLiteral("modelo.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(model).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // The system's lists tell the same groups of the accounts they name.
    testsupport::SystemAccounts lists(top.path());
    for (const Account& a : Accounts) {
        if (a.uid != 0 && a.uid != 1238)
            lists.addAccount(a.uid, QStringLiteral("cuenta%1").arg(a.uid));
    }
    lists.addGroup(4321, QStringLiteral("tienda"),
        { QStringLiteral("cuenta1234"), QStringLiteral("cuenta1235") });
    lists.addGroup(4322, QStringLiteral("deposito"),
        { QStringLiteral("cuenta1235"), QStringLiteral("cuenta1237") });
    lists.addGroup(4323, QStringLiteral("caja"), { QStringLiteral("cuenta1237") });
    const auto run = [&](const Account& a, const QString& base) {
        QProcess p;
        lists.start(p, a.uid, QStringLiteral(RP_DIARIO_DE), { base }, a.groups);
        p.waitForFinished(30000);
        return std::pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    // Whether the journal beside `base` has another group than the database, whose shape is `s`,
    // and the database lets the others do something of `bits` that one of its groups may not.
    const auto fewerFor = [](const Shape& s, const QString& base, unsigned bits) {
        struct stat journal = {};
        ::stat(QFile::encodeName(base + QStringLiteral("-wal")).constData(), &journal);
        return journal.st_gid != s.group
            && ((bits & 2 && s.othersBeyondAGroup(2)) || (bits & 4 && s.othersBeyondAGroup(4)));
    };
    struct Case
    {
        Shape shape;
        QString base;
        const Account* maker;
    };
    std::vector<Case> cases;
    QStringList failures;
    while (cases.size() < 60) {
        const QString folder = top.filePath(QStringLiteral("c%1").arg(cases.size()));
        QDir().mkdir(folder);
        const mode_t modes[] = { 0777, 01777, 02777 };
        const QByteArray folderName = QFile::encodeName(folder);
        ::chown(folderName.constData(), 0, Groups[random() % 5]);
        ::chmod(folderName.constData(), modes[random() % 3]);
        // A default list gives new files its named entries, which a journal is not to keep.
        const char* defaults[] = { nullptr, "u::rwx,g::rwx,o::rwx,u:1236:rw-,m::rwx",
            "u::rwx,g::r-x,o::r-x,g:4323:rwx,m::rwx",
            "u::rwx,g::rwx,o::rwx,u:1235:rw-,u:1236:rw-,g:4322:rwx,m::rwx" };
        if (const char* d = defaults[random() % 4]) {
            acl_t list = acl_from_text(d);
            acl_set_file(folderName.constData(), ACL_TYPE_DEFAULT, list);
            acl_free(list);
        }
        const QString base = folder + QStringLiteral("/DEMO.db");
        QFile::remove(base);
        QFile::copy(model, base);
        const Shape s = randomShape(random);
        const int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY);
        const bool given = give(base, s).isEmpty();
        const std::optional<FileWriters> w = FileWriters::of(fd);
        ::close(fd);
        std::vector<const Account*> makers;
        for (const Account& a : Accounts) {
            // A journal of an account the system has no name for is refused by others (see
            // SqliteJournalJudge): it is the maker of none.
            if (a.uid != 0 && a.uid != 1238 && given
                && w->allows(a.uid, a.groups, FileWriters::Read | FileWriters::Write))
                makers.push_back(&a);
        }
        if (makers.empty())
            continue;
        const Account* maker = makers[random() % makers.size()];
        const auto [made, said] = run(*maker, base);
        if (made != 0)
            failures << s.text() + QStringLiteral(" by %1: %2").arg(maker->uid).arg(said);
        // Another account's run, usually one that may write the database.
        const Account& other = random() % 3 ? *makers[random() % makers.size()]
                                            : Accounts[random() % (Accounts.size() - 1)];
        const bool writes
            = w->allows(other.uid, other.groups, FileWriters::Read | FileWriters::Write);
        const auto [wrote, told] = run(other, base);
        if ((wrote == 0) != writes && !(writes && fewerFor(s, base, 6)))
            failures << s.text()
                    + QStringLiteral(", made by %1, written by %2: %3 %4")
                          .arg(maker->uid)
                          .arg(other.uid)
                          .arg(wrote)
                          .arg(told);
        cases.push_back({ s, base, maker });
    }
    std::vector<QByteArray> paths;
    for (const Case& c : cases) {
        for (const char* suffix : { "", "-wal", "-shm" })
            paths.push_back(QFile::encodeName(c.base + QLatin1String(suffix)));
    }

    for (const Account& a : Accounts) {
        for (const int flags : { O_WRONLY, O_RDONLY }) {
            const QByteArray kernel = kernelOpens(a, paths, flags);
            ASSERT_EQ(kernel.size(), qsizetype(paths.size()));
            for (std::size_t i = 0; i < cases.size(); ++i) {
                const Case& c = cases[i];
                const bool fewer = fewerFor(c.shape, c.base, flags == O_WRONLY ? 2 : 4);
                for (const int j : { 1, 2 }) {
                    const char database = kernel[qsizetype(3 * i)];
                    const char beside = kernel[qsizetype(3 * i) + j];
                    const bool more = beside == '1' && database != '1';
                    const bool less = beside != '1' && database == '1';
                    if (more || (less && !fewer))
                        failures << c.shape.text()
                                + QStringLiteral(", made by %1: %2%3 by %4: %5 %6")
                                      .arg(c.maker->uid)
                                      .arg(QLatin1String(j == 1 ? "-wal" : "-shm"))
                                      .arg(flags == O_WRONLY ? " written" : " read")
                                      .arg(a.uid)
                                      .arg(QChar(database))
                                      .arg(QChar(beside));
                }
            }
        }
    }

    EXPECT_EQ(failures.join(u'\n'), QString());
}
