#include "demo/DemoWorkFile.h"

#include <cerrno>
#include <cstdio>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/TurnoPuesto.h"
#include "platform/FileErrorText.h"
#include "platform/FileNames.h"
#include "platform/RuntimeError.h"
#include "platform/qt/SqliteDatabaseFile.h"
#include "platform/qt/SqliteJournalGuard.h"
#include "reportengine/OutputFile.h"

namespace {

const char* const WorkSuffix = ".nuevo";

// What a program may have left beside a database: SQLite's journals.
const char* const JournalSuffixes[] = { "-wal", "-shm", "-journal" };

// A program reading a file in its own journal holds its lock for one statement: a wait this long
// lets a short one end, and a run refused still gets its answer soon.
constexpr int LockWaitMs = 2000;

// How long a writer waits for the name's turn that another run holds: as long as a workstation's
// turn is waited for by default (the connection's command time-out). The lock is tried again
// every little while, as flock itself waits without a limit.
constexpr int TurnWaitSeconds = 30;
constexpr int TurnPauseMs = 100;

[[noreturn]] void fail(const QString& what, const QString& path, const QString& why)
{
    throw RuntimeError(
        75, QStringLiteral("%1 %2: %3").arg(what, path, why), QStringLiteral("DemoDatabase"));
}

// Whether `path` still names the file open as `fd`.
bool namesFile(const QString& path, int fd)
{
    struct stat byName = {};
    struct stat byHandle = {};
    return ::stat(QFile::encodeName(path).constData(), &byName) == 0 && ::fstat(fd, &byHandle) == 0
        && byName.st_dev == byHandle.st_dev && byName.st_ino == byHandle.st_ino;
}

// A killed run's work file is one whose lock nobody holds. It is removed only while this run
// holds that lock itself, so a run still writing its file never loses it: a run whose new file
// was removed before it could lock it finds the name free and makes another (see the constructor).
void removeAbandoned(const QString& finalPath)
{
    const QFileInfo final(finalPath);
    const QDir folder = final.absoluteDir();
    const QStringList names
        = folder.entryList({ final.fileName() + QStringLiteral(".??????") + WorkSuffix },
            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        // Only a regular file of this account's is a run's work file: whatever else stands at
        // such a name (another account's file, a FIFO) is left alone, never waited on.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat datos = {};
        if (::fstat(fd, &datos) == 0 && S_ISREG(datos.st_mode) && datos.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesFile(path, fd))
            ::unlink(encoded.constData());
        ::close(fd);
    }
}

// Removes SQLite's journals beside `path`; fails naming the first that stays.
void removeJournals(const QString& path)
{
    for (const char* suffix : JournalSuffixes) {
        const QString journal = path + QLatin1String(suffix);
        const QByteArray encoded = QFile::encodeName(journal);
        if (::unlink(encoded.constData()) != 0 && errno != ENOENT)
            fail(QStringLiteral("No se puede quitar"), journal, FileErrorText::reason(errno));
    }
}

// rename(2) that leaves a file already at `to` as it is (failing with EEXIST). A file system
// without that way gets a second name for the file, then loses the first.
bool renameWhereNone(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

// SQLite's exclusive lock on the database file at `path`, held while the object lives. Every
// program that has the file open to write works with the write-ahead journal, and holds SQLite's
// shared lock on the file for as long as it has it open: while one does, neither the switch back
// to the file's own journal nor the exclusive lock can be had.
class DemoWorkFile::ExclusiveLock final
{
public:
    explicit ExclusiveLock(const QString& path)
        : m_path(path)
    {
        const int opened = sqlite3_open_v2(
            QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        if (opened != SQLITE_OK)
            refuse(reason(opened & 0xff));
        if (sqlite3_db_readonly(m_db, "main") == 1)
            refuse(QStringLiteral("este usuario no puede escribirlo"));
        sqlite3_busy_timeout(m_db, LockWaitMs);
        // Takes a journal a killed program left into the file, under the exclusive lock, and
        // removes it: the file alone is then the whole old database.
        const int journal = exec("PRAGMA journal_mode = DELETE", "delete");
        // A file that is not a database (SQLite cannot read its header) is open as one in no
        // program, and there is no lock of SQLite's to take on it.
        if (journal == SQLITE_NOTADB)
            return;
        check(journal);
        // Held until the object goes. A program on a file in its own journal holds a lock only
        // within a statement (and cannot write the file once it has been replaced: SQLite
        // refuses to write a file whose name is no longer its own).
        check(exec("BEGIN EXCLUSIVE"));
    }

    ~ExclusiveLock() { sqlite3_close(m_db); }

    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    // Runs `sql`; a statement whose first value is not `expected` counts as busy.
    int exec(const char* sql, const char* expected = nullptr)
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW && expected != nullptr) {
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            rc = value != nullptr && qstrcmp(value, expected) == 0 ? SQLITE_OK : SQLITE_BUSY;
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc & 0xff;
    }

    void check(int rc) const
    {
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            refuse(
                QStringLiteral("otro programa lo tiene abierto; ciérrelo y vuelva a intentarlo"));
        if (rc != SQLITE_OK)
            refuse(reason(rc));
    }

    // Why SQLite failed with `rc`, in the program's words: a file beside the database that the
    // judge refused is the cause, named; else SQLite's failure of the file.
    QString reason(int rc) const
    {
        const QString failure
            = SqliteDatabaseFile().failureText(rc, SqliteJournalGuard::refusalOf(m_db));
        return !failure.isEmpty() ? failure
                                  : QStringLiteral("SQLite no puede usarlo (código %1)").arg(rc);
    }

    [[noreturn]] void refuse(QString why) const
    {
        sqlite3_close(m_db);
        if (!why.endsWith(u'.'))
            why += u'.';
        fail(QStringLiteral("No se puede reemplazar"), m_path,
            why + QStringLiteral(" Quedó como estaba."));
    }

    QString m_path;
    sqlite3* m_db = nullptr;
};

namespace {

// What stands at `path` (whose status is `st`), in the user's words.
QString kindOf(const struct stat& st)
{
    if (S_ISREG(st.st_mode))
        return QStringLiteral("es un archivo");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("es un enlace");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("es una carpeta");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("es una tubería con nombre (FIFO)");
    return QStringLiteral("es un dispositivo");
}

[[noreturn]] void refuseTurnFile(const QString& path, const struct stat& st)
{
    throw RuntimeError(75,
        QStringLiteral("No se puede usar %1: %2 del usuario %3, y solo sirve un archivo común de "
                       "este usuario; solo puede quitarlo %4.")
            .arg(path, kindOf(st), FileNames::accountName(st.st_uid),
                FileNames::whoMayRemove(st.st_uid, QFileInfo(path).absolutePath())),
        QStringLiteral("DemoDatabase"));
}

// The turn file at `path` opened to read, made when missing, without following a link or waiting
// on a FIFO; -1 with errno set when it cannot be opened.
int openTurnFile(const QByteArray& path)
{
    for (;;) {
        int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        fd = ::open(path.constData(),
            O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        // Another run made it meanwhile: that one is opened.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
}

// The hidden file beside `finalPath` whose lock is the name's turn.
QString turnPath(const QString& finalPath)
{
    const QFileInfo final(finalPath);
    return final.absoluteDir().filePath(u'.' + final.fileName() + QStringLiteral(".colocacion"));
}

// The turn of the writers that place a file at `finalPath`: a lock on a hidden file beside it,
// which every writer opens (making it when missing) and locks until its file is placed. In a
// shared folder another account may have put anything at its name: it is judged on what was
// opened, and used only when it is a regular file of this account's, which no other may open
// (0600). Another run holding it is waited for a limited time, then named. The holder removes
// the file before it lets the lock go (see releaseNameTurn), so that none is left that another
// account's run would be refused: a lock got on a file no longer at the name is no turn, and the
// file now there is taken instead.
int takeNameTurn(const QString& finalPath)
{
    const QString path = turnPath(finalPath);
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer limit(qint64(TurnWaitSeconds) * 1000);
    for (;;) {
        const int fd = openTurnFile(name);
        struct stat datos = {};
        if (fd < 0) {
            const int error = errno;
            // What could not be opened is told by its status, read without opening it.
            if (::lstat(name.constData(), &datos) == 0
                && (error == ELOOP || error == EACCES || error == EPERM))
                refuseTurnFile(path, datos);
            fail(QStringLiteral("No se puede abrir"), path, FileErrorText::reason(error));
        }
        if (::fstat(fd, &datos) != 0 || !S_ISREG(datos.st_mode) || datos.st_uid != ::geteuid()) {
            ::close(fd);
            refuseTurnFile(path, datos);
        }
        // Made or left under a looser umask it may be readable by others, and whoever may read
        // it may lock it and hold this account's turn.
        ::fchmod(fd, 0600);
        int error = 0;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            error = errno;
            if (error != EWOULDBLOCK || limit.hasExpired())
                break;
            QThread::msleep(TurnPauseMs);
            error = 0;
        }
        if (error == 0) {
            if (namesFile(path, fd))
                return fd;
            // Its holder removed it when done: the name's file now is the turn.
            ::close(fd);
            continue;
        }
        const QString holder
            = error == EWOULDBLOCK ? TurnoPuesto::titularDelBloqueo(fd) : QString();
        ::close(fd);
        if (error != EWOULDBLOCK)
            fail(QStringLiteral("No se puede bloquear"), path, FileErrorText::reason(error));
        throw RuntimeError(75,
            QStringLiteral("Otra ejecución coloca %1%2: se esperó %3 s y no se hizo nada; vuelva "
                           "a intentar cuando termine.")
                .arg(finalPath, holder.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(holder))
                .arg(TurnWaitSeconds),
            QStringLiteral("DemoDatabase"));
    }
}

// Gives the turn taken as `fd` back, removing its file first while the lock is held.
void releaseNameTurn(const QString& finalPath, int fd)
{
    const QString path = turnPath(finalPath);
    if (namesFile(path, fd))
        ::unlink(QFile::encodeName(path).constData());
    ::close(fd);
}

// The permission bits this process gives the files it makes, read without changing them.
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

} // namespace

DemoWorkFile::DemoWorkFile(const QString& finalPath)
    : m_finalPath(finalPath)
{
    removeAbandoned(finalPath);
    const QString folder = QFileInfo(finalPath).absolutePath();
    for (;;) {
        auto file
            = std::make_unique<QTemporaryFile>(finalPath + QStringLiteral(".XXXXXX") + WorkSuffix);
        if (!file->open())
            fail(QStringLiteral("No se puede crear un archivo en"), folder,
                OutputFile::reasonFor(*file));
        if (::flock(file->handle(), LOCK_EX) != 0)
            fail(QStringLiteral("No se puede bloquear"), file->fileName(),
                FileErrorText::reason(errno));
        if (namesFile(file->fileName(), file->handle())) {
            // The mode SQLite gives the files it makes: the database is read by other accounts.
            ::fchmod(file->handle(), 0644 & ~processUmask());
            m_file = std::move(file);
            return;
        }
        // Removed by another run before it was locked here: the name may be anyone's now.
        file->setAutoRemove(false);
    }
}

DemoWorkFile::~DemoWorkFile()
{
    // No other run removes the file while this one holds its lock.
    m_file->setAutoRemove(!m_placed);
    m_lock.reset();
    if (m_turn >= 0)
        releaseNameTurn(m_finalPath, m_turn);
}

QString DemoWorkFile::path() const
{
    return m_file->fileName();
}

void DemoWorkFile::takeTurn(bool keepExisting)
{
    if (m_turn >= 0)
        return;
    m_turn = takeNameTurn(m_finalPath);
    if (!QFileInfo::exists(m_finalPath))
        return;
    // In a sticky folder a file of another account's cannot be replaced by this one: known now,
    // before any file is replaced, and its database is not touched.
    if (!keepExisting) {
        if (const QString refused = replaceRefusal(m_finalPath); !refused.isEmpty())
            throw RuntimeError(75, refused, QStringLiteral("DemoDatabase"));
    }
    // A file that another run placed first is kept: a run may already have it open.
    m_keep = keepExisting;
    if (!m_keep)
        m_lock = std::make_unique<ExclusiveLock>(m_finalPath);
}

QString DemoWorkFile::replaceRefusal(const QString& path)
{
    struct stat datos = {};
    const QString folder = QFileInfo(path).absolutePath();
    if (::lstat(QFile::encodeName(path).constData(), &datos) != 0
        || FileNames::mayReplaceIn(datos.st_uid, folder))
        return QString();
    return QStringLiteral(
        "No se puede reemplazar %1: es del usuario %2 y la carpeta no deja a otro "
        "usuario reemplazarlo; solo puede quitarlo %3. Quedó como estaba.")
        .arg(path, FileNames::accountName(datos.st_uid),
            FileNames::whoMayRemove(datos.st_uid, folder));
}

void DemoWorkFile::putInPlace(bool keepExisting)
{
    takeTurn(keepExisting);
    if (m_keep)
        return;
    const QByteArray work = QFile::encodeName(m_file->fileName());
    const QByteArray final = QFile::encodeName(m_finalPath);
    // Under the name's turn: no other writer places a file here meanwhile, so journals beside no
    // database belong to no file now open and can go. What they held cannot be taken into any
    // file, and the new one would take it for its own. A program still on a removed file keeps
    // the journal it has open, apart from the new file's. Those of a file here go under SQLite's
    // exclusive lock, after it took them into the file.
    removeJournals(m_finalPath);
    // The file replaced passes its permissions and group on, where this account may give them:
    // in a folder a group shares, the next run of another member still writes the new one.
    struct stat old = {};
    if (m_lock && ::stat(final.constData(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::fchmod(m_file->handle(), old.st_mode & 0666);
        // A group this account is not in is not given: the file keeps the one it was made with.
        [[maybe_unused]] const int grouped = ::fchown(m_file->handle(), uid_t(-1), old.st_gid);
    }
    const bool placed = m_lock ? std::rename(work.constData(), final.constData()) == 0
                               : renameWhereNone(work, final);
    if (!placed)
        fail(
            m_lock ? QStringLiteral("No se puede reemplazar") : QStringLiteral("No se puede crear"),
            m_finalPath, FileErrorText::reason(errno));
    m_placed = true;
}
