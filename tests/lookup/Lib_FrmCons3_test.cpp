/*
 * Exercises the Lib_FrmCons3 lookup dialog against scripted fake connections. Each test sets the
 * dialog's public fields, then loads or shows it and drives it by keys, mouse or direct handler
 * calls. It then checks the statements run, the grid model, the returned values, and any width
 * file, message box or program launch produced. The fixture registers fake provider, data and
 * startup services before the dialog is built, and SetUp scripts the two statements most tests
 * use. Message boxes, input boxes and launches go to test-support fakes, whose answers a test sets
 * before the call that asks.
 */
#include "lookup/Lib_FrmCons3.h"

#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "data/DataObjects.h"
#include "lookup/ColumnWidthFile.h"
#include "lookup/MemoryConnection.h"
#include "platform/AdoProvider.h"
#include "platform/MessageDialog.h"
#include "platform/Twips.h"
#include "services/VariablesInicio.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

namespace {

using testsupport::FakeAdoConnection;

// The statement most tests load. SetUp scripts it to return articulos(): five columns and four
// rows.
const QString ArticulosSql = QStringLiteral(
    "SELECT IDARTICULO, DESCRIPCION, PUNTOPEDIDO, Stock, FechaAlta FROM VT_MA_ARTICULOS");
// Its third column comes back named **Cantidad**. The quantity tests edit that column through
// Insert, Delete and Shift+Insert.
const QString CantidadSql = QStringLiteral("SELECT IDARTICULO, DESCRIPCION, [**Cantidad**] FROM T");

// Two sized text fields (25 and 100) plus three fields: PUNTOPEDIDO with size 8, and Stock and
// FechaAlta with size 0. Together they exercise each column-width rule, and the numbers put the
// four rows in four different stock colours.
FakeAdoConnection::Result articulos()
{
    return { { { QStringLiteral("IDARTICULO"), adVarChar, 25 },
                 { QStringLiteral("DESCRIPCION"), adVarChar, 100 },
                 { QStringLiteral("PUNTOPEDIDO"), adDouble, 8 },
                 { QStringLiteral("Stock"), adDouble, 0 },
                 { QStringLiteral("FechaAlta"), adDBTimeStamp, 0 } },
        {
            { QStringLiteral("A1"), QStringLiteral("TORNILLO"), 0.0, 5.0, QDate(2024, 1, 5) },
            { QStringLiteral("B2"), QStringLiteral("Tuerca"), 10.0, 15.0, QDate(2023, 2, 1) },
            { QStringLiteral("C3"), QStringLiteral("Arandela"), 10.0, 5.0, QDate(2024, 3, 9) },
            { QStringLiteral("D4"), QStringLiteral("Clavo"), 10.0, 10.0, QDate(2022, 7, 7) },
        } };
}

// Quantities arrive as text with one or two decimals, so the tests can see the format the dialog
// writes back after an edit.
FakeAdoConnection::Result conCantidad()
{
    return { { { QStringLiteral("IDARTICULO"), adVarChar, 25 },
                 { QStringLiteral("DESCRIPCION"), adVarChar, 100 },
                 { QStringLiteral("**Cantidad**"), adVarChar, 12 } },
        {
            { QStringLiteral("A1"), QStringLiteral("TORNILLO"), QStringLiteral("2.0") },
            { QStringLiteral("B2"), QStringLiteral("Tuerca"), QStringLiteral("1.0") },
            { QStringLiteral("C3"), QStringLiteral("Arandela"), QStringLiteral("0.00") },
        } };
}

// A two-row result, used wherever only the row count matters: filtered statements and the
// new-record lookups.
FakeAdoConnection::Result filas()
{
    return { { { QStringLiteral("IDARTICULO"), adVarChar, 25 },
                 { QStringLiteral("DESCRIPCION"), adVarChar, 100 } },
        { { QStringLiteral("A1"), QStringLiteral("CASA BLANCA") },
            { QStringLiteral("B2"), QStringLiteral("Tuerca") } } };
}

class Lib_FrmCons3Test : public ::testing::Test
{
protected:
    // Width files are looked up under RP_TARIFOLIO_HOME, so pointing it at the temporary folder
    // keeps each test's files apart.
    void SetUp() override
    {
        testsupport::environment().setVariable(
            QStringLiteral("RP_TARIFOLIO_HOME"), m_folder.path());
        m_objects.gDB.gEsAdmin = true;
        cnn().scriptStatement(ArticulosSql, articulos());
        cnn().scriptStatement(CantidadSql, conCantidad());
    }
    void TearDown() override
    {
        testsupport::environment().setVariable(QStringLiteral("RP_TARIFOLIO_HOME"), QString());
    }

