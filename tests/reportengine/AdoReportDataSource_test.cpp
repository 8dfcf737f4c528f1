/*
 * Tests AdoReportDataSource against a scripted FakeAdoConnection. Column kinds come from a schema
 * rowset that is read once per table and looked up regardless of case. Statements run with their
 * `?` parameters written in as quoted literals, and rows are read forward only. A money value the
 * Currency type cannot hold raises an Overflow error naming the column and row, and a lock timeout
 * from the provider is reported with the database path and the wait.
 */
#include "reportengine/AdoReportDataSource.h"

#include <gtest/gtest.h>

#include "support/FakeAdoProvider.h"

using testsupport::FakeAdoConnection;

class AdoReportDataSourceTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test if the fake connection does not open.
    void SetUp() override { ASSERT_TRUE(m_cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=S"))); }

    FakeAdoConnection m_cnn;
};

TEST_F(AdoReportDataSourceTest, column_kinds_come_from_the_schema_rowset)
{
    FakeAdoConnection::Result schema;
    // Schema rows carry the column name and its ADO type code.
    schema.columns = { { QStringLiteral("COLUMN_NAME"), adVarChar, 128 },
        { QStringLiteral("DATA_TYPE"), adInteger, 4 } };
    const QList<QPair<const char*, int>> columns
        = { { "IdLista", adVarChar }, { "PRECIO1", adCurrency }, { "SUSPENDIDO", adBoolean },
              { "FhOfertaDesde", adDBTimeStamp }, { "Foto", adLongVarBinary } };
    for (const auto& [name, type] : columns)
        schema.rows << QList<Value> { Value(QString::fromLatin1(name)), Value(qint32(type)) };
    m_cnn.script(QStringLiteral("OpenSchema 4"), schema);
    AdoReportDataSource data(m_cnn, SqlDialect::SqlServer);

    // The column name is matched without regard to case ("idlista" finds "IdLista"), and below the
    // table name too.
    EXPECT_EQ(data.columnKind(QStringLiteral("V_MA_PRECIOS"), QStringLiteral("idlista")),
        ColumnKind::Text);
    EXPECT_EQ(data.columnKind(QStringLiteral("V_MA_PRECIOS"), QStringLiteral("PRECIO1")),
        ColumnKind::Number);
    EXPECT_EQ(data.columnKind(QStringLiteral("v_ma_precios"), QStringLiteral("SUSPENDIDO")),
        ColumnKind::Boolean);
    EXPECT_EQ(data.columnKind(QStringLiteral("V_MA_PRECIOS"), QStringLiteral("FhOfertaDesde")),
        ColumnKind::Date);
    // A long binary column has no kind, the same answer as a column that does not exist.
    EXPECT_EQ(data.columnKind(QStringLiteral("V_MA_PRECIOS"), QStringLiteral("Foto")),
        ColumnKind::Unknown);
    EXPECT_EQ(data.columnKind(QStringLiteral("V_MA_PRECIOS"), QStringLiteral("NoExiste")),
        ColumnKind::Unknown);
    EXPECT_TRUE(data.hasColumn(QStringLiteral("V_MA_PRECIOS"), QStringLiteral("precio1")));
    EXPECT_FALSE(data.hasColumn(QStringLiteral("V_MA_PRECIOS"), QStringLiteral("NoExiste")));
    // The schema is asked once per table.
    EXPECT_EQ(m_cnn.count(QStringLiteral("OpenSchema")), 1);
}

TEST_F(AdoReportDataSourceTest, runs_the_statement_with_its_values_written_in_and_reads_forward)
{
    FakeAdoConnection::Result rows;
    rows.columns
        = { { QStringLiteral("Nombre"), adVarChar, 50 }, { QStringLiteral("Stock"), adDouble, 8 } };
    rows.rows = { { Value(QStringLiteral("D'Angelo")), Value(2.5) },
        { Value(QStringLiteral("Ruiz")), Value(7.0) } };
    m_cnn.script(QStringLiteral("FROM CLIENTES"), rows);
    AdoReportDataSource data(m_cnn, SqlDialect::SqlServer);
    DataQuery query;
    query.sql = QStringLiteral("SELECT c.Nombre, c.Stock FROM CLIENTES c WHERE c.Nombre >= ?");
    // The parameter's single quote must be doubled when it is written into the statement.
    query.parameters = { Value(QStringLiteral("D'A")) };

    auto source = data.open(query);

    // The `?` is replaced by 'D''A'.
    EXPECT_EQ(m_cnn.log().last(),
        QStringLiteral("Query SELECT c.Nombre, c.Stock FROM CLIENTES c WHERE c.Nombre >= 'D''A'"));
    EXPECT_EQ(
        source->columnNames(), QStringList({ QStringLiteral("Nombre"), QStringLiteral("Stock") }));
    ASSERT_TRUE(source->next());
    EXPECT_EQ(source->value(0).toString(), QStringLiteral("D'Angelo"));
    ASSERT_TRUE(source->next());
    EXPECT_EQ(source->value(1).toDouble(), 7.0);
    // After the two scripted rows, `next` returns false.
    EXPECT_FALSE(source->next());
}

// A money column hands a plain number only for what money cannot hold: that row is refused,
// named, never printed as a price.
TEST_F(AdoReportDataSourceTest, a_money_value_beyond_the_range_is_refused_naming_its_row)
{
    FakeAdoConnection::Result rows;
    rows.columns = { { QStringLiteral("IdArticulo"), adVarChar, 25 },
        { QStringLiteral("PRECIO1"), adCurrency, 8 } };
    // Row 2 holds the plain double 1e15 where row 1 holds a Currency.
    rows.rows = { { Value(QStringLiteral("000001")), Value(*Currency::fromString(u"10.5")) },
        { Value(QStringLiteral("000002")), Value(1e15) } };
    m_cnn.script(QStringLiteral("FROM V_MA_PRECIOS"), rows);
    AdoReportDataSource data(m_cnn, SqlDialect::SqlServer);
    DataQuery query;
    query.sql = QStringLiteral("SELECT p.IdArticulo, p.PRECIO1 FROM V_MA_PRECIOS p");
    // The column names given here are the ones the error message uses, as "p.PRECIO1".
    query.columns = { QStringLiteral("p.IdArticulo"), QStringLiteral("p.PRECIO1") };

    auto source = data.open(query);

    ASSERT_TRUE(source->next());
    EXPECT_EQ(source->value(1).toCurrency().toString(), QStringLiteral("10.5"));
    ASSERT_TRUE(source->next());
    // The bad row is still reached and its other column reads normally; only the money value
    // throws.
    EXPECT_EQ(source->value(0).toString(), QStringLiteral("000002"));
    try {
        const Value v = source->value(1);
        ADD_FAILURE() << "read " << v.toString().toStdString();
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), RuntimeError::Overflow);
        // The row is counted from 1, so the second row is "fila 2".
        EXPECT_EQ(e.description(),
            QStringLiteral("Desbordamiento: el importe 1000000000000000 de p.PRECIO1 en la fila 2 "
                           "excede el rango de la moneda"));
    }
}

TEST(AdoReportDataSourceLock, a_database_locked_past_the_time_out_is_named)
{
    FakeAdoConnection cnn;
    // The Database path given here is the one the lock message names.
    ASSERT_TRUE(
        cnn.Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=(local);Database=/srv/rp/Tarifas.db")));
    // What the provider reports once its busy wait has run out.
    cnn.failNext(FakeAdoConnection::Command::Query,
        { AdoError(int(0x80040E31u),
            QStringLiteral("Se agotó el tiempo de espera: la base de datos "
                           "está ocupada. (database is locked)"),
            QStringLiteral("HYT00"), 1222) });
    // SQLite dialect; the query fails with the scripted provider error.
    AdoReportDataSource data(cnn, SqlDialect::SQLite);
    DataQuery query;
    query.sql = QStringLiteral("SELECT a.Codigo FROM ARTICULOS a");

    try {
        data.open(query);
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        // The provider's text is replaced by one that names the path and the 30 s wait.
        EXPECT_EQ(e.description(),
            QStringLiteral("La base de datos /srv/rp/Tarifas.db está bloqueada "
                           "por otro proceso: se esperó 30 s y no se liberó."));
    }
}
