#pragma once

#include <sys/types.h>

struct stat;

#include <QString>

// The files SQLite opens beside a database (its rollback journal, its write-ahead journal and
// that journal's shared-memory file), judged on the file SQLite actually opened: the status of
// its descriptor, never a look at the name before, which another account may change in between.
// One whose owner may not write the database (see FileNames::WriteAccess), one that is not a
// regular file or has another name on the disk, and a link at the name are never used: the open
// fails, so the statement that needed it fails and the database is left as it was, and the
// sentence saying why is kept for the connection to report. One of this account's own is given
// the database's group, mode and access list, so that every account that may write the database
// may write it. The database file itself is taken only when it is a regular file (a FIFO put at
// its name would hold the open forever).
namespace SqliteJournalGuard {

// Puts the judge under every open of SQLite's: a VFS over SQLite's own "unix" one, made the
// default, whose opens tell the kind of file opened, and the unix VFS's "open" system call, where
// the descriptor is seen (the shared-memory file is opened there alone). Called before the first
// connection; later calls do nothing.
void install();

// The sentence for the last file refused on this thread beside the database SQLite names
// `database` (its full name, links resolved, as sqlite3_db_filename() gives it), or for one it
// could open only to read, taken so that it is said once; empty when there is none. SQLite stands
// between the open and its caller: it is to be taken right where a call on the connection failed.
QString takeRefusal(const QByteArray& database);

// What a file that is no regular file is, by its `mode`, in the user's words, after "No se puede
// abrir la base de datos ...: ".
QString notARegularFile(mode_t mode);

// Why the database `database` is not used: `journal` beside it belongs to `owner`, an account
// that may not write the database.
QString plantedJournalText(const QString& database, const QString& journal, uid_t owner);

// Why the database `database` is not used: `journal` beside it (status `file`), of an account that
// may write the database, is no regular file, or has another name on the disk.
QString unfitJournalText(const QString& database, const QString& journal, const struct stat& file);

// Why the database `database` (status `databaseFile`) cannot be written by this account:
// `journal` beside it (status `file`), of another account that may write the database, keeps a
// group this account may not write it by.
QString unwritableJournalText(const QString& database, const QString& journal,
    const struct stat& file, const struct stat& databaseFile);

} // namespace SqliteJournalGuard