    // The cast holds only because the fake provider service hands out FakeAdoConnection objects.
    // It lets tests script results and read back every statement run.
    FakeAdoConnection& cnn() { return static_cast<FakeAdoConnection&>(m_objects.gDB.gCnn()); }
    // Runs Form_Load without showing the dialog. Tests that need geometry, focus or real key
    // events use show() instead.
    void load(const QString& sql = ArticulosSql)
    {
        dlg.Sql = sql;
        dlg.Form_Load();
    }
    // Static so that looping tests can show a dialog of their own. Activating the window lets
    // QTest key events reach the focused widget.
    static void show(Lib_FrmCons3& d, const QString& sql = ArticulosSql)
    {
        d.Sql = sql;
        d.show();
        QApplication::setActiveWindow(&d);
    }
    void show(const QString& sql = ArticulosSql) { show(dlg, sql); }
    static QTreeView* list(QDialog& d)
    {
        return d.findChild<QTreeView*>(QStringLiteral("ListView1"));
    }
    static QComboBox* box(QDialog& d, int i)
    {
        return d.findChild<QComboBox*>(QStringLiteral("CmbSearch_%1").arg(i));
    }
    QTreeView* list() { return list(dlg); }
    QComboBox* box(int i) { return box(dlg, i); }
    QPushButton* button(const char* name)
    {
        return dlg.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    // The width file inside the RP_TARIFOLIO_HOME folder, as opposed to ColumnWidthFile::ruta(),
    // where the dialog writes.
    QString widthsFile() const { return m_folder.filePath(QStringLiteral("CONSULTASLEN.qzk")); }
    // Width in twips of `chars` X characters in the dialog font. For example, xWidth(25) is what a
    // column with field size 25 should get.
    int xWidth(int chars) const
    {
        return Twips::fromPixels(dlg.fontMetrics().horizontalAdvance(QString(chars, u'X')));
    }
    const QList<testsupport::ShownBox>& boxes() const { return testsupport::messages().shown(); }
    // Loads `sql`, then types each text into its box and presses F5; returns the statements run.
    QStringList filtra(const QString& sql, const QList<std::pair<int, QString>>& tecleos)
    {
        // Scripted before loading so Form_Load finds rows. The returned list holds every statement
        // run on the connection so far, across calls, so callers look at its last entry.
        cnn().scriptStatement(sql, filas());
        load(sql);
        for (const auto& [indice, texto] : tecleos) {
            box(indice)->setEditText(texto);
            EXPECT_TRUE(dlg.CmbSearch_KeyDown(indice, 116, 0));
        }
        return cnn().statements();
    }

    QTemporaryDir m_folder;
    testsupport::FakeAdoProvider m_provider { lookuptest::memoryDatabase };
    ScopedService<AdoProvider> m_providerService { m_provider };
    DataObjects m_objects;
    ScopedService<DataObjects> m_objectsService { m_objects };
    VariablesInicio m_inicio;
    ScopedService<VariablesInicio> m_inicioService { m_inicio };
    // Declared after the services, so it is built once they are registered and destroyed before
    // they go away.
    Lib_FrmCons3 dlg;
};

} // namespace

TEST_F(Lib_FrmCons3Test, shows_the_statement_as_columns_rows_and_search_boxes)
{
    // Stock colouring is turned on, with one colour value per stock level.
    dlg.MuestraStock = QStringLiteral("SI");
    // Read with the low byte as red, the four levels give exactly the colours expected for rows 0
    // to 3, in that order.
    dlg.StkNivel1 = Value(qint32(0x0000FF));
    dlg.StkNivel2 = Value(qint32(0x008000));
    dlg.StkNivel3 = Value(qint32(0xFF0000));
    dlg.StkNivel4 = Value(qint32(0x808080));
    show();

    // Loading appends one blank to the statement, both in what runs and in Sql.
    EXPECT_EQ(cnn().statements(), QStringList { ArticulosSql + u' ' });
    EXPECT_EQ(dlg.Sql, ArticulosSql + u' ');
    // The table name is taken from the FROM clause.
    EXPECT_EQ(dlg.tablaConsulta(), QStringLiteral("VT_MA_ARTICULOS"));
    EXPECT_EQ(list()->model()->rowCount(), 4);
    // Each row in its stock level's colour.
    EXPECT_EQ(dlg.modelo().color(0), QColor(255, 0, 0));
    EXPECT_EQ(dlg.modelo().color(1), QColor(0, 128, 0));
    EXPECT_EQ(dlg.modelo().color(2), QColor(0, 0, 255));
    EXPECT_EQ(dlg.modelo().color(3), QColor(128, 128, 128));
    // Sized fields by their size (the description capped at 60), the others by caption or value.
    EXPECT_EQ(dlg.anchoColumna(0), xWidth(25));
    EXPECT_EQ(dlg.anchoColumna(1), xWidth(60));
    // Short fields are widened to their whole caption.
    EXPECT_GT(dlg.anchoColumna(2), xWidth(8));
    // Stock and FechaAlta have size 0, so their widths come from caption or values rather than
    // field size.
    EXPECT_GT(dlg.anchoColumna(3), xWidth(5));
    EXPECT_GT(dlg.anchoColumna(4), xWidth(10));
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(box(i), nullptr) << i;
        // The DataField property ties each box to the field of the column below it.
        EXPECT_EQ(box(i)->property("DataField").toString(), dlg.modelo().columna(i).campo);
        // Each box stands over its column, a little narrower.
        const QPoint columnLeft(list()->header()->sectionViewportPosition(i), 0);
        const int left = list()->viewport()->mapTo(&dlg, columnLeft).x();
        EXPECT_EQ(box(i)->mapTo(&dlg, QPoint(0, 0)).x(), left) << i;
        // 50 twips, converted to pixels, are taken off each column's width.
        EXPECT_EQ(box(i)->width(), list()->header()->sectionSize(i) - Twips::toPixels(50));
    }
}

