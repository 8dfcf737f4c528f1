#include "platform/qt/SqliteJournalGuard.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include "platform/FileWriters.h"
#include "platform/qt/SqliteJournalJudge.h"

namespace {

// SQLite's own VFS, and ours over it.
sqlite3_vfs* unixVfs = nullptr;
sqlite3_vfs guardVfs;

// The unix VFS's "open" and "close" system calls, as SQLite declares them.
using OpenCall = int (*)(const char*, int, int);
using CloseCall = int (*)(int);
using FchmodCall = int (*)(int, mode_t);
OpenCall systemOpen = nullptr;
CloseCall systemClose = nullptr;
FchmodCall systemFchmod = nullptr;

// What the unix VFS is opening on this thread, told by our xOpen around its own: the kind of
// file (SQLITE_OPEN_MAIN_DB, _MAIN_JOURNAL or _WAL), its name and the database's. SQLite hands a
// journal's open the database's name as the very pointer it opened the database by.
struct Opening
{
    int kind;
    const char* name;
    const char* database;
};
thread_local const Opening* opening = nullptr;

// The databases SQLite holds open in this process, each by the name pointer it was opened by and
// its name, with SQLite's descriptor of it.
struct OpenDatabase
{
    const char* key;
    QByteArray name;
    int descriptor;
};
std::mutex databasesLock;
std::vector<OpenDatabase> databases;
// The files beside a database open with the writers this process gave them. SQLite gives a new,
// empty one the database's mode bits, which would put its own owner's bits and the database's
// group's in place of the list's.
std::vector<int> given;

// Refusals, kept for the connection whose failure they are. SQLite asks its VFS for the system's
// error number right where a call fails (sqlite3_system_errno() gives it back); for a failure
// that is a refusal the number handed is the refusal's, above any error number of the system's.
// Between the refused open and that question SQLite runs on the same thread without returning.
struct Refusal
{
    int number;
    QByteArray database;
    QString text;
};
constexpr int FirstRefusal = 1 << 24;
constexpr std::size_t KeptRefusals = 64;
std::mutex refusalsLock;
std::deque<Refusal> refusals;
int nextRefusal = FirstRefusal;
thread_local int pendingRefusal = 0;

constexpr char ShmSuffix[] = "-shm";

void refuse(const QByteArray& database, QString text)
{
    const std::lock_guard<std::mutex> locked(refusalsLock);
    const int number = nextRefusal;
    nextRefusal = nextRefusal == INT_MAX ? FirstRefusal : nextRefusal + 1;
    refusals.push_back({ number, database, std::move(text) });
    if (refusals.size() > KeptRefusals)
        refusals.pop_front();
    pendingRefusal = number;
}

int refused(const QByteArray& database, QString text)
{
    refuse(database, std::move(text));
    errno = EACCES;
    return -1;
}

int lastError(sqlite3_vfs*, int size, char* text)
{
    if (pendingRefusal != 0)
        return std::exchange(pendingRefusal, 0);
    return unixVfs->xGetLastError(unixVfs, size, text);
}

// The writers of the database SQLite opened by the name pointer `key` (a journal's) or, failing
// that, by `name`; nothing when SQLite holds no such database or its status cannot be read.
std::optional<FileWriters> databaseWriters(const char* key, const QByteArray& name)
{
    const std::lock_guard<std::mutex> locked(databasesLock);
    auto found = std::find_if(databases.rbegin(), databases.rend(),
        [&](const OpenDatabase& d) { return key && d.key == key; });
    if (found == databases.rend())
        found = std::find_if(databases.rbegin(), databases.rend(),
            [&](const OpenDatabase& d) { return d.name == name; });
    return found == databases.rend() ? std::nullopt : FileWriters::of(found->descriptor);
}

// Gives this process's own file open at `descriptor` the database's writers: its group where the
// account may give it, and the list that lets exactly them.
void giveWriters(int descriptor, const FileWriters& writers)
{
    struct stat made = {};
    if (::fstat(descriptor, &made) != 0)
        return;
    gid_t group = made.st_gid;
    if (group != writers.group() && ::fchown(descriptor, uid_t(-1), writers.group()) == 0)
        group = writers.group();
    writers.forOwnFile(group).giveTo(descriptor);
    const std::lock_guard<std::mutex> locked(databasesLock);
    given.push_back(descriptor);
}

// Why this process makes no file beside the database `database`, or empty: one it may not write
// would be refused the moment it was made, and left there refused by every run.
QString makesNone(const FileWriters& writers, const QString& database, const QString& name)
{
    if (writers.thisProcess())
        return QString();
    return QStringLiteral("No se puede escribir en la base de datos \"%1\": este usuario no puede "
                          "escribirla, y no hace \"%2\" a su lado.")
        .arg(database, name);
}

constexpr int Again = -2;

// Makes the file `name` beside the database `database` for SQLite's open with `flags`: unnamed
// first, given the database's writers, then put at its name, where nothing else may stand
// meanwhile; Again when something came to stand there first.
int makeJournal(const FileWriters& writers, const char* database, const char* name, int flags)
{
    const QString why = makesNone(writers, QFile::decodeName(database), QFile::decodeName(name));
    if (!why.isEmpty())
        return refused(database, why);
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(name)).path());
    const int kept = flags & O_CLOEXEC;
    int fd = systemOpen(folder.constData(), O_TMPFILE | O_RDWR | kept, 0600);
    if (fd < 0) {
        // A file system without unnamed files: made at its name, and given them at once.
        fd = systemOpen(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | kept, 0600);
        if (fd < 0)
            return errno == EEXIST ? Again : -1;
        giveWriters(fd, writers);
        return fd;
    }
    giveWriters(fd, writers);
    char unnamed[32];
    std::snprintf(unnamed, sizeof unnamed, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, unnamed, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0)
        return fd;
    const int saved = errno;
    systemClose(fd);
    errno = saved;
    return saved == EEXIST ? Again : -1;
}

