#include "platform/qt/SqliteStatementCache.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/AdoConnection.h"
#include "platform/SqlParameters.h"
#include "platform/qt/QtAdoProvider.h"
#include "support/DemoDatabaseFiles.h"
#include "support/FilasGuardadas.h"

namespace {

// A shape's key as the rows write it: each mark as {form kind}.
QString readable(QString key)
{
    for (const char* mark : { "ps", "pn", "rn", "an" })
        key.replace(QChar(1) + QLatin1String(mark), u'{' + QLatin1String(mark) + u'}');
    return key;
}

const QDateTime Dia(QDate(2024, 3, 5), QTime(10, 11, 12));

struct Row
{
    QString sql;
    QList<Value> bound;
    // Empty: the statement runs as written.
    QString key;
    QList<Value> values;
    // SQLite's text for the shape, when the row gives it.
    const char* sqlite;
};

const Row writes[] = {
    { QStringLiteral(
          "INSERT INTO Aux (Usuario, Tipo, Nota, N) VALUES ('ana', N'IN', 'l''Ami', -12)"),
        {},
        QStringLiteral(
            "INSERT INTO Aux (Usuario, Tipo, Nota, N) VALUES ({ps}, N{ps}, {ps}, -{pn})"),
        { Value(QStringLiteral("ana")), Value(QStringLiteral("IN")), Value(QStringLiteral("l'Ami")),
            Value(qint64(12)) },
        "INSERT INTO Aux (Usuario, Tipo, Nota, N) VALUES (?1, ?2, ?3, -?4)" },
    // A decimal is bound as its digits; a hexadecimal number, one past 64 bits, and names with
    // digits stay.
    { QStringLiteral("update [T 1] set Columna1 = 1.50, B = 0x0A, C = 99999999999999999999 "
                     "where Id2 = 7"),
        {},
        QStringLiteral("update [T 1] set Columna1 = {rn}, B = 0x0A, C = 99999999999999999999 "
                       "where Id2 = {pn}"),
        { Value(QStringLiteral("1.50")), Value(qint64(7)) }, nullptr },
    // Texts the translation reads stay: a date by its "/" or as an ISO day, a NUL.
    { QStringLiteral("UPDATE T SET A = '25/12/2024', B = '2024-12-25', C = '2024-12-25 10:00', "
                     "D = 'a\0b' WHERE E = 'x'"),
        {},
        QStringLiteral("UPDATE T SET A = '25/12/2024', B = '2024-12-25', C = {ps}, D = 'a\0b' "
                       "WHERE E = {ps}"),
        { Value(QStringLiteral("2024-12-25 10:00")), Value(QStringLiteral("x")) }, nullptr },
    { QStringLiteral("DELETE T -- it's gone\n WHERE Usuario = 'a' /* 'b' */"), {},
        QStringLiteral("DELETE T -- it's gone\n WHERE Usuario = {ps} /* 'b' */"),
        { Value(QStringLiteral("a")) }, nullptr },
    // A text and a number of the same digits are two shapes: "+" joins the one and adds the other.
    { QStringLiteral("INSERT INTO T (A) VALUES ('1' + '2')"), {},
        QStringLiteral("INSERT INTO T (A) VALUES ({ps} + {ps})"),
        { Value(QStringLiteral("1")), Value(QStringLiteral("2")) },
        "INSERT INTO T (A) VALUES (?1 || ?2)" },
    { QStringLiteral("INSERT INTO T (A) VALUES (1 + 2.5 - 1e-5)"), {},
        QStringLiteral("INSERT INTO T (A) VALUES ({pn} + {rn} - {rn})"),
        { Value(qint64(1)), Value(QStringLiteral("2.5")), Value(QStringLiteral("1e-5")) },
        "INSERT INTO T (A) VALUES (?1 + (+CAST(?2 AS REAL)) - (+CAST(?3 AS REAL)))" },
    // Marks take the caller's values: money and doubles as amounts, a date and a Null as a text.
    { QStringLiteral("INSERT INTO T VALUES (?,?, ?,?,?, 'k')"),
        { Value(Currency::fromRaw(125000)), Value(1.25), Value::null(), Value(Dia),
            Value(qint32(7)) },
        QStringLiteral("INSERT INTO T VALUES ({an},{an}, {ps},{ps},{pn}, {ps})"),
        { Value(Currency::fromRaw(125000)), Value(1.25), Value::null(), Value(Dia),
            Value(qint32(7)), Value(QStringLiteral("k")) },
        "INSERT INTO T VALUES ((?1+0),(?2+0), ?3,?4,?5, ?6)" },
    // Not shaped: numbers that name columns or that CONVERT reads, variables, marks and values
    // that do not pair, bytes, an unterminated text, and what is not a write.
    { QStringLiteral("INSERT INTO T SELECT A, 2 FROM U ORDER BY 1"), {}, {}, {}, nullptr },
    { QStringLiteral("INSERT INTO T SELECT A FROM U GROUP BY 1"), {}, {}, {}, nullptr },
    { QStringLiteral("UPDATE T SET A = CONVERT(varchar(10), B, 103)"), {}, {}, {}, nullptr },
    { QStringLiteral("UPDATE T SET A = @valor"), {}, {}, {}, nullptr },
    { QStringLiteral("UPDATE T SET A = :valor, B = $c"), {}, {}, {}, nullptr },
    { QStringLiteral("INSERT INTO T VALUES (?, 'a')"), {}, {}, {}, nullptr },
    { QStringLiteral("INSERT INTO T VALUES (?)"), { Value(qint32(1)), Value(qint32(2)) }, {}, {},
        nullptr },
    { QStringLiteral("INSERT INTO T VALUES (?)"), { Value(QByteArray("x")) }, {}, {}, nullptr },
    { QStringLiteral("INSERT INTO T VALUES ('sin cerrar)"), {}, {}, {}, nullptr },
    { QStringLiteral("SELECT 'a' FROM T"), {}, {}, {}, nullptr },
};

TEST(SqliteStatementCache, takes_the_literals_of_a_write_out_before_its_translation)
{
    SqliteStatementCache cache;
    for (const Row& row : writes) {
        const auto shape = cache.shape(row.sql, row.bound);

        ASSERT_EQ(shape.has_value(), !row.key.isEmpty()) << row.sql.toStdString();
        if (!shape)
            continue;
        EXPECT_EQ(readable(shape->key), row.key) << row.sql.toStdString();
        EXPECT_EQ(shape->values, row.values) << row.sql.toStdString();
        if (row.sqlite) {
            EXPECT_EQ(cache.translation(row.sql, *shape), QByteArray(row.sqlite))
                << row.sql.toStdString();
        }
    }
    // A statement with marks comes again with other values: the same shape takes them, one of
    // another kind makes another shape, and values that do not pair give none.
    const QString marcas = QStringLiteral("UPDATE T SET A = ?, B = ? WHERE C = 'k'");
    const auto primera = cache.shape(marcas, { Value(Currency()), Value(QStringLiteral("x")) });
    const auto segunda = cache.shape(marcas, { Value(1.5), Value::null() });
    const auto otra = cache.shape(marcas, { Value(QStringLiteral("1.5")), Value::null() });
    ASSERT_TRUE(primera && segunda && otra);
    EXPECT_EQ(segunda->key, primera->key);
    EXPECT_EQ(
        segunda->values, QList<Value>({ Value(1.5), Value::null(), Value(QStringLiteral("k")) }));
    EXPECT_EQ(
        readable(otra->key), QStringLiteral("UPDATE T SET A = {ps}, B = {ps} WHERE C = {ps}"));
    EXPECT_FALSE(cache.shape(marcas, { Value(1.5) }));
}

// As many literals as SQLite binds in one statement are taken out, and no more.
TEST(SqliteStatementCache, takes_as_many_literals_as_sqlite_binds)
{
    for (const qsizetype n : { 32766, 32767 }) {
        const QString sql = QStringLiteral("INSERT INTO T VALUES (%1)")
                                .arg(QStringList(n, QStringLiteral("1")).join(u','));

        EXPECT_EQ(SqliteStatementCache::shapeOf(sql).has_value(), n == 32766) << n;
    }
}

// Where the engine binds no values, each mark outside texts, quoted names and comments takes its
// value as the program writes the literal; marks and values that do not pair give nothing.
TEST(SqliteStatementCache, marks_elsewhere_take_their_values_as_literals)
{
    const QString sql = QStringLiteral("INSERT INTO T VALUES (?, 'it''s ?', [a?], \"b?\", `c?`, "
                                       "?,?,?,?,?,?,?,?) -- ?\n/* ? */");
    const QList<Value> values { Value(QStringLiteral("D'Angelo")), Value::null(), Value(),
        Value(true), Value(qint32(-7)), Value(Currency::fromRaw(-15000)), Value(0.1), Value(Dia),
        Value(false) };

    EXPECT_EQ(SqlParameters::withLiterals(sql, values),
        QStringLiteral(
            "INSERT INTO T VALUES ('D''Angelo', 'it''s ?', [a?], \"b?\", `c?`, NULL,NULL,"
            "1,-7,-1.5,0.1,'2024-03-05T10:11:12',0) -- ?\n/* ? */"));
    EXPECT_FALSE(SqlParameters::withLiterals(sql, values.mid(1)));
    EXPECT_FALSE(SqlParameters::withLiterals(sql, values + QList<Value> { Value(1) }));
    EXPECT_FALSE(SqlParameters::withLiterals(QStringLiteral("?"), { Value(QByteArray("x")) }));
}

// A query keeps its columns' names and its numbers: only the texts past its own WHERE go.
TEST(SqliteStatementCache, takes_only_the_texts_past_a_querys_where_out)
{
    const auto shape = SqliteStatementCache::shapeOfQuery(
        QStringLiteral("SELECT 'a', (SELECT 1 FROM U WHERE B = 'b') AS C FROM T WHERE A = 'x''y' "
                       "AND N = 2 AND M IN (SELECT M FROM U WHERE K = 'k') AND X'0A' = Z "
                       "ORDER BY 1"));

    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->sql,
        QByteArray("SELECT 'a', (SELECT 1 FROM U WHERE B = 'b') AS C FROM T WHERE A = ? AND N = 2 "
                   "AND M IN (SELECT M FROM U WHERE K = ?) AND X'0A' = Z ORDER BY 1"));
    EXPECT_EQ(
        shape->values, QList<Value>({ Value(QStringLiteral("x'y")), Value(QStringLiteral("k")) }));
    EXPECT_FALSE(SqliteStatementCache::shapeOfQuery(QStringLiteral("INSERT INTO T VALUES (1)")));
}