TEST_F(Lib_FrmCons3Test, a_statement_that_gives_nothing_leaves_the_grid_empty)
{
    // A blank-only statement runs nothing, yet Valores and Cantidades end as empty lists rather
    // than unset.
    load(QStringLiteral("   "));

    EXPECT_TRUE(cnn().statements().isEmpty());
    EXPECT_EQ(dlg.modelo().columnCount(), 0);
    EXPECT_EQ(dlg.Valores, QStringList());
    EXPECT_EQ(dlg.Cantidades, QStringList());

    // A statement the database refuses is reported once, by the data layer.
    testsupport::messages().answer(Msg::Ignore);
    load(QStringLiteral("SELECT X FROM NO_EXISTE"));

    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes().at(0).title.contains(QStringLiteral("AbrirRecordset")));
    EXPECT_EQ(dlg.modelo().columnCount(), 0);
}

TEST_F(Lib_FrmCons3Test, typing_in_a_search_box_or_the_grid_moves_the_selection)
{
    dlg.FiltroInicial = QStringLiteral("c");
    show();
    EXPECT_EQ(box(0)->currentText(), QStringLiteral("c"));
    // Row 2 is C3, the first IDARTICULO starting with the filter "c" once case is ignored.
    EXPECT_EQ(dlg.filaSeleccionada(), 2);

    QTest::keyClicks(box(1), QStringLiteral("tu"));
    EXPECT_EQ(dlg.filaSeleccionada(), 1);
    // No match leaves the selection on the last row that matched.
    QTest::keyClicks(box(1), QStringLiteral("x"));
    EXPECT_EQ(dlg.filaSeleccionada(), 1);
    box(1)->setEditText(QString());
    // Emptying box 1 puts the selection on row 0, even though box 0 still holds "c".
    EXPECT_EQ(dlg.filaSeleccionada(), 0);
    box(0)->setEditText(QString());
    QTest::keyClicks(box(0), QStringLiteral("d"));
    // "d" matches only D4, at row 3.
    EXPECT_EQ(dlg.filaSeleccionada(), 3);

    // Letters typed in the grid go to the last search box.
    box(1)->setFocus();
    list()->setFocus();

    QTest::keyClick(list(), Qt::Key_T);

    EXPECT_EQ(dlg.indiceBusquedaActual(), 1);
    EXPECT_EQ(box(1)->currentText(), QStringLiteral("T"));
    EXPECT_EQ(dlg.filaSeleccionada(), 0);
    EXPECT_TRUE(box(1)->hasFocus());
    // The box being typed into gets a cyan edit background.
    EXPECT_EQ(box(1)->lineEdit()->palette().color(QPalette::Base), QColor(0, 255, 255));
    // Backspace in the grid takes the last letter back; the box left is plain again.
    list()->setFocus();
    EXPECT_EQ(box(1)->lineEdit()->palette().color(QPalette::Base), QColor(255, 255, 255));
    QTest::keyClick(list(), Qt::Key_Backspace);
    EXPECT_EQ(box(1)->currentText(), QString());
}

