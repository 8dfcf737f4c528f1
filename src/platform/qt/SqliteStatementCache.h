#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "platform/Value.h"

struct sqlite3_stmt;

// Prepared statements kept per connection by their shape: the statement with its literals taken
// out as parameters. The program writes its rows and asks for its records with literal
// statements; translating and compiling each one again cost more than running it, and statements
// of one shape differ only in those literals.
//
// A statement that writes is shaped before its translation, so that each shape is translated
// once: its literals are bound in the translated text where the translation left them untouched.
// A query is shaped after its translation, and only its texts past its own WHERE.
class SqliteStatementCache final
{
public:
    // How a value stands in the statement SQLite runs, so that it gives what its text gave. A
    // text, a whole number, a date and a Null stand as themselves. A decimal number of the text
    // stands as SQLite's reading of its digits, without the affinity a cast would give it. An
    // amount the caller binds stands as its digits read by SQLite's arithmetic: a whole amount
    // stays a whole number, as its text would, and the rest get the double SQLite reads from
    // their text, to the last bit.
    enum class Form : char
    {
        Plain = 'p',
        Decimal = 'r',
        Amount = 'a',
    };

    // A statement that writes, in the server's dialect: `key` is its text with each literal, and
    // each "?" mark the caller binds, replaced by its form and kind; `values` are those values in
    // order, ready to bind; `spans` where each lies in the text (a mark's span is empty).
    struct Write
    {
        QString key;
        QList<Value> values;
        QList<Form> forms;
        QList<std::pair<qsizetype, qsizetype>> spans;
    };

    // The shape of an INSERT, UPDATE or DELETE with its "?" marks taking `bound` in order (Null,
    // text, date, whole number, boolean; money and doubles as amounts); nothing for any other
    // statement, one whose marks and values do not pair, one with variables, or one where a
    // number may mean a column (ORDER BY, GROUP BY). A literal whose meaning the translation
    // reads stays in the text: a text with a NUL, a "/" or in the form yyyy-mm-dd (a date the
    // translation rewrites), a number in a statement with CONVERT, CAST or TOP (a length, a
    // style, a count), a hexadecimal or too long number.
    static std::optional<Write> shapeOf(const QString& tsql, const QList<Value>& bound = {});
    // The same, kept by its text for a statement with marks: such a statement comes again as the
    // same text with other values.
    std::optional<Write> shape(const QString& tsql, const QList<Value>& bound);

    // Binds a value at `at` (from 1): a date as its stored text, a boolean as 1 or 0, money and
    // doubles as doubles. And a shape's values in their forms.
    static void bind(sqlite3_stmt* stmt, int at, const Value& value);
    static void bind(sqlite3_stmt* stmt, const Write& shape);

    // A query's shape after its translation: only the texts after its own WHERE become
    // parameters, so its columns keep their names and a number in ORDER BY still names a column.
    struct Query
    {
        QByteArray sql;
        QList<Value> values;
    };
    static std::optional<Query> shapeOfQuery(const QString& sql);

    SqliteStatementCache() = default;
    SqliteStatementCache(const SqliteStatementCache&) = delete;
    SqliteStatementCache& operator=(const SqliteStatementCache&) = delete;
    ~SqliteStatementCache();

    // SQLite's text for the shape of `tsql`, with numbered parameters in its values' places;
    // translated on its shape's first statement. Empty when the shape is not run this way (the
    // translation fails, gives more than one statement, or moves or drops a value): the
    // statement then runs as written.
    QByteArray translation(const QString& tsql, const Write& shape);
    // A shape SQLite would not prepare: it runs as written from then on.
    void refuse(const QString& key) { m_translations.textos.insert(key, QByteArray()); }

    // A statement kept for an SQLite text, reset and without bindings, or null. The caller owns
    // it until it gives it back with keep() (a statement in use is never in the cache, so two open
    // cursors of one shape each have their own).
    sqlite3_stmt* take(const QByteArray& sql);
    // Keeps a statement prepared from `sql` (reset and its bindings cleared here); the cache owns
    // it.
    void keep(const QByteArray& sql, sqlite3_stmt* stmt);
    // A query's shape SQLite would not prepare with parameters (a number in a type name, a text
    // as a name): it is prepared from its own text from then on.
    void refuse(const QByteArray& sql) { m_refused.insert(sql); }
    bool refused(const QByteArray& sql) const { return m_refused.contains(sql); }
    // Finalizes every statement kept; done before the connection closes.
    void clear();

private:
    // Entries by text, with how many of them are of a long text.
    template <typename T> struct PorTexto
    {
        QHash<QString, T> textos;
        int largos = 0;
    };

    QMultiHash<QByteArray, sqlite3_stmt*> m_statements;
    int m_longStatements = 0;
    QSet<QByteArray> m_refused;
    PorTexto<QByteArray> m_translations;
    PorTexto<Write> m_marked;
};
