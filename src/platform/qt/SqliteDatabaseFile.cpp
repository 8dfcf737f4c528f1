#include "platform/qt/SqliteDatabaseFile.h"

#include <cerrno>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <sqlite3.h>

#include "platform/FileNames.h"
#include "platform/FileWriters.h"
#include "platform/qt/SqliteJournalGuard.h"
#include "platform/qt/SqliteJournalJudge.h"

namespace {

// The first bytes of every SQLite database file.
constexpr char DatabaseHeader[] = "SQLite format 3";

// What stands at a path that is no regular file, in the user's words, after "No se puede abrir la
// base de datos ...: ". Told by its kind, without opening it: a FIFO would wait for a writer.
QString notAFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        if (errno == EACCES)
            return QStringLiteral("no se tiene permiso para entrar en su carpeta.");
        if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode))
            return QStringLiteral("es un enlace a un archivo que no existe.");
        return QStringLiteral("el archivo no existe.");
    }
    return SqliteJournalJudge::notARegularFile(st.st_mode);
}

// Why the database `path` (whose writers are `writers`) is not opened because of a journal
// already beside it, or empty. SQLite takes whatever stands at a journal's name as the file's
// journal (see SqliteJournalJudge); what is put there later is judged where SQLite opens it
// (SqliteJournalGuard), and this tells it before SQLite touches anything. SQLite keeps the
// journals beside the file a link leads to.
QString plantedJournal(const QString& path, const FileWriters& writers)
{
    const QString target = QFileInfo(path).canonicalFilePath();
    for (const char* suffix : { "-journal", "-wal", "-shm" }) {
        const QString journal = target + QLatin1String(suffix);
        struct stat st;
        if (::lstat(QFile::encodeName(journal).constData(), &st) != 0)
            continue;
        if (QString why = SqliteJournalJudge::refusal(writers, target, journal, st); !why.isEmpty())
            return why;
    }
    return QString();
}

// The first bytes of the database file open at `descriptor`, its status and its writers; false
// when they cannot be read.
bool readDatabase(int descriptor, QByteArray& header, struct stat& st, FileWriters& writers)
{
    header.resize(100);
    const ssize_t read = ::pread(descriptor, header.data(), std::size_t(header.size()), 0);
    header.resize(read < 0 ? 0 : qsizetype(read));
    const std::optional<FileWriters> found = FileWriters::of(descriptor);
    if (read < 0 || !found || ::fstat(descriptor, &st) != 0)
        return false;
    writers = *found;
    return true;
}

} // namespace

QString SqliteDatabaseFile::refusal(const QString& path)
{
    m_path = path;
    m_writable = false;
    m_otherNames = false;
    m_planted = false;
    if (!QFileInfo(path).isFile())
        return QStringLiteral("No se puede abrir la base de datos \"%1\": %2")
            .arg(path, notAFile(path));
    QByteArray header;
    struct stat st = {};
    FileWriters writers;
    bool read = false;
    // A file SQLite already holds in this process (another connection on it) is read through
    // SQLite's own descriptor.
    if (struct stat named = {}; ::stat(QFile::encodeName(path).constData(), &named) == 0
        && SqliteJournalGuard::readOpenDatabase(named.st_dev, named.st_ino,
            [&](int descriptor) { read = readDatabase(descriptor, header, st, writers); })) {
        if (!read)
            return QStringLiteral("No se puede abrir la base de datos \"%1\": no se puede leer.")
                .arg(path);
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("No se puede abrir la base de datos \"%1\": no se tiene permiso "
                                  "para leer el archivo.")
                .arg(path);
        if (!readDatabase(file.handle(), header, st, writers))
            return QStringLiteral("No se puede abrir la base de datos \"%1\": no se puede leer.")
                .arg(path);
    }
    if (!header.startsWith(QByteArray(DatabaseHeader, sizeof DatabaseHeader)))
        return QStringLiteral("El archivo \"%1\" no es una base de datos.").arg(path);
    if (const QString planted = plantedJournal(path, writers); !planted.isEmpty()) {
        m_planted = true;
        return planted;
    }
    // A file with a second name (a hard link) is only read. SQLite finds a file's journal, and in
    // the write-ahead journal its readers and writer, by the name it was opened by: two programs
    // writing it by two names at once would each miss what the other wrote, and a journal left
    // by a program that ended while writing would not be seen by the name the next one uses.
    m_otherNames = st.st_nlink > 1;
    // A file this process may only read is opened read-only: opened to write, its journal would
    // be switched and files of this user's made beside it, which its owner then cannot write, and
    // a read-only folder or mount would not let it be read at all.
    m_writable = !m_otherNames && FileNames::mayWriteFileAndFolder(path);
    // Bytes 18 and 19 of the header say 2 for a file that works with a write-ahead journal. Left
    // so without the journal's two files beside it (closed by a program that leaves it so, or
    // copied while a program had it open), it cannot be read without making them: a reader's
    // SQLite makes them wherever the folder lets it, and made by an account that may not write
    // the file they keep its owner from writing it (in a sticky folder only root can remove
    // them). Nor is it safe to read it as a file nobody changes: its owner may be writing it.
    if (!m_writable && header.size() > 19 && (header.at(18) == 2 || header.at(19) == 2)
        && !(QFileInfo::exists(path + QStringLiteral("-wal"))
            && QFileInfo::exists(path + QStringLiteral("-shm")))) {
        // With a second name, the journal's files may well lie beside the other one.
        if (m_otherNames)
            return QStringLiteral("No se puede abrir la base de datos \"%1\": quedó con su diario "
                                  "de escritura anticipada, sin los archivos de ese diario a su "
                                  "lado, y el archivo tiene otro nombre en el disco (un enlace "
                                  "duro); leída por este nombre podría faltarle lo guardado por el "
                                  "otro. Deje al archivo un solo nombre, y ábrala y ciérrela una "
                                  "vez por ese nombre.")
                .arg(path);
        return QStringLiteral("No se puede abrir la base de datos \"%1\": quedó con su diario de "
                              "escritura anticipada, sin los archivos de ese diario a su lado, y "
                              "este usuario no puede escribirla; leerla así dejaría a su lado "
                              "archivos de este usuario que no dejan escribirla a su dueño. Ábrala "
                              "y ciérrela una vez con una cuenta que pueda escribirla.")
            .arg(path);
    }
    return QString();
}

