/*
 * Builds the Spanish sentences that say why a file beside an SQLite database, or what stands at
 * the database's name, is not used, judged only from the database's writers and the file's status.
 * `refusal` checks the file's owner first and then its kind and link count; `unwritable` covers a
 * writer of the database that may not read and write another writer's journal. `notARegularFile`
 * names the kind of a mode and is shared by `refusal` and `notADatabaseFile`. Each refusal ends by
 * naming who may remove the file, from its owner and the database's folder.
 */
#include "platform/qt/SqliteJournalJudge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include "platform/FileNames.h"

namespace SqliteJournalJudge {

namespace {

// Whether the account of a file beside the database may write the database: this process by
// its own credentials, whatever the system's lists say of its account, another by those lists.
bool ownerWrites(const FileWriters& writers, uid_t owner)
{
    return owner == ::geteuid() ? writers.thisProcess() : writers.account(owner);
}

// Who may remove a file of `owner`, asked of FileNames for the folder that holds the database,
// taken as an absolute path.
QString removers(uid_t owner, const QString& database)
{
    return FileNames::whoMayRemove(owner, QFileInfo(database).absolutePath());
}

} // namespace

QString refusal(const FileWriters& writers, const QString& database, const QString& journal,
    const struct stat& file)
{
    // The owner is checked before the kind, so a FIFO or link of an account that may not write the
    // database gets this sentence, not the one about its kind.
    if (!ownerWrites(writers, file.st_uid))
        return QStringLiteral("No se abre la base de datos \"%1\": a su lado está \"%2\", del "
                              "usuario %3, que no puede escribir la base, y SQLite lo tomaría por "
                              "su diario y cambiaría con él la base; solo puede quitarlo %4.")
            .arg(database, journal, FileNames::accountName(file.st_uid),
                removers(file.st_uid, database));
    // Only a regular file with a single name passes: an `st_nlink` of 2 means a hard link and
    // falls to the sentence below.
    if (S_ISREG(file.st_mode) && file.st_nlink <= 1)
        return QString();
    // `notARegularFile` ends its phrase with a period; `chopped(1)` drops it so the phrase goes
    // before the semicolon of the sentence below.
    const QString what = S_ISREG(file.st_mode)
        ? QStringLiteral("tiene otro nombre en el disco (un enlace duro), y SQLite escribiría con "
                         "él en ese otro archivo")
        : notARegularFile(file.st_mode).chopped(1);
    return QStringLiteral("No se abre la base de datos \"%1\": a su lado está \"%2\", que %3; "
                          "solo puede quitarlo %4.")
        .arg(database, journal, what, removers(file.st_uid, database));
}

QString unwritable(const FileWriters& writers, const FileWriters& journalWriters,
    const QString& database, const QString& journal, const struct stat& file)
{
    const unsigned uses = FileWriters::Read | FileWriters::Write;
    // Empty when this process may not both read and write the database, since it then only reads
    // it, or when it may read and write the journal.
    if (!writers.thisProcess(uses) || journalWriters.thisProcess(uses))
        return QString();
    return QStringLiteral(
        "No se puede escribir en la base de datos \"%1\": a su lado está \"%2\", "
        "de %3 y del grupo %4, que este usuario no puede leer y escribir. Para que "
        "los archivos que se hacen junto a la base tomen su grupo (%5), dé a la "
        "carpeta %6 el bit setgid (chmod g+s) o a esos archivos el grupo de la "
        "base (chgrp %5).")
        .arg(database, journal, FileNames::accountName(file.st_uid),
            FileNames::groupName(file.st_gid), FileNames::groupName(writers.group()),
            QFileInfo(database).absolutePath());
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

// Unlike `refusal`, this keeps the trailing period of `notARegularFile`, because the sentence goes
// on with "Solo puede quitarlo".
QString notADatabaseFile(const QString& database, const struct stat& file)
{
    return QStringLiteral("No se puede abrir la base de datos \"%1\": lo que hay con su nombre, "
                          "del usuario %2, %3 Solo puede quitarlo %4.")
        .arg(database, FileNames::accountName(file.st_uid), notARegularFile(file.st_mode),
            removers(file.st_uid, database));
}

} // namespace SqliteJournalJudge