// The statements of the cost analysis's fill and of the voucher buffer, run on two copies of a
// database, one with statements kept by their shape and one without, each shape twice with other
// values: the tables come out the same to the byte. Literals that change a statement's meaning
// (a text holding a quote, a NULL, a date, a number as a text, a decimal into a text) are kept
// apart or bound as they read.
TEST(SqliteStatementCache, a_statement_of_a_kept_shape_writes_what_its_text_writes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString original = testsupport::writeDemoDatabases(dir.path(), 20);
    ASSERT_FALSE(original.isEmpty());
    const QString filas = QStringLiteral("INSERT INTO AUX_ANALISISCOSTOS (IDARTICULO,L1,L1_UTL,"
                                         "L1_PVENTA,L1_IVA,L1_FHOFERTA_DESDE,L1_FHOFERTA_HASTA,"
                                         "USUARIO) VALUES(?,?,?,?,0,?,?,?),(?,?,?,?,0,?,?,?)");
    const auto fila = [](const char* articulo, qint64 util, qint64 precio, const Value& desde) {
        return QList<Value> { Value(QString::fromLatin1(articulo)), Value(QStringLiteral("   1")),
            Value(Currency::fromRaw(util)), Value(Currency::fromRaw(precio)), desde, Value::null(),
            Value(QStringLiteral("ana/PC1")) };
    };
    const struct
    {
        QString sql;
        QList<Value> values = {};
    } statements[] = {
        { filas, fila("A1", 333333, 1210000, Value(Dia)) + fila("A'2", -125000, 0, Value::null()) },
        { filas, fila("A3", 10000, 1, Value::null()) + fila("A4", 1234567, 999999999, Value(Dia)) },
        { QStringLiteral("UPDATE AUX_ANALISISCOSTOS SET L2=?,L2_UTL=?, L2_PVENTA=?, "
                         "L2_FHOFERTA_DESDE=?, L2_FHOFERTA_HASTA=? WHERE IDARTICULO =? AND "
                         "USUARIO=?"),
            { Value(QStringLiteral("Mayoristas")), Value(Currency::fromRaw(5)), Value(2.675),
                Value(Dia), Value::null(), Value(QStringLiteral("a1")),
                Value(QStringLiteral("ana/PC1")) } },
        { QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC , IdComprobante , IdComplemento , "
                         "Tipo , Seccion) VALUES ('ADMIN/PUESTO01','FC','000200009000A',0,'M',"
                         "'D''Angelo')") },
        { QStringLiteral("INSERT INTO Aux_MV_Cpte (Usuario, TC , IdComprobante , IdComplemento , "
                         "Tipo , Seccion) VALUES ('ADMIN/PUESTO01','FC','000200009000A',1,'M',"
                         "NULL)") },
        { QStringLiteral("INSERT INTO AUX_MV_CPTE (Usuario,TC,IdComprobante,IdComplemento,Tipo,"
                         "COLUMNA1,COLUMNA2,COLUMNA3,CANTIDAD_ORIGEN) VALUES ('ADMIN/PUESTO01',"
                         "'FC','000200009000A',2,'1','12.0','1' + '2',12.0,1e3)") },
        { QStringLiteral("INSERT INTO AUX_MV_CPTE (Usuario,TC,IdComprobante,IdComplemento,Tipo,"
                         "COLUMNA1,COLUMNA2,COLUMNA3,CANTIDAD_ORIGEN) VALUES ('ADMIN/PUESTO01',"
                         "'FC','000200009000A',3,'1',12.0,1 + 2,'12.0',0.1)") },
        { QStringLiteral("UPDATE AUX_MV_CPTE SET IMPORTEENLETRAS = 'Son pesos mil' WHERE "
                         "USUARIO = 'ADMIN/PUESTO01' AND TC = 'FC' AND IDCOMPLEMENTO = 2") },
        { QStringLiteral("UPDATE AUX_ANALISISCOSTOS SET L3 = '05/03/2024' WHERE "
                         "L2_FHOFERTA_DESDE = '05/03/2024 10:11:12'") },
        { QStringLiteral("UPDATE AUX_ANALISISCOSTOS SET L3 = 'x' WHERE "
                         "L1_FHOFERTA_DESDE = '05/03/2024 10:11:12'") },
        { QStringLiteral("DELETE Aux_MV_Cpte where USUARIO = 'ADMIN/PUESTO01' AND "
                         "IdComplemento = 1") },
    };
    QStringList tablas[2][2];
    for (const bool kept : { true, false }) {
        const QString folder = dir.filePath(kept ? QStringLiteral("k") : QStringLiteral("t"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/DEMO.db");
        ASSERT_TRUE(QFile::copy(original, file));
        QtAdoProvider::Settings settings { folder };
        settings.shapeStatements = kept;
        QtAdoProvider provider(settings);
        {
            auto cnn = provider.createConnection();
            ASSERT_TRUE(cnn->Open(
                QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;").arg(file)));
            for (const auto& s : statements) {
                qint64 affected = 0;
                EXPECT_TRUE(s.values.isEmpty() ? cnn->Execute(s.sql, &affected)
                                               : cnn->Execute(s.sql, s.values, &affected))
                    << s.sql.toStdString() << cnn->LastError().description().toStdString();
                EXPECT_GT(affected, 0) << s.sql.toStdString();
            }
        }
        tablas[kept][0] = testsupport::filasGuardadas(file, "AUX_ANALISISCOSTOS");
        tablas[kept][1] = testsupport::filasGuardadas(file, "AUX_MV_CPTE");
    }

    ASSERT_EQ(tablas[1][0].size(), 4);
    ASSERT_EQ(tablas[1][1].size(), 3);
    EXPECT_EQ(tablas[1][0].join(u'\n').toStdString(), tablas[0][0].join(u'\n').toStdString());
    EXPECT_EQ(tablas[1][1].join(u'\n').toStdString(), tablas[0][1].join(u'\n').toStdString());
}

} // namespace
