#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

#include "platform/qt/SqliteJournalGuard.h"

// What a run of the program leaves beside an SQLite database when it is killed while writing it,
// made by the account the test runs it as: opens the database named by the argument under the
// program's judge, as the program's connections are opened, writes to it with the write-ahead
// journal and ends without closing, so its journal and shared-memory file stay. A failure is
// written on the error output (the judge's sentence, or SQLite's), and the exit code is 1.
int main(int argc, char** argv)
{
    SqliteJournalGuard::install();
    if (argc != 2) {
        std::fprintf(stderr, "uso: diario_de BASE\n");
        return 2;
    }
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
    for (const char* sql : { "PRAGMA journal_mode = WAL", "INSERT INTO t VALUES (1)" }) {
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        const QString refused = SqliteJournalGuard::refusalOf(db);
        std::fprintf(
            stderr, "%s\n", refused.isEmpty() ? sqlite3_errmsg(db) : refused.toUtf8().constData());
        return 1;
    }
    std::_Exit(0);
}
