#pragma once

// Header only, for tests that link Qt's SQL module and the program's SQLite text rules.
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

#include "platform/qt/SqliteText.h"

namespace testsupport {

// A demo database read and changed directly, with the program's text rules: what a test sets up
// before a tool's run, and the independent answer the tool's output is compared with.
class BaseDemo
{
public:
    explicit BaseDemo(const QString& path)
        : m_nombre(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_nombre);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open() && registerSqliteText(db));
    }
    ~BaseDemo() { QSqlDatabase::removeDatabase(m_nombre); }
    BaseDemo(const BaseDemo&) = delete;
    BaseDemo& operator=(const BaseDemo&) = delete;

    // A statement that fails fails the test.
    void ejecuta(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_nombre));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }

    // Each row's values as texts.
    QList<QStringList> filas(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_nombre));
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        QList<QStringList> filas;
        while (q.next()) {
            QStringList fila;
            for (int c = 0; c < q.record().count(); ++c)
                fila << q.value(c).toString();
            filas << fila;
        }
        return filas;
    }

    // Each row's first value.
    QStringList columna(const QString& sql) const
    {
        QStringList valores;
        for (const QStringList& fila : filas(sql))
            valores << fila.value(0);
        return valores;
    }

private:
    QString m_nombre;
};

} // namespace testsupport