// Opens the file `name` beside the database `database` (the pointer SQLite opened it by, when
// known) for SQLite, judged on what was opened.
int openJournal(const char* key, const QByteArray& database, const char* name, int flags, int mode)
{
    const QString databaseName = QFile::decodeName(database);
    const QString journalName = QFile::decodeName(name);
    const std::optional<FileWriters> writers = databaseWriters(key, database);
    if (!writers)
        return refused(database,
            QStringLiteral("No se abre la base de datos \"%1\": no se puede leer quién puede "
                           "escribirla, y sin eso no se usa \"%2\".")
                .arg(databaseName, journalName));
    // Neither a FIFO nor a device holds the open, and a link at the name is not followed.
    const int opened = (flags & ~(O_CREAT | O_EXCL)) | O_NOFOLLOW | O_NONBLOCK;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = systemOpen(name, opened, mode);
        if (fd < 0 && errno == ENOENT && (flags & O_CREAT)) {
            const int made = makeJournal(*writers, database.constData(), name, flags);
            if (made == Again)
                continue;
            return made;
        }
        struct stat file = {};
        if (fd < 0) {
            // A link (ELOOP) or a file this process may not open is judged by what stands there.
            const int saved = errno;
            if ((saved == ELOOP || saved == EACCES) && ::lstat(name, &file) == 0) {
                QString why
                    = SqliteJournalJudge::refusal(*writers, databaseName, journalName, file);
                if (why.isEmpty() && saved == EACCES) {
                    if (const auto journal = FileWriters::atPath(journalName))
                        why = SqliteJournalJudge::unwritable(
                            *writers, *journal, databaseName, journalName, file);
                }
                if (!why.isEmpty())
                    return refused(database, why);
            }
            errno = saved;
            return -1;
        }
        QString why;
        if (::fstat(fd, &file) != 0) {
            why = QStringLiteral("No se abre la base de datos \"%1\": no se puede leer \"%2\".")
                      .arg(databaseName, journalName);
        } else {
            why = SqliteJournalJudge::refusal(*writers, databaseName, journalName, file);
            // This process's own is given the database's writers again, whatever list a folder
            // or an earlier run gave it.
            if (why.isEmpty() && file.st_uid == ::geteuid())
                giveWriters(fd, *writers);
            if (why.isEmpty() && (opened & O_ACCMODE) == O_RDONLY) {
                if (const auto journal = FileWriters::of(fd))
                    why = SqliteJournalJudge::unwritable(
                        *writers, *journal, databaseName, journalName, file);
            }
        }
        if (!why.isEmpty()) {
            systemClose(fd);
            return refused(database, why);
        }
        if (!(flags & O_NONBLOCK))
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    errno = EAGAIN;
    return -1;
}

