/*
 * Exercises LookupGridModel against a FakeAdoConnection that answers scripted statements with
 * canned results. Each test scripts a statement, opens an AdoRecordset on it, then has the model
 * build its columns with Encolumnar and its rows with Leer, both steered by the options set in a
 * Carga. The fixture's load helper keeps that order: setCheckBoxes, then Encolumnar, then Leer.
 * column() reads cell texts back through texto in the model's current row order. The tests then
 * check trimmed texts, widths, captions, stock colours, default checks, prefix search, sorting,
 * and reading in steps up to the lecturaTerminada signal.
 */
#include "lookup/LookupGridModel.h"

#include <gtest/gtest.h>

#include "lookup/MemoryConnection.h"
#include "platform/AdoRecordset.h"

namespace {

using testsupport::FakeAdoConnection;

// The table VT_MA_ARTICULOS makes this an article query for the model's table-dependent rules; the
// same text is both scripted and opened.
const QString ArticulosSql
    = QStringLiteral("SELECT IDARTICULO, DESCRIPCION, PUNTOPEDIDO, Stock FROM VT_MA_ARTICULOS ");

// Each row covers an edge case: "A1 " and " TORNILLO" test trimming, mixed case tests sorting, "1"
// is a substring of "A1,B2", and D4's null reorder point gives no stock level. By nivelStock's
// rules rows 0 to 3 fall at levels 1, 2, 3 and 4.
FakeAdoConnection::Result articulos()
{
    // Each column is name, ADO type and defined size; Stock's size 0 means no size, so its width
    // comes from its caption or values.
    return { { { QStringLiteral("IDARTICULO"), adVarChar, 25 },
                 { QStringLiteral("DESCRIPCION"), adVarChar, 100 },
                 { QStringLiteral("PUNTOPEDIDO"), adDouble, 8 },
                 { QStringLiteral("Stock"), adDouble, 0 } },
        {
            { QStringLiteral("A1 "), QStringLiteral(" TORNILLO"), 0.0, 5.0 },
            { QStringLiteral("B2"), QStringLiteral("tuerca"), 10.0, 15.0 },
            { QStringLiteral("C3"), QStringLiteral("Arandela"), 10.0, 5.0 },
            { QStringLiteral("1"), QStringLiteral("clavo"), 10.0, 10.0 },
            { QStringLiteral("D4"), QStringLiteral("Bulon"), Value::null(), 3.0 },
        } };
}

// Every test gets a fresh fake database, model and Carga, and sets Carga fields before calling
// load, which reads them.
class LookupGridModelTest : public ::testing::Test
{
protected:
    LookupGridModelTest() { lookuptest::memoryDatabase(db); }

    // ASSERT_TRUE in a void helper returns only from load, so a failed open leaves the model empty
    // and the test's later expectations fail too.
    void load(const QString& sql, const FakeAdoConnection::Result& result)
    {
        db.scriptStatement(sql, result);
        AdoRecordset rs;
        ASSERT_TRUE(rs.Open(sql, &db));
        // The model reads the table name from carga.sql, which decides article-only rules such as
        // price captions and stock colours.
        carga.sql = sql;
        model.setCheckBoxes(carga.checkBoxes);
        model.Encolumnar(rs, carga);
        model.Leer(rs, carga);
    }
    // Texts come in the model's present row order, so after setSorting they show the sorted order.
    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts.append(model.texto(r, c));
        return texts;
    }

    FakeAdoConnection db;
    LookupGridModel model;
    LookupGridModel::Carga carga;
};

} // namespace

// A closed recordset fails with no columns.
TEST_F(LookupGridModelTest, cells_are_trimmed_texts_in_query_order_under_sized_columns)
{
    AdoRecordset cerrado;
    EXPECT_THROW(model.Encolumnar(cerrado, carga), RuntimeError);
    EXPECT_EQ(model.columnCount(), 0);

    load(ArticulosSql, articulos());

    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 4);
    // Rows keep query order and "A1 " comes back trimmed.
    EXPECT_EQ(column(0), (QStringList { "A1", "B2", "C3", "1", "D4" }));
    EXPECT_EQ(model.texto(0, 1), QStringLiteral("TORNILLO"));
    // A double 10.0 is shown as "10"; the null reorder point of row 4 as an empty string.
    EXPECT_EQ(model.texto(1, 2), QStringLiteral("10"));
    EXPECT_EQ(model.texto(4, 2), QString());
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Stock"));
    // A section past the last column and any vertical header give an invalid QVariant.
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // The size 25 is used as is, DESCRIPCION's 100 is capped at 60 (no "@10" widening here), and
    // the double's 8 stays 8.
    EXPECT_EQ(model.anchoCaracteres(0), 25);
    EXPECT_EQ(model.anchoCaracteres(1), 60);
    EXPECT_EQ(model.anchoCaracteres(2), 8);
    // No size from the database: the caption "Stock" is longer than any value.
    EXPECT_EQ(model.anchoCaracteres(3), 5);
    // IndiceColumna counts from 1, ignores case and surrounding spaces, and gives 0 when no column
    // matches.
    EXPECT_EQ(model.IndiceColumna(QStringLiteral(" idarticulo ")), 1);
    EXPECT_EQ(model.IndiceColumna(QStringLiteral("STOCK")), 4);
    EXPECT_EQ(model.IndiceColumna(QStringLiteral("Precio")), 0);
}

