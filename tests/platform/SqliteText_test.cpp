#include "platform/qt/SqliteText.h"

#include <optional>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace {

// An in-memory database on the program's own driver; registering fails before it is open.
class SqliteText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("SqliteText"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_FALSE(registerSqliteText(m_db));
        ASSERT_TRUE(m_db.open());
        ASSERT_TRUE(registerSqliteText(m_db));
    }

    void TearDown() override
    {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("SqliteText"));
    }

    // Runs a one-value statement with its bound texts (a null one binds NULL); nullopt for NULL.
    std::optional<int> scalar(
        const char* sql, const std::vector<QByteArray>& texts, QString* error = nullptr)
    {
        QSqlQuery query(m_db);
        EXPECT_TRUE(query.prepare(QString::fromUtf8(sql))) << sql;
        for (const QByteArray& text : texts)
            query.addBindValue(text.isNull() ? QVariant() : QVariant(QString::fromUtf8(text)));
        if (!query.exec() || !query.next()) {
            if (error != nullptr)
                *error = query.lastError().databaseText();
            return std::nullopt;
        }
        return query.isNull(0) ? std::nullopt : std::optional<int>(query.value(0).toInt());
    }

    bool exec(const char* sql) { return QSqlQuery(m_db).exec(QString::fromUtf8(sql)); }

    QSqlDatabase m_db;
};

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

TEST_F(SqliteText, collation_ignores_case_and_trailing_blanks_but_keeps_accents)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        { "ABC", "abc", 0 },
        { "abc  ", "ABC", 0 }, // the server pads fixed-width codes with blanks
        { "   1", "   1 ", 0 }, // a fitted business-unit code read back with a blank
        { "", "   ", 0 },
        { "Ñandú", "ñANDÚ", 0 },
        { "Á", "á", 0 },
        { "ÄRGER", "ärger", 0 },
        { "Σοφία", "ΣΟΦΊΑ", 0 }, // beyond Latin too
        { "a", "á", -1 }, // accents count; the plain letter first
        { "é", "e", 1 },
        { "ab", "áa", 1 }, // the accent only decides when the letters tie
        { "Zapato", "ácido", 1 }, // accented letters sort with their base letter
        { "nz", "ña", -1 }, // "ñ" is a letter of its own after "n"
        { "ñ", "o", -1 },
        { " abc", "abc", -1 }, // leading blanks count
        { "abc\t", "abc", 1 }, // only the plain blank is ignored at the end
        { "abc", "abcd", -1 },
        { "CLAVO 2", "clavo 10", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);

        EXPECT_EQ(sign(compareSqliteText(QByteArray(c.a), QByteArray(c.b))), c.expected);
        EXPECT_EQ(sign(compareSqliteText(QByteArray(c.b), QByteArray(c.a))), -c.expected);
        EXPECT_EQ(scalar("SELECT ? = ? COLLATE TEXTO", { c.a, c.b }), c.expected == 0 ? 1 : 0);
        EXPECT_EQ(scalar("SELECT ? < ? COLLATE TEXTO", { c.a, c.b }), c.expected < 0 ? 1 : 0);
    }
}

TEST_F(SqliteText, column_collation_orders_like_a_dictionary_and_keeps_keys_unique)
{
    ASSERT_TRUE(exec("CREATE TABLE T (Codigo TEXT COLLATE TEXTO PRIMARY KEY)"));
    ASSERT_TRUE(exec(
        "INSERT INTO T VALUES ('Ñandú'),('nube'),('Óleo'),('oca'),('ácido'),('Azufre'),('abc')"));

    QSqlQuery query(m_db);
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT Codigo FROM T ORDER BY Codigo")));
    QStringList order;
    while (query.next())
        order << query.value(0).toString();

    EXPECT_EQ(order, QStringList({ "abc", "ácido", "Azufre", "nube", "Ñandú", "oca", "Óleo" }));
    EXPECT_FALSE(exec("INSERT INTO T VALUES ('ABC  ')"));
    EXPECT_TRUE(exec("INSERT INTO T VALUES ('abç')"));
}

TEST_F(SqliteText, like_folds_case_beyond_ascii_and_honours_escape)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        const char* escape; // nullptr: no ESCAPE clause
        int expected;
    };
    const Case cases[] = {
        { "ÑANDÚ", "ñand%", nullptr, 1 },
        { "canción", "%CIÓN", nullptr, 1 },
        { "cancion", "%ción", nullptr, 0 }, // accents count
        { "Ωmega", "ω%", nullptr, 1 },
        { "añc", "a_c", nullptr, 1 }, // "_" is one character, not one byte
        { "abc   ", "abc", nullptr, 1 }, // the text's trailing blanks do not count
        { "abc", "abc ", nullptr, 0 }, // the pattern's do
        { "abc  ", "abc ", nullptr, 1 },
        { "xa ", "%a %", nullptr, 1 },
        { "abcabd", "%ab_", nullptr, 1 },
        { "abcabd", "%abc", nullptr, 0 },
        { "", "%", nullptr, 1 },
        { "a_c", "a!_c", "!", 1 },
        { "abc", "a!_c", "!", 0 },
        { "50%", "50!%", "!", 1 },
        { "500", "50!%", "!", 0 },
        { "abc", "abc!", "!", 0 }, // a dangling escape matches nothing
        { "Ñ%", "ñ\\%", "\\", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " LIKE " + c.pattern);

        const auto result = c.escape == nullptr
            ? scalar("SELECT ? LIKE ?", { c.text, c.pattern })
            : scalar("SELECT ? LIKE ? ESCAPE ?", { c.text, c.pattern, c.escape });

        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(SqliteText, like_gives_null_for_null_and_rejects_a_long_escape)
{
    QString error;

    EXPECT_EQ(scalar("SELECT ? LIKE ?", { QByteArray(), "a%" }), std::nullopt);
    EXPECT_EQ(scalar("SELECT 'a' LIKE 'a' ESCAPE ?", { "ab" }, &error), std::nullopt);
    EXPECT_EQ(error, QStringLiteral("ESCAPE expression must be a single character"));
}
