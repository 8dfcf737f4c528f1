#include "platform/qt/SqliteJournalGuard.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

#include "platform/FileNames.h"

namespace {

// SQLite's own VFS, and ours over it.
sqlite3_vfs* unixVfs = nullptr;
sqlite3_vfs guardVfs;

// The unix VFS's "open" system call, as SQLite declares it.
using OpenCall = int (*)(const char*, int, int);
OpenCall systemOpen = nullptr;

// What the unix VFS is opening on this thread, told by our xOpen around its own: the kind of
// file (SQLITE_OPEN_MAIN_DB, _MAIN_JOURNAL or _WAL), its name and the database's.
struct Opening
{
    int kind;
    const char* name;
    const char* database;
};
thread_local const Opening* opening = nullptr;

// The last refusal on this thread, by the database it was beside.
struct Refusal
{
    QByteArray database;
    QString text;
};
thread_local Refusal lastRefusal;

constexpr char ShmSuffix[] = "-shm";

void refuse(const char* database, QString text)
{
    lastRefusal = Refusal { QByteArray(database), std::move(text) };
}

// Judges the file open at `fd` (or, when the open failed on a link, the link) at `name` beside
// `database`; false when it is not to be used, with the refusal kept. A file of this account's own
// is given what lets every account that may write the database write it too.
bool journalMayBeUsed(const char* database, const char* name, int fd)
{
    struct stat file = {};
    if (::stat(database, &file) != 0)
        return true;
    struct stat st = {};
    // A link is not followed (the open asked not to): it is judged by who put it there.
    if (fd < 0 ? ::lstat(name, &st) != 0 : ::fstat(fd, &st) != 0)
        return fd >= 0;
    const QString databaseName = QFile::decodeName(database);
    const QString journalName = QFile::decodeName(name);
    if (!FileNames::writeAccess(file, databaseName).account(st.st_uid)) {
        refuse(
            database, SqliteJournalGuard::plantedJournalText(databaseName, journalName, st.st_uid));
        return false;
    }
    // The owner's own, or of an account that may write the database: only a regular file with no
    // other name is a journal; through another name SQLite would write another file.
    if (fd < 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1) {
        refuse(database, SqliteJournalGuard::unfitJournalText(databaseName, journalName, st));
        return false;
    }
    if (st.st_uid == ::geteuid() && st.st_uid != 0)
        FileNames::giveWritersOf(fd, st, databaseName, file);
    return true;
}

// Why a journal at `name` beside `database` that another account made, and that account may
// write the database, cannot be opened to write by this one: kept for the failure SQLite then
// reports, in place of its "read only". Where this account may not write the database itself,
// that is the cause, and SQLite's own sentence says it.
void noteUnwritable(const char* database, const char* name)
{
    struct stat file = {};
    struct stat st = {};
    if (::stat(database, &file) != 0 || ::lstat(name, &st) != 0 || !S_ISREG(st.st_mode)
        || st.st_uid == ::geteuid() || ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) == 0)
        return;
    const FileNames::WriteAccess writers
        = FileNames::writeAccess(file, QFile::decodeName(database));
    if (!writers.account(st.st_uid) || !writers.account(::geteuid()))
        return;
    refuse(database,
        SqliteJournalGuard::unwritableJournalText(
            QFile::decodeName(database), QFile::decodeName(name), st, file));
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
    const char* database = nullptr;
    int kind = 0;
    if (opening && std::strcmp(opening->name, name) == 0) {
        kind = opening->kind;
        database = opening->database;
    } else if (!opening && isSharedMemory(name, shmDatabase)) {
        kind = SQLITE_OPEN_WAL;
        database = shmDatabase.constData();
    }
    if (!kind || !database)
        return systemOpen(name, flags, mode);
    // Neither a FIFO nor a device holds the open; a journal's name is not followed.
    const int added = (O_NONBLOCK | (kind == SQLITE_OPEN_MAIN_DB ? 0 : O_NOFOLLOW)) & ~flags;
    const int fd = systemOpen(name, flags | added, mode);
    if (fd < 0 && kind != SQLITE_OPEN_MAIN_DB && errno == EACCES && (flags & O_ACCMODE) == O_RDWR)
        noteUnwritable(database, name);
    if (fd < 0 && (kind == SQLITE_OPEN_MAIN_DB || errno != ELOOP))
        return fd;
    const int saved = errno;
    bool used = false;
    if (kind == SQLITE_OPEN_MAIN_DB) {
        struct stat st = {};
        used = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (!used)
            refuse(name,
                QStringLiteral("No se puede abrir la base de datos \"%1\": %2")
                    .arg(QFile::decodeName(name), SqliteJournalGuard::notARegularFile(st.st_mode)));
    } else {
        used = journalMayBeUsed(database, name, fd);
    }
    if (fd < 0) {
        errno = saved;
        return fd;
    }
    if (!used) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    if (added & O_NONBLOCK)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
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
        if (!unixVfs)
            return;
        systemOpen = reinterpret_cast<OpenCall>(unixVfs->xGetSystemCall(unixVfs, "open"));
        if (!systemOpen || unixVfs->iVersion < 3)
            return;
        unixVfs->xSetSystemCall(
            unixVfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&judgedOpen));
        guardVfs = *unixVfs;
        guardVfs.zName = "unix-rp";
        guardVfs.pNext = nullptr;
        guardVfs.xOpen = &guardedXOpen;
        sqlite3_vfs_register(&guardVfs, 1);
    });
}