int openDatabase(const char* key, const char* name, int flags, int mode)
{
    const int fd = systemOpen(name, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return fd;
    struct stat file = {};
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
        systemClose(fd);
        return refused(name, SqliteJournalJudge::notADatabaseFile(QFile::decodeName(name), file));
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const std::lock_guard<std::mutex> locked(databasesLock);
    databases.push_back({ key, QByteArray(name), fd });
    return fd;
}

// Whether `name` is the shared-memory file beside a database: SQLite names it so, and opens it
// outside any xOpen.
bool isSharedMemory(const char* name, QByteArray& database)
{
    const std::size_t length = std::strlen(name);
    const std::size_t suffix = sizeof ShmSuffix - 1;
    if (length <= suffix || std::strcmp(name + length - suffix, ShmSuffix) != 0)
        return false;
    database = QByteArray(name, qsizetype(length - suffix));
    return true;
}

int judgedOpen(const char* name, int flags, int mode)
{
    QByteArray shmDatabase;
    if (opening && std::strcmp(opening->name, name) == 0) {
        pendingRefusal = 0;
        if (opening->kind == SQLITE_OPEN_MAIN_DB)
            return openDatabase(opening->name, name, flags, mode);
        return openJournal(opening->database, QByteArray(opening->database), name, flags, mode);
    }
    if (!opening && isSharedMemory(name, shmDatabase)) {
        pendingRefusal = 0;
        return openJournal(nullptr, shmDatabase, name, flags, mode);
    }
    return systemOpen(name, flags, mode);
}

int judgedClose(int fd)
{
    {
        const std::lock_guard<std::mutex> locked(databasesLock);
        databases.erase(std::remove_if(databases.begin(), databases.end(),
                            [&](const OpenDatabase& d) { return d.descriptor == fd; }),
            databases.end());
        given.erase(std::remove(given.begin(), given.end(), fd), given.end());
    }
    return systemClose(fd);
}

int judgedFchmod(int fd, mode_t mode)
{
    {
        const std::lock_guard<std::mutex> locked(databasesLock);
        if (std::find(given.begin(), given.end(), fd) != given.end())
            return 0;
    }
    return systemFchmod(fd, mode);
}

int guardedXOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    const int kind = flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL);
    const Opening here { kind, name, kind && name ? sqlite3_filename_database(name) : nullptr };
    const Opening* outer = std::exchange(opening, kind && name ? &here : nullptr);
    const int rc = unixVfs->xOpen(unixVfs, name, file, flags, outFlags);
    opening = outer;
    return rc;
}

} // namespace

namespace SqliteJournalGuard {

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        unixVfs = sqlite3_vfs_find("unix");
        if (!unixVfs || unixVfs->iVersion < 3)
            return;
        systemOpen = reinterpret_cast<OpenCall>(unixVfs->xGetSystemCall(unixVfs, "open"));
        systemClose = reinterpret_cast<CloseCall>(unixVfs->xGetSystemCall(unixVfs, "close"));
        systemFchmod = reinterpret_cast<FchmodCall>(unixVfs->xGetSystemCall(unixVfs, "fchmod"));
        if (!systemOpen || !systemClose || !systemFchmod)
            return;
        unixVfs->xSetSystemCall(
            unixVfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&judgedOpen));
        unixVfs->xSetSystemCall(
            unixVfs, "close", reinterpret_cast<sqlite3_syscall_ptr>(&judgedClose));
        unixVfs->xSetSystemCall(
            unixVfs, "fchmod", reinterpret_cast<sqlite3_syscall_ptr>(&judgedFchmod));
        guardVfs = *unixVfs;
        guardVfs.zName = "unix-rp";
        guardVfs.pNext = nullptr;
        guardVfs.xOpen = &guardedXOpen;
        guardVfs.xGetLastError = &lastError;
        sqlite3_vfs_register(&guardVfs, 1);
    });
}

QString refusalOf(sqlite3* db)
{
    if (!db)
        return QString();
    // The connection's system error number is the last failure's only when that one was a
    // failure to open or to read and write a file. A connection that may only read fails
    // otherwise where SQLite could not open a journal: it takes it for one to roll back, which
    // it may not, and keeps no number of that open; the refusal of it is then this thread's
    // last open's, the one that failure followed.
    const int extended = sqlite3_extended_errcode(db);
    const int code = extended & 0xff;
    int number = 0; // no refusal's
    if (extended == SQLITE_READONLY_ROLLBACK)
        number = pendingRefusal;
    else if (code == SQLITE_CANTOPEN || code == SQLITE_IOERR)
        number = sqlite3_system_errno(db);
    const char* name = sqlite3_db_filename(db, "main");
    const std::lock_guard<std::mutex> locked(refusalsLock);
    for (const Refusal& r : refusals) {
        if (r.number == number && (!name || !*name || r.database == name))
            return r.text;
    }
    return QString();
}

bool readOpenDatabase(dev_t device, ino_t inode, const std::function<void(int descriptor)>& read)
{
    const std::lock_guard<std::mutex> locked(databasesLock);
    for (const OpenDatabase& d : databases) {
        struct stat file = {};
        if (::fstat(d.descriptor, &file) == 0 && file.st_dev == device && file.st_ino == inode) {
            read(d.descriptor);
            return true;
        }
    }
    return false;
}

} // namespace SqliteJournalGuard
