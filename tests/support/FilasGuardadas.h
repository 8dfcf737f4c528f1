#pragma once

// Header only, for tests that link the SQLite engine.
#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/qt/SqliteText.h"

namespace testsupport {

// The rows of a table of an SQLite file as stored, in their order: each value's type and its
// exact bytes (a double's eight), so that two files compare to the last bit.
inline QStringList filasGuardadas(const QString& archivo, const char* tabla)
{
    sqlite3* db = nullptr;
    QStringList filas;
    EXPECT_EQ(
        sqlite3_open_v2(QFile::encodeName(archivo).constData(), &db, SQLITE_OPEN_READONLY, nullptr),
        SQLITE_OK);
    registerSqliteText(db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(
        db, QByteArray("SELECT * FROM ") + tabla + " ORDER BY rowid", -1, &stmt, nullptr);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList fila;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const double real = sqlite3_column_double(stmt, i);
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_NULL:
                fila << QStringLiteral("null");
                break;
            case SQLITE_FLOAT:
                fila << QStringLiteral("real:")
                        + QString::fromLatin1(
                            QByteArray(reinterpret_cast<const char*>(&real), sizeof real).toHex());
                break;
            case SQLITE_INTEGER:
                fila << QStringLiteral("int:") + QString::number(sqlite3_column_int64(stmt, i));
                break;
            default:
                fila << QStringLiteral("text:")
                        + QString::fromUtf8(
                            reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)));
            }
        }
        filas << fila.join(u'|');
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return filas;
}

} // namespace testsupport
