#pragma once

#include <functional>

#include <sys/types.h>

#include <QString>

struct sqlite3;

// Every file SQLite opens, judged on what was opened: the database itself is taken only when it
// is a regular file (a FIFO put at its name would hold the open for ever); a file beside it (its
// rollback journal, its write-ahead journal and that journal's shared-memory file) only when
// SqliteJournalJudge lets it, against the writers of the database SQLite has open (its
// descriptor), never a look at a name, which another account may change in between. What is not
// taken makes the open fail, so the statement that needed it fails and the database is left as
// it was, and the sentence saying why goes with the connection's failure (refusalOf()). A file
// this process makes there appears at its name already with the database's writers (its group
// where the account may give it, and the list that lets exactly the database's writers write
// it), so another account that may write the database never finds it otherwise; one it made
// that would be refused is not made at all.
namespace SqliteJournalGuard {

// Puts the judge under every open of SQLite's: a VFS over SQLite's own "unix" one, made the
// default, whose opens tell the kind of file opened, and the unix VFS's "open" and "close"
// system calls, where the descriptor is seen (the shared-memory file is opened there alone).
// Called once where each program starts, before its first connection; later calls do nothing.
void install();

// The sentence for the file the judge refused on the last failure of `db`, when that failure was
// a refusal of the judge's; empty otherwise. SQLite keeps it with the failure, on the connection,
// until its next failure: it is never another connection's, nor an older failure's.
QString refusalOf(sqlite3* db);

// Runs `read` with a descriptor of the file `device`/`inode` that SQLite holds open in this
// process, and returns true; false, without running it, when SQLite holds none. A file SQLite
// holds is read through its own descriptor: opening and closing another one would drop the locks
// SQLite holds on the file in this process, and let another process change it meanwhile.
bool readOpenDatabase(dev_t device, ino_t inode, const std::function<void(int descriptor)>& read);

} // namespace SqliteJournalGuard