QString SqliteDatabaseFile::databaseName() const
{
    // By its URI, so that SQLite never makes the file anew should it go in the meantime.
    QUrl uri = QUrl::fromLocalFile(m_path);
    uri.setQuery(m_writable ? QStringLiteral("mode=rw") : QStringLiteral("mode=ro"));
    return QString::fromLatin1(uri.toEncoded());
}

QString SqliteDatabaseFile::connectOptions() const
{
    return m_writable ? QStringLiteral("QSQLITE_OPEN_URI")
                      : QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY");
}

QString SqliteDatabaseFile::firstReadRefusal(sqlite3* db)
{
    // The schema is read now: a damaged file, or a read-only one whose journal cannot be read,
    // fails here with its reason rather than at every statement after. A file another process
    // holds locked is let through: its statements wait for it as any statement does.
    sqlite3_busy_timeout(db, 0);
    sqlite3_stmt* probe = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(probe);
    sqlite3_finalize(probe);
    if (rc == SQLITE_ROW || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return QString();
    m_writable = false;
    if (QString planted = SqliteJournalGuard::refusalOf(db); !planted.isEmpty()) {
        m_planted = true;
        return planted;
    }
    const QString failure = failureText(rc);
    // SQLite's own text is English: its code names a failure the program has no words for.
    return QStringLiteral("No se puede abrir la base de datos \"%1\": %2")
        .arg(m_path,
            failure.isEmpty() ? QStringLiteral("no se puede leer (código %1 de SQLite).").arg(rc)
                              : failure);
}

QString SqliteDatabaseFile::openFailure(const QString& driverText) const
{
    struct stat st = {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return SqliteJournalJudge::notADatabaseFile(m_path, st);
    return QStringLiteral("No se puede abrir la base de datos \"%1\": %2").arg(m_path, driverText);
}

void SqliteDatabaseFile::openJournal(sqlite3* db)
{
    // A write-ahead journal: readers and the one writer no longer wait for each other, and a
    // commit syncs the journal once instead of four times (journal, its header, the file, the
    // folder); commits stay atomic and durable. Tried once without waiting: a file another
    // process holds keeps its journal until an opening finds it free. The last connection to
    // close puts the file back in its own journal (see closeJournal()).
    // A journal refused on the way leaves the file in its own journal; a statement that needs
    // it is refused again, and told.
    if (m_writable)
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
}

void SqliteDatabaseFile::closeJournal(sqlite3* db)
{
    if (db && m_writable) {
        // Back to the file's own journal, which only the last connection on the file can do (it
        // checkpoints the write-ahead journal into the file): the file alone is then the whole
        // database, a copy of it a backup, and it can be read where no journal can be made. With
        // another connection still on the file the switch fails at once, and that one does it.
        sqlite3_busy_timeout(db, 0);
        sqlite3_exec(db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
    m_writable = false;
}

QString SqliteDatabaseFile::failureText(int rc, const QString& refused) const
{
    // A file beside the database refused where SQLite opened it is the failure's cause.
    if (!refused.isEmpty())
        return refused;
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return QStringLiteral("La base de datos o el disco están llenos: el cambio no se guardó.");
    case SQLITE_READONLY:
        if (m_otherNames)
            return QStringLiteral("No se puede escribir en la base de datos: el archivo tiene otro "
                                  "nombre en el disco (un enlace duro), y escrito por dos nombres "
                                  "a la vez se daña; se abrió solo para leer. Deje al archivo un "
                                  "solo nombre para escribirlo.");
        return QStringLiteral("No se puede escribir en la base de datos: es de solo lectura para "
                              "este usuario (el archivo o su carpeta).");
    case SQLITE_NOTADB:
        return QStringLiteral("El archivo no es una base de datos.");
    case SQLITE_CORRUPT:
        return QStringLiteral("La base de datos está dañada.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("No se puede abrir el archivo de la base de datos o su diario (falta "
                              "el permiso o el lugar para escribirlo).");
    case SQLITE_IOERR:
        return QStringLiteral("Falló la lectura o la escritura del archivo de la base de datos.");
    default:
        return QString();
    }
}