// Enter in the grid, Return in the search box that found the row and a double click each take
// the row and close the dialog; Escape and Cancel return nothing and forget the columns asked for.
TEST_F(Lib_FrmCons3Test, each_way_of_closing_returns_the_chosen_rows_value_or_nothing)
{
    // case | field returned (none: columns asked for) | how the row is taken | value returned
    const std::tuple<const char*, const char*, std::function<void(Lib_FrmCons3&)>, const char*>
        casos[] = {
            { "enter", " descripcion ",
                [](Lib_FrmCons3& d) { QTest::keyClick(list(d), Qt::Key_Return); }, "Tuerca" },
            { "return in a box", "DESCRIPCION",
                [](Lib_FrmCons3& d) {
                    box(d, 1)->setFocus();
                    // Typing "tu" reselects row 1 before Return, so the row comes from the box's
                    // own search.
                    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("tu"));
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                },
                "Tuerca" },
            { "double click", "IDARTICULO",
                [](Lib_FrmCons3& d) {
                    const QRect rect = list(d)->visualRect(d.modelo().index(2, 1));
                    // The single click selects row 2 (C3) over row 1, which was set before, so the
                    // double click returns C3.
                    QTest::mouseClick(list(d)->viewport(), Qt::LeftButton, {}, rect.center());
                    QTest::mouseDClick(list(d)->viewport(), Qt::LeftButton, {}, rect.center());
                },
                "C3" },
            { "escape", nullptr, [](Lib_FrmCons3& d) { QTest::keyClick(&d, Qt::Key_Escape); },
                nullptr },
            { "cancel", nullptr,
                [](Lib_FrmCons3& d) {
                    d.findChild<QPushButton*>(QStringLiteral("CmdCancelar"))->click();
                },
                nullptr },
        };
    for (const auto& [caso, campo, elige, devuelto] : casos) {
        SCOPED_TRACE(caso);
        // Each case builds its own dialog, so closing it leaves the fixture's dlg untouched.
        Lib_FrmCons3 d;
        if (campo)
            d.CampoDevuelto = QString::fromLatin1(campo);
        else
            d.CmpsDevueltos = QStringList { QStringLiteral("IDARTICULO") };
        show(d);
        // Row 1 is B2/Tuerca, the row Enter and Return are expected to return.
        d.seleccionarFila(1);

        elige(d);

        // A null `devuelto` builds a Value from a null string, which is what Escape and Cancel
        // must leave.
        EXPECT_EQ(d.ValorDevuelto, Value(QString::fromLatin1(devuelto)));
        EXPECT_EQ(d.result(), devuelto ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_FALSE(d.isVisible());
        if (!devuelto) {
            EXPECT_FALSE(d.Valores.has_value());
            EXPECT_FALSE(d.CmpsDevueltos.has_value());
            EXPECT_EQ(d.Cantidades, QStringList());
        }
    }
}

TEST_F(Lib_FrmCons3Test, single_choice_returns_further_columns_in_order)
{
    dlg.CampoDevuelto = QStringLiteral("IDARTICULO");
    load();
    // Nothing selected: nothing returned.
    dlg.CmdAceptar_Click();
    // With no row selected, accepting returns no value and an empty Valores.
    EXPECT_TRUE(dlg.ValorDevuelto.isEmpty());
    EXPECT_EQ(dlg.Valores, QStringList());

    // A blank CampoDevuelto lets CmpsDevueltos drive the result. "Descripcion" finds DESCRIPCION
    // despite its case.
    dlg.CampoDevuelto = QStringLiteral("  ");
    dlg.CmpsDevueltos = QStringList { QStringLiteral("IDARTICULO"), QStringLiteral("NoEsta"),
        QStringLiteral("Descripcion") };
    load();
    dlg.seleccionarFila(0);
    dlg.CmdAceptar_Click();

    // A caption of no column gives an empty entry; the value returned is the last cell read.
    EXPECT_EQ(
        dlg.Valores, (QStringList { QStringLiteral("A1"), QString(), QStringLiteral("TORNILLO") }));
    EXPECT_EQ(dlg.ValorDevuelto, Value(QStringLiteral("TORNILLO")));
}