QString takeRefusal(const QByteArray& database)
{
    if (lastRefusal.text.isEmpty() || lastRefusal.database != database)
        return QString();
    return std::exchange(lastRefusal, Refusal()).text;
}

QString notARegularFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("es una carpeta, no un archivo.");
    if (S_ISLNK(mode))
        return QStringLiteral("es un enlace simbólico, no un archivo.");
    if (S_ISFIFO(mode))
        return QStringLiteral("es una tubería con nombre (FIFO), no un archivo.");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("es un dispositivo, no un archivo.");
    return QStringLiteral("no es un archivo común.");
}

QString unfitJournalText(const QString& database, const QString& journal, const struct stat& file)
{
    const QString what = S_ISREG(file.st_mode)
        ? QStringLiteral("tiene otro nombre en el disco (un enlace duro), y SQLite escribiría con "
                         "él en ese otro archivo")
        : notARegularFile(file.st_mode).chopped(1);
    return QStringLiteral("No se abre la base de datos \"%1\": a su lado está \"%2\", que %3; "
                          "solo puede quitarlo %4.")
        .arg(database, journal, what,
            FileNames::whoMayRemove(file.st_uid, QFileInfo(database).absolutePath()));
}

QString unwritableJournalText(const QString& database, const QString& journal,
    const struct stat& file, const struct stat& databaseFile)
{
    return QStringLiteral("No se puede escribir en la base de datos \"%1\": a su lado está \"%2\", "
                          "de %3 y del grupo %4, que este usuario no puede escribir. Para que "
                          "los archivos que se hacen junto a la base tomen su grupo (%5), dé a la "
                          "carpeta %6 el bit setgid (chmod g+s) o a esos archivos el grupo de la "
                          "base (chgrp %5).")
        .arg(database, journal, FileNames::accountName(file.st_uid),
            FileNames::groupName(file.st_gid), FileNames::groupName(databaseFile.st_gid),
            QFileInfo(database).absolutePath());
}

QString plantedJournalText(const QString& database, const QString& journal, uid_t owner)
{
    return QStringLiteral("No se abre la base de datos \"%1\": a su lado está \"%2\", del "
                          "usuario %3, que no puede escribir la base, y SQLite lo tomaría por "
                          "su diario y cambiaría con él la base; solo puede quitarlo %4.")
        .arg(database, journal, FileNames::accountName(owner),
            FileNames::whoMayRemove(owner, QFileInfo(database).absolutePath()));
}

} // namespace SqliteJournalGuard
