#pragma once

#include <sys/types.h>

#include <QString>

#include "platform/FileWriters.h"

struct stat;

// Whether a file that stands beside an SQLite database at a name SQLite keeps its journals at
// (the rollback journal, the write-ahead journal and its shared-memory file) may be taken for one
// of them: SQLite would roll a rollback journal into the database, read a write-ahead journal as
// its latest changes and write them into it, and write its index into the shared-memory file. The
// judgement alone, from the database's writers and the status of what stands there: nothing is
// opened or changed here. Each sentence names the database, the file, its account and who may
// remove it.
namespace SqliteJournalJudge {

// Why the file at `journal` (status `file`: of the descriptor opened, or of a link that was not
// followed) beside the database `database`, whose writers are `writers`, is not to be used; empty
// when it may be. It may be when its owner may write the database (this process by its own
// credentials, another account with its groups as the system lists them) and it is a regular
// file with no other name on the disk, through which SQLite would write another file.
QString refusal(const FileWriters& writers, const QString& database, const QString& journal,
    const struct stat& file);

// Why this process, which may read and write the database, does not use `journal` (status
// `file`, whose writers are `journalWriters`), another writer's file that it may not read and
// write; empty when it may, or may not use the database so either (it then only reads it).
QString unwritable(const FileWriters& writers, const FileWriters& journalWriters,
    const QString& database, const QString& journal, const struct stat& file);

// What a file that is no regular file is, by its `mode`, in the user's words, after "No se puede
// abrir la base de datos ...: ".
QString notARegularFile(mode_t mode);

// Why the database `database` is not opened: what stands at its name (status `file`) is no
// regular file. Names the account it is of.
QString notADatabaseFile(const QString& database, const struct stat& file);

} // namespace SqliteJournalJudge