TEST_F(LookupGridModelTest, widening_at10_applies_outside_article_tables)
{
    const QString sql = QStringLiteral("SELECT Descripcion, Importe FROM V_TA_DEPOSITO ");
    // "@10" widens columns; V_TA_DEPOSITO is not an article table, and the widening still applies.
    carga.valoresDefault = QStringLiteral("@10");

    load(sql,
        { { { QStringLiteral("Descripcion"), adVarChar, 255 },
              { QStringLiteral("Importe"), adCurrency, 8 } },
            {} });

    // The varchar of 255 is capped at 70 instead of 60 and the currency column gets 22 instead of
    // 12, as in the rules table.
    EXPECT_EQ(model.anchoCaracteres(0), 70);
    EXPECT_EQ(model.anchoCaracteres(1), 22);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(LookupGridModelTest, price_captions_come_from_configuration_in_article_tables)
{
    QStringList keys;
    // Records each key the model asks for and answers every key with the same caption.
    carga.cfg = [&](const QString& key) {
        keys.append(key);
        return QStringLiteral("Mayorista");
    };
    const FakeAdoConnection::Result result { { { QStringLiteral("IDARTICULO"), adVarChar, 25 },
                                                 { QStringLiteral("PRECIO3"), adCurrency, 8 } },
        {} };

    load(QStringLiteral("SELECT IDARTICULO, PRECIO3 FROM V_MA_ARTICULOS "), result);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Mayorista"));
    // Only PRECIO3 asks for a caption; IDARTICULO has no class key.
    EXPECT_EQ(keys, QStringList { QStringLiteral("NOM_PCLASE3") });

    // V_LISTAS is not an article table, so the caption stays the field's name.
    load(QStringLiteral("SELECT IDARTICULO, PRECIO3 FROM V_LISTAS "), result);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("PRECIO3"));
}

TEST_F(LookupGridModelTest, stock_colours_only_when_shown_in_article_lookups)
{
    // Index i holds the colour for level i+1: row 1 is at level 2, so it takes "65280", which
    // colorDeNivel reads as green.
    carga.stkNivel[0] = Value(qint32(0x0000FF));
    carga.stkNivel[1] = Value(QStringLiteral("65280"));
    carga.stkNivel[2] = Value(qint32(0xFF0000));
    carga.stkNivel[3] = Value(qint32(0x808080));

    // "si" turns stock colours on; "NO" below turns them off.
    carga.muestraStock = QStringLiteral("si");
    load(ArticulosSql, articulos());
    // A level's colour may be given as text.
    EXPECT_EQ(model.color(1), QColor(0, 255, 0));
    // An empty reorder point gives no colour, and no message.
    EXPECT_EQ(model.color(4), std::nullopt);
    // The stock column's ForegroundRole carries the same colour as color(row).
    EXPECT_EQ(model.data(model.index(1, 3), Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));

    carga.muestraStock = QStringLiteral("NO");
    load(ArticulosSql, articulos());
    // Row 0, at level 1 and coloured red while shown, now has no colour.
    EXPECT_EQ(model.color(0), std::nullopt);
}

TEST_F(LookupGridModelTest, default_values_check_rows_by_substring)
{
    carga.checkBoxes = true;
    // The lower-case name still finds the IDARTICULO column.
    carga.campoDevuelto = QStringLiteral("idarticulo");
    carga.valoresDefault = QStringLiteral("A1,B2");

    load(ArticulosSql, articulos());

    // "1" occurs in "A1,B2", so that row starts checked too.
    EXPECT_TRUE(model.checked(0));
    EXPECT_TRUE(model.checked(1));
    // Neither "C3" nor "Bulon"'s "D4" occurs in "A1,B2".
    EXPECT_FALSE(model.checked(2));
    EXPECT_TRUE(model.checked(3));
    EXPECT_FALSE(model.checked(4));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
    // Rows are user-checkable only because checkBoxes was set before loading.
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
}