TEST_F(Lib_FrmCons3Test, multiple_choice_returns_checked_rows_with_quantities_kept_in_the_grid)
{
    dlg.CheckBoxes = true;
    dlg.UsaCantidades = true;
    dlg.ValoresDefault = QStringLiteral("C3");
    dlg.CampoDevuelto = QStringLiteral("IDARTICULO");
    show(CantidadSql);
    // ValoresDefault "C3" pre-checks row 2, whose IDARTICULO matches.
    EXPECT_TRUE(dlg.modelo().checked(2));

    dlg.seleccionarFila(0);
    // Insert on row 0 adds one to 2.0. The sum is written back with a comma, "3,0".
    QTest::keyClick(list(), Qt::Key_Insert);
    EXPECT_EQ(dlg.modelo().texto(0, 2), QStringLiteral("3,0"));
    // "3,0" reads back as three, not as the three before its comma.
    QTest::keyClick(list(), Qt::Key_Insert);
    EXPECT_EQ(dlg.modelo().texto(0, 2), QStringLiteral("4,0"));
    dlg.seleccionarFila(1);
    // Delete on row 1 sets its quantity to "0.00" and unchecks it.
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(dlg.modelo().texto(1, 2), QStringLiteral("0.00"));
    EXPECT_FALSE(dlg.modelo().checked(1));
    testsupport::inputs().answer(QStringLiteral("5"));
    // Shift+Insert asks for the quantity, offering the current text as the default. The queued
    // answer "5" is written as "5,00".
    QTest::keyClick(list(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(testsupport::inputs().defaults().at(0), QStringLiteral("0.00"));
    EXPECT_EQ(dlg.modelo().texto(1, 2), QStringLiteral("5,00"));
    dlg.seleccionarFila(2);
    // Space unchecks row 2, the row ValoresDefault had checked.
    QTest::keyClick(list(), Qt::Key_Space);
    EXPECT_FALSE(dlg.modelo().checked(2));

    QTest::mouseClick(button("CmdAceptar"), Qt::LeftButton);

    // Only rows 0 and 1 end up checked, so their IDARTICULO values come back. Cantidades stays
    // empty and the quantities remain in the grid.
    EXPECT_EQ(dlg.Valores, (QStringList { QStringLiteral("A1"), QStringLiteral("B2") }));
    EXPECT_EQ(dlg.Cantidades, QStringList());
    EXPECT_TRUE(dlg.ValorDevuelto.isEmpty());
}

TEST_F(Lib_FrmCons3Test, multiple_choice_without_quantities_or_returned_field)
{
    dlg.CheckBoxes = true;
    // Check boxes without UsaCantidades and without a returned field.
    load(CantidadSql);
    dlg.seleccionarFila(0);

    // Insert and Delete change no quantity the lookup does not use.
    EXPECT_FALSE(dlg.ListView1_KeyDown(45, 0));
    EXPECT_FALSE(dlg.ListView1_KeyDown(46, 0));
    EXPECT_EQ(dlg.modelo().texto(0, 2), QStringLiteral("2.0"));
    EXPECT_FALSE(dlg.modelo().checked(0));
    // Row 1 checked alone. After CmdTodos inverts every check, rows 0 and 2 are the checked ones.
    dlg.modelo().setChecked(1, true);
    // "Marcar" turns every check round.
    button("CmdTodos")->click();

    dlg.CmdAceptar_Click();

    // The first column is the one returned.
    EXPECT_EQ(dlg.CampoDevuelto, QStringLiteral("IDARTICULO"));
    EXPECT_EQ(dlg.Valores, (QStringList { QStringLiteral("A1"), QStringLiteral("C3") }));
}

TEST_F(Lib_FrmCons3Test, header_clicks_toggle_the_order_and_date_columns_query_again)
{
    // OrdenarPorLwv makes header clicks sort the rows in the grid itself.
    dlg.OrdenarPorLwv = true;
    load();
    auto first = [&] { return dlg.modelo().texto(0, 1); };
    EXPECT_EQ(first(), QStringLiteral("TORNILLO"));

    dlg.ListView1_ColumnClick(1);
    // The first click on column 1 puts Tuerca first, which is descending order. The second click
    // puts Arandela first, which is ascending.
    EXPECT_EQ(first(), QStringLiteral("Tuerca"));
    dlg.ListView1_ColumnClick(1);
    EXPECT_EQ(first(), QStringLiteral("Arandela"));
    dlg.ListView1_ColumnClick(0);
    EXPECT_EQ(dlg.modelo().texto(0, 0), QStringLiteral("D4"));

    const QString dated = ArticulosSql + QStringLiteral("  order by FechaAlta ");
    cnn().scriptStatement(dated, articulos());
    // Column 4 is FechaAlta. Clicking it runs the statement again with an order by, turns
    // OrdenarPorLwv off and leaves the model unsorted.
    dlg.ListView1_ColumnClick(4);

    EXPECT_EQ(cnn().statements().constLast(), dated);
    EXPECT_FALSE(dlg.OrdenarPorLwv);
    EXPECT_FALSE(dlg.modelo().sorted());
}

// The order by is for one run: the statement stays as it was given.
TEST_F(Lib_FrmCons3Test, date_clicks_append_their_order_for_one_run)
{
    const QString ordered = ArticulosSql + QStringLiteral(" ORDER BY Descripcion");
    // statement | caption clicked | statement run
    const std::tuple<QString, const char*, QString> cases[] = {
        { ArticulosSql, "FechaAlta", ArticulosSql + QStringLiteral("  order by FechaAlta ") },
        // The end of a dispatch sorts newest first.
        { ArticulosSql, "FECHAHORAFINROMANEO",
            ArticulosSql + QStringLiteral("  order by FECHAHORAFINROMANEO desc  ") },
        // A statement with an order of its own runs as it is.
        { ordered, "FECHAHORAFINROMANEO", ordered + QStringLiteral("  ") },
    };
    for (const auto& [sql, caption, run] : cases) {
        SCOPED_TRACE(caption);
        Lib_FrmCons3 d;
        cnn().scriptStatement(sql, articulos());
        cnn().scriptStatement(run, articulos());
        d.Sql = sql;
        d.Form_Load();
        // Counted so the test can check that exactly one more statement runs.
        const qsizetype before = cnn().statements().size();

        d.OrdenarPorFecha(QString::fromLatin1(caption));

        EXPECT_EQ(cnn().statements().size(), before + 1);
        EXPECT_EQ(cnn().statements().constLast(), run);
        // Sql and sqlInicial keep the statement as loaded, with only the blank Form_Load appended,
        // so the order by is not carried into later runs.
        EXPECT_EQ(d.Sql, sql + u' ');
        EXPECT_EQ(d.sqlInicial(), sql + u' ');
        EXPECT_EQ(d.modelo().rowCount(), 4);
    }
}

TEST_F(Lib_FrmCons3Test, saved_widths_apply_to_the_stock_table_under_the_article_view)
{
    // Stk_Ma_Articulos is reported as VT_MA_ARTICULOS, so the widths saved under that name apply.
    // The fake returns the five-column result, so three saved widths can be checked.
    const QString sql = QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM Stk_Ma_Articulos");
    cnn().scriptStatement(sql, articulos());
    QFile file(widthsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One line per table: its quoted name, then quoted widths in twips, each followed by '|',
    // ending in CRLF.
    file.write("\"VT_MA_ARTICULOS\",\"1440|4500|1200|15|15|\"\r\n");
    file.close();

    load(sql);

    EXPECT_EQ(dlg.tablaConsulta(), QStringLiteral("VT_MA_ARTICULOS"));
    EXPECT_EQ(dlg.anchoColumna(0), 1440);
    EXPECT_EQ(dlg.anchoColumna(1), 4500);
    EXPECT_EQ(dlg.anchoColumna(2), 1200);
}

TEST_F(Lib_FrmCons3Test, widths_are_written_at_unload_only_when_asked)
{
    load();
    // 100 pixels; the width file stores twips.
    list()->header()->resizeSection(0, 100);
    dlg.Form_Unload();
    // GrabarCfg is off, so unloading writes no width file.
    EXPECT_FALSE(QFile::exists(ColumnWidthFile::ruta()));

    dlg.GrabarCfg = true;
    load();
    list()->header()->resizeSection(0, 100);
    dlg.Form_Unload();

    // Written where the program writes its files, never in the program folder.
    EXPECT_FALSE(QFile::exists(widthsFile()));
    QFile file(ColumnWidthFile::ruta());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray line = file.readAll();
    // The 100-pixel first column is stored as 1500 twips.
    EXPECT_TRUE(line.startsWith("\"VT_MA_ARTICULOS\",\"1500|")) << line.constData();
    EXPECT_TRUE(line.endsWith("|\"\r\n"));
    // One '|' after each of the five columns' widths.
    EXPECT_EQ(line.count('|'), 5);
}

TEST_F(Lib_FrmCons3Test, a_width_file_that_cannot_be_written_is_reported_and_unload_goes_on)
{
    // A data folder that cannot be made: a file stands where one of its folders should be.
    QFile estorbo(m_folder.filePath(QStringLiteral("estorbo")));
    ASSERT_TRUE(estorbo.open(QIODevice::WriteOnly));
    estorbo.close();
    testsupport::environment().setVariable(
        QStringLiteral("XDG_DATA_HOME"), m_folder.filePath(QStringLiteral("estorbo/datos")));
    // The second data object gets its own admin flag and scripted statement, so the load can run
    // there.
    m_objects.gUDBC.gEsAdmin = true;
    auto& second = static_cast<FakeAdoConnection&>(m_objects.gUDBC.gCnn());
    second.scriptStatement(ArticulosSql, articulos());
    dlg.GrabarCfg = true;
    // UsarUDBC sends the load's statement to gUDBC rather than the main connection.
    dlg.UsarUDBC = true;
    load();
    // Queued for the error box the unload will raise.
    testsupport::messages().answer(Msg::Ok);
    // The second data object ran the statement, not the main one.
    EXPECT_EQ(second.statements().size(), 1);
    EXPECT_TRUE(cnn().statements().isEmpty());

    dlg.Form_Unload();

    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes().at(0).title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(boxes().at(0).style, Msg::Critical);
    EXPECT_EQ(boxes().at(0).text,
        QStringLiteral(
            "No se puede escribir en la carpeta de datos %1: no existe y este usuario no "
            "puede crearla.")
            .arg(dataFolder()));
    // After the failed write, unload still clears UsarUDBC and empties the grid.
    EXPECT_FALSE(dlg.UsarUDBC);
    EXPECT_EQ(dlg.modelo().rowCount(), 0);
}

// Cancel moves to the right end when "Nueva" is hidden.
TEST_F(Lib_FrmCons3Test, the_scroll_bar_moves_the_search_boxes_with_the_columns)
{
    button("CmdNueva")->hide();
    show();
    QApplication::processEvents();
    const QWidget* frame = dlg.findChild<QWidget*>(QStringLiteral("Frame1"));
    // With CmdNueva hidden, Cancel's right edge lines up with the frame's contents.
    EXPECT_EQ(button("CmdCancelar")->geometry().right(), frame->contentsRect().right());
    // At 300 pixels the columns no longer fit, which gives HScroll1 a range.
    dlg.resize(300, dlg.height());
    QApplication::processEvents();
    auto* bar = dlg.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
    ASSERT_GT(bar->maximum(), 100);
    const int before = box(2)->x();

    // Moving HScroll1 scrolls the grid by the same amount and shifts the boxes left by it.
    bar->setValue(100);

    EXPECT_EQ(list()->horizontalScrollBar()->value(), 100);
    EXPECT_EQ(box(2)->x(), before - 100);
    // The link works both ways: scrolling the grid moves HScroll1 and the boxes.
    list()->horizontalScrollBar()->setValue(40);
    EXPECT_EQ(bar->value(), 40);
    EXPECT_EQ(box(2)->x(), before - 40);
}

TEST_F(Lib_FrmCons3Test, f5_narrows_the_statement_on_the_server)
{
    // The base statement ends in ORDER BY, so filters must be inserted before that tail.
    const QString base
        = QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS ORDER BY DESCRIPCION");
    // case | LIKE searches | statement | texts typed | the statement the load ran: the filtered
    // one plus the blank each load appends
    const std::tuple<const char*, bool, QString, QList<std::pair<int, QString>>, QString> casos[]
        = {
              { "words", true, base, { { 1, QStringLiteral("casa blanca") } },
                  QStringLiteral(
                      "SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS  where DESCRIPCION "
                      "like '%casa%blanca%' ORDER BY DESCRIPCION  ") },
              { "prefix", false, base, { { 1, QStringLiteral("cas*bl") } },
                  QStringLiteral(
                      "SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS  where DESCRIPCION "
                      "like 'cas%bl%' ORDER BY DESCRIPCION  ") },
              // An empty box keeps every row whose field is not Null.
              { "empty", false, base, { { 0, QString() } },
                  QStringLiteral(
                      "SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS  where IDARTICULO "
                      "like '%' ORDER BY DESCRIPCION  ") },
              // Filters pile up before the ORDER BY tail.
              { "two", false, base, { { 0, QStringLiteral("a") }, { 1, QStringLiteral("b") } },
                  QStringLiteral(
                      "SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS  where IDARTICULO "
                      "like 'a%'  and DESCRIPCION like 'b%' ORDER BY DESCRIPCION  ") },
              { "qualified", false,
                  QStringLiteral(
                      "SELECT v_ma_articulos.IDARTICULO, v_ma_articulos.DESCRIPCION FROM "
                      "v_ma_articulos"),
                  { { 0, QStringLiteral("12*34") } },
                  QStringLiteral(
                      "SELECT v_ma_articulos.IDARTICULO, v_ma_articulos.DESCRIPCION FROM "
                      "v_ma_articulos  where v_ma_articulos.IDARTICULO like '12%34%'  ") },
              // A typed apostrophe is doubled: the box can only search.
              { "quote", true, base, { { 1, QStringLiteral("d'angelo") } },
                  QStringLiteral(
                      "SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS  where DESCRIPCION "
                      "like '%d''angelo%' ORDER BY DESCRIPCION  ") },
          };
    for (const auto& [nombre, like, sql, tecleos, ultima] : casos) {
        // Each case's final statement is scripted so it returns the two filas() rows.
        cnn().scriptStatement(ultima, filas());
        // Intermediate statements of the two-filter case.
        cnn().scriptStatement(
            QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS  where "
                           "IDARTICULO like 'a%' ORDER BY DESCRIPCION"),
            filas());
        // With LIKE searches, words are wrapped and joined by '%' ("%casa%blanca%"). Without them,
        // the text is a prefix, with '*' turned into '%' and a trailing '%' added.
        dlg.CfgUsaConsultaLIKE = like;
        SCOPED_TRACE(nombre);

        // The same dlg is reused across cases. filtra sets each case's statement and loads it
        // again.
        const QStringList corridas = filtra(sql, tecleos);

        ASSERT_FALSE(corridas.isEmpty());
        EXPECT_EQ(corridas.last(), ultima);
        EXPECT_EQ(dlg.Sql, ultima);
        EXPECT_EQ(dlg.modelo().rowCount(), 2);
        // The box whose F5 ran last is emptied after the filter is applied.
        EXPECT_EQ(box(tecleos.last().first)->currentText(), QString());
        // "Nueva" runs the dialog's first statement again.
        dlg.Sql.clear();
        dlg.CmdNueva_Click();
        EXPECT_EQ(cnn().statements().last(), base + u' ' + u' ');
        EXPECT_EQ(dlg.sqlInicial(), base + u' ');
    }
}

TEST_F(Lib_FrmCons3Test, new_record_starts_the_tables_maintenance_program)
{
    // table | maintenance program | its additional parameter
    const std::tuple<const char*, const char*, const char*> casos[] = {
        { "VT_CLIENTES", "V_MA_CLIENTES", "1" },
        { "vt_proveedores", "V_MA_CLIENTES", "0" },
        { "V_TA_RUBROS", "V_TA_TABLAS", "V_TA_RUBROS" },
        { "V_TA_TECNICOS", "V_TA_Tecnicos", "" },
        { "v_ta_vendedores", "V_TA_VENDEDORES", "" },
        { "VT_MA_ARTICULOS", "V_MA_ARTICULOS", "" },
        { "MA_CONTACTOS", "V_TA_TABLAS", "MA_CONTACTOS" },
    };
    for (const auto& [tabla, programa, parametro] : casos) {
        // A fresh dialog per table keeps each launch's command line separate.
        Lib_FrmCons3 lookup;
        const QString sql
            = QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM ") + QLatin1String(tabla);
        cnn().scriptStatement(sql, filas());
        lookup.Sql = sql;
        lookup.Form_Load();
        // Counted so exactly one launch per click can be checked.
        const qsizetype antes = testsupport::launcher().started().size();

        lookup.findChild<QPushButton*>(QStringLiteral("CmdNuevo"))->click();

        ASSERT_EQ(testsupport::launcher().started().size(), antes + 1) << tabla;
        const QString linea = testsupport::launcher().started().last();
        // The command line names the table's maintenance program after a '/', and its extra
        // parameter in @ParametroAdicional=…; with a ';' after it.
        EXPECT_TRUE(linea.contains(QStringLiteral("/") + QLatin1String(programa)))
            << linea.toStdString();
        EXPECT_TRUE(linea.contains(
            QStringLiteral("@ParametroAdicional=") + QLatin1String(parametro) + u';'))
            << linea.toStdString();
        // The grid still holds its two rows after the launch.
        EXPECT_EQ(lookup.modelo().rowCount(), 2) << tabla;
    }

    // A maintenance program that is not here is said.
    testsupport::launcher().setSucceeds(false);
    testsupport::messages().answer(Msg::Ok);
    Lib_FrmCons3 lookup;
    lookup.Sql = QStringLiteral("SELECT IDARTICULO, DESCRIPCION FROM VT_CLIENTES");
    lookup.Form_Load();
    // Called directly: the dialog was only loaded, so no click is needed.
    lookup.CmdNuevo_Click();
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_TRUE(testsupport::messages().shown().at(0).text.startsWith(
        QStringLiteral("Opcion no Implementada!")));
}