TEST_F(LookupGridModelTest, search_finds_the_first_row_starting_with_the_text)
{
    load(ArticulosSql, articulos());

    // column searched | text | row found (1 on), 0: none
    const std::tuple<int, const char*, int> cases[] = {
        { 0, "b", 2 },
        { 0, " c3 ", 3 },
        { 1, "TU", 2 },
        { 1, "ar", 3 },
        { 1, "arx", 0 },
        { 1, "", 1 }, // a blank text matches the first row
        { -3, "d", 5 }, // below 1 searches the first column
        { 9, "a", 0 },
    };
    // Busqueda gives a row counted from 1, or 0 for none, matching the trimmed text as a
    // case-insensitive prefix. Keys 0 and -3 both search IDARTICULO, 1 searches DESCRIPCION, and 9
    // is past the last column and finds nothing.
    for (const auto& [clave, text, row] : cases)
        EXPECT_EQ(model.Busqueda(clave, QString::fromLatin1(text)), row) << text;
}

TEST_F(LookupGridModelTest, header_sorting_orders_text_ignoring_case_and_numbers_by_value)
{
    load(ArticulosSql, articulos());

    // Column 1 is DESCRIPCION; case is ignored, so "clavo" falls between "Bulon" and "TORNILLO".
    model.setSorting(true, 1, Qt::AscendingOrder);
    EXPECT_EQ(column(1), (QStringList { "Arandela", "Bulon", "clavo", "TORNILLO", "tuerca" }));
    // Search follows the sorted order: "t" first matches TORNILLO, now row 4.
    EXPECT_EQ(model.Busqueda(1, QStringLiteral("t")), 4);

    model.setSorting(true, 3, Qt::DescendingOrder);
    // Stock is compared as numbers, so "15" leads and the two 5s tie.
    EXPECT_EQ(column(3), (QStringList { "15", "10", "5", "5", "3" }));

    // Switching sorting off leaves the rows where they stand.
    model.setSorting(false, 0, Qt::AscendingOrder);
    EXPECT_EQ(column(3), (QStringList { "15", "10", "5", "5", "3" }));
}

TEST_F(LookupGridModelTest, rows_left_unread_come_when_asked_for_and_the_end_is_told)
{
    db.scriptStatement(ArticulosSql, articulos());
    AdoRecordset rs;
    ASSERT_TRUE(rs.Open(ArticulosSql, &db));
    carga.sql = ArticulosSql;
    carga.checkBoxes = true;
    carga.campoDevuelto = QStringLiteral("IDARTICULO");
    // The default checks also reach rows read later: C3 is checked once leerMas reads it.
    carga.valoresDefault = QStringLiteral("C3,D4");
    model.setCheckBoxes(true);
    model.Encolumnar(rs, carga);
    int terminadas = 0;
    // Counts lecturaTerminada emissions to show the end is signalled once.
    QObject::connect(&model, &LookupGridModel::lecturaTerminada, [&terminadas] { ++terminadas; });

    // Only the first two rows are read; canFetchMore stays true while rows remain.
    model.Leer(rs, carga, 2);

    EXPECT_EQ(column(0), (QStringList { "A1", "B2" }));
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    // A search looks at the rows read; the dialog reads on when it finds nothing.
    EXPECT_EQ(model.Busqueda(1, QStringLiteral("bu")), 0);
    model.leerMas(1);
    EXPECT_EQ(column(0), (QStringList { "A1", "B2", "C3" }));
    EXPECT_TRUE(model.checked(2));
    // The view asks for more as it scrolls.
    model.fetchMore(QModelIndex());
    // fetchMore reads the two remaining rows.
    EXPECT_EQ(column(0), (QStringList { "A1", "B2", "C3", "1", "D4" }));
    // A multiple choice that starts with nothing checked: the rows still to come too.
    model.desmarcarTodo();
    // The list sorts every row of the query.
    model.setSorting(true, 1, Qt::AscendingOrder);
    EXPECT_EQ(column(1), (QStringList { "Arandela", "Bulon", "clavo", "TORNILLO", "tuerca" }));
    // After sorting, C3 (Arandela) and D4 (Bulon), both checked by default, sit at rows 0 and 1
    // and are now unchecked.
    EXPECT_FALSE(model.checked(0));
    EXPECT_FALSE(model.checked(1));
    // With every row read nothing remains, and the end signal came exactly once.
    EXPECT_FALSE(model.quedanFilas());
    EXPECT_EQ(terminadas, 1);
}
