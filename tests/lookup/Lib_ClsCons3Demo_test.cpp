/*
 * Tests the lookup object Lib_ClsCons3 and its grid and tree dialogs, Lib_FrmCons3 and
 * Lib_FrmCons3Tree, on a demo database file. The fixture writes the default mask file into the
 * test folder and points a new lookup object at it. A scripted FormularioModal, put in place as a
 * service, answers each modal show with the next step queued by alMostrar, so a test queues its
 * steps before the call that shows the dialog. Message boxes are answered in advance and recorded
 * through testsupport::messages(). Other tests drive the dialogs directly through Form_Load and
 * their click and key handlers. They check the statements built, the values returned, rows written
 * to the database, and what the lookup object resets after each call.
 */
#include "lookup/Lib_ClsCons3.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include "data/DataObjects.h"
#include "formhelpers/FormularioModalGuionado.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/AdoRecordset.h"
#include "platform/MessageDialog.h"
#include "platform/Utilidades.h"
#include "services/Configuracion.h"
#include "services/Globales.h"
#include "services/MascarasConsulta.h"
#include "support/DemoDatabaseTest.h"
#include "support/FakeDialogs.h"
#include "support/TestEnvironment.h"

namespace {

// The lookup object on a demo database file, with the dialogs worked by scripted modal steps.
class Lib_ClsCons3Demo : public testsupport::DemoDatabaseTest
{
protected:
    Lib_ClsCons3Demo()
        : DemoDatabaseTest(300)
    {
    }

    void SetUp() override
    {
        // The base SetUp runs first; the folder and database objects used below come from it.
        DemoDatabaseTest::SetUp();
        abrePrincipal();
        // The user name is what the F12 shortage row records, read back as "demo".
        m_objects.gDB.gUsuario = QStringLiteral("demo");
        m_mascaras = m_dir.filePath(QStringLiteral("consultas.qzk"));
        // The default masks give the article lookup its mask statement; one test overwrites this
        // file with a mask of its own.
        MascarasConsulta::GeneraMascarasConsultaDefault(m_mascaras);
        // A new lookup object for each test, so the flags a test sets never reach the next one.
        m_consultas = std::make_unique<Lib_ClsCons3>();
        m_consultas->gUsarMascarasConsultas = true;
        m_consultas->gRutaMascaraConsultas = m_mascaras;
    }

    // The next modal show runs `paso` on the dialog of type D.
    template <typename D> void alMostrar(std::function<void(D&)> paso)
    {
        // Steps are taken in order, one per modal show. A dialog of another type fails the
        // assertion, which returns only from this lambda and leaves the dialog unanswered.
        m_modal.pasos.push_back([paso](QDialog& form) {
            auto* dlg = qobject_cast<D*>(&form);
            ASSERT_NE(dlg, nullptr);
            paso(*dlg);
        });
    }

    // The families tree as the lookup asks for it, loaded.
    static void cargaFamilias(Lib_FrmCons3Tree& dlg, bool checks, const QString& campo)
    {
        // The families view name alone, as the lookup passes it; Form_Load builds the tree from
        // it.
        dlg.Sql = QStringLiteral("v_ta_familias");
        dlg.CheckBoxes = checks;
        dlg.CampoDevuelto = campo;
        dlg.Form_Load();
    }

    // Runs `sql` straight on the database and returns each row's cells joined by "|". If the
    // recordset does not open, the loop never runs and the result is empty.
    QStringList consulta(const QString& sql)
    {
        QStringList filas;
        AdoRecordset rs;
        m_objects.gDB.AbrirRecordset(QString(sql), rs);
        while (rs.State() == adStateOpen && !rs.Eof()) {
            QStringList celdas;
            for (int i = 0; i < rs.FieldCount(); ++i)
                celdas.append(rs.Fields(i).Value().toString());
            filas.append(celdas.join(u'|'));
            rs.MoveNext();
        }
        return filas;
    }

    FormularioModalGuionado m_modal;
    // Puts `m_modal` in place as the modal service for the fixture's life. Declared after it, it
    // is destroyed first, so the service never outlives the object it points at.
    ScopedService<FormularioModal> m_modalService { m_modal };
    QString m_mascaras;
    std::unique_ptr<Lib_ClsCons3> m_consultas;
};

} // namespace

TEST_F(Lib_ClsCons3Demo, article_mask_lookup_returns_the_chosen_code)
{
    Lib_ClsCons3& c = *m_consultas;
    c.CampoDevuelto = QStringLiteral("IDARTICULO");
    QString campo;
    QString sql;
    QString elegido;
    // The mask statement lists DESCRIPCION then IDARTICULO, so column 1 of row 3 is the article
    // code the lookup should return.
    alMostrar<Lib_FrmCons3>([&](Lib_FrmCons3& dlg) {
        sql = dlg.Sql;
        EXPECT_FALSE(dlg.OrdenarPorLwv);
        EXPECT_TRUE(dlg.CfgUsaConsultaLIKE);
        ASSERT_GT(dlg.modelo().rowCount(), 10);
        dlg.seleccionarFila(3);
        elegido = dlg.modelo().texto(3, 1);
        dlg.CmdAceptar_Click();
    });

    c.ConsultaSearch(QStringLiteral("v_ma_articulos"), nullptr, QString(), &campo);

    // The statement the dialog received is the mask statement of ArmadoConsulta, with one blank
    // more at its end.
    EXPECT_EQ(sql,
        QStringLiteral("SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  "
                       "with(nolock)  WHERE SUSPENDIDO = 0 ORDER BY DESCRIPCION "));
    // The search column comes back as the mask's first column, not the returned field set before
    // the call.
    EXPECT_EQ(campo, QStringLiteral("DESCRIPCION"));
    EXPECT_EQ(c.ValorDevuelto, Value(elegido));
    EXPECT_FALSE(elegido.isEmpty());
    // The returned field is cleared after the lookup, so each call must set it again.
    EXPECT_EQ(c.CampoDevuelto, QString());
    EXPECT_EQ(m_modal.mostrados, 1);
}

// A cancelled lookup leaves no collections and an empty value.
TEST_F(Lib_ClsCons3Demo, row_limit_where_and_probe_shape_the_statement)
{
    // TopConsArt of "250" sets the row limit, seen as TOP 250 in the statement.
    Configuracion::GrabaDfg(QStringLiteral("TopConsArt"), Value(QStringLiteral("250")));
    Lib_ClsCons3& c = *m_consultas;
    // With masks off, the lookup builds its statement from the table's defaults and the probe.
    c.gUsarMascarasConsultas = false;
    c.Checks = true;
    // Passed in as one column; after the cancelled lookup it is left empty.
    std::optional<QStringList> columnas = QStringList { QStringLiteral("DESCRIPCION") };
    QString sql;
    alMostrar<Lib_FrmCons3>([&](Lib_FrmCons3& dlg) {
        sql = dlg.Sql;
        EXPECT_GT(dlg.modelo().rowCount(), 0);
        dlg.CmdCancelar_Click();
    });
    QString campo = QStringLiteral("idrubro"); // the probe chooses its own
    // Normalised in place to " (Descripcion <> '') " and written after WHERE.
    QString where = QStringLiteral("Descripcion <> ''");

    c.ConsultaSearch(QStringLiteral("V_TA_RUBROS"), &columnas, QString(), &campo, &where);

    EXPECT_EQ(sql,
        QStringLiteral("SELECT TOP 250 Descripcion,idrubro FROM V_TA_RUBROS WHERE   "
                       "(Descripcion <> '')  ORDER BY Descripcion "));
    EXPECT_EQ(campo, QStringLiteral("Descripcion"));
    EXPECT_EQ(where, QStringLiteral(" (Descripcion <> '') "));
    // After Cancel the value is an empty string, no values are returned, the columns are cleared
    // and Checks is reset.
    EXPECT_EQ(c.ValorDevuelto, Value(QString()));
    EXPECT_FALSE(c.Valores.has_value());
    EXPECT_FALSE(columnas.has_value());
    EXPECT_FALSE(c.Checks);
}

TEST_F(Lib_ClsCons3Demo, multiple_choice_starts_unchecked_and_returns_the_checked_values)
{
    Lib_ClsCons3& c = *m_consultas;
    c.Checks = true;
    c.CampoDevuelto = QStringLiteral("IdDeposito");
    QStringList esperados;
    alMostrar<Lib_FrmCons3>([&](Lib_FrmCons3& dlg) {
        LookupGridModel& m = dlg.modelo();
        ASSERT_GE(m.rowCount(), 2);
        // Multiple choice starts with every row unchecked, even with every deposit's id passed as
        // the comma-separated last argument below.
        for (int fila = 0; fila < m.rowCount(); ++fila)
            EXPECT_FALSE(m.checked(fila)) << fila;
        // IndiceColumna counts from one, the model's columns from zero.
        const int id = m.IndiceColumna(QStringLiteral("IdDeposito")) - 1;
        m.setChecked(0, true);
        m.setChecked(1, true);
        esperados = { m.texto(0, id), m.texto(1, id) };
        dlg.CmdAceptar_Click();
    });
    const QStringList todos = consulta(QStringLiteral("SELECT IdDeposito FROM V_TA_DEPOSITO"));

    c.ConsultaSearch(QStringLiteral("V_TA_DEPOSITO"), nullptr, QString(), nullptr, nullptr,
        QString(), false, todos.join(u','));

    // The returned values are the checked rows' IdDeposito texts, in row order.
    ASSERT_TRUE(c.Valores.has_value());
    EXPECT_EQ(*c.Valores, esperados);
    EXPECT_FALSE(c.Checks);
    EXPECT_EQ(c.CampoDevuelto, QString());
}

TEST_F(Lib_ClsCons3Demo, a_mask_with_one_column_asks_to_be_configured)
{
    QFile archivo(m_mascaras);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    // A mask for V_TA_RUBROS with a single column and no search column. Per ArmadoConsulta's rules
    // it yields no statement, so the lookup shows a notice instead of a dialog.
    archivo.write(MascarasConsulta::Codifica({ QStringLiteral("R"), QStringLiteral("V_TA_RUBROS"),
        QStringLiteral("|Descripcion|"), QString() }));
    archivo.close();
    m_consultas->CampoDevuelto = QStringLiteral("idrubro");
    m_consultas->Checks = true;
    // Answers the notice in advance; without an answer queued the box could not be closed.
    testsupport::messages().answer(Msg::Ok);

    m_consultas->ConsultaSearch(QStringLiteral("V_TA_RUBROS"));

    EXPECT_EQ(testsupport::messages().shown(),
        (QList<testsupport::ShownBox> { { QStringLiteral("Aviso al operador"),
            QStringLiteral("Debe configurar la consulta para esta tabla"), Msg::Information } }));
    // No dialog was shown.
    EXPECT_EQ(m_modal.mostrados, 0);
    // On this path the returned field and Checks are left as the caller set them, unlike after a
    // shown lookup.
    EXPECT_EQ(m_consultas->CampoDevuelto, QStringLiteral("idrubro"));
    EXPECT_TRUE(m_consultas->Checks);
}

TEST_F(Lib_ClsCons3Demo, families_tree_hangs_each_family_under_the_code_it_extends)
{
    Lib_ClsCons3& c = *m_consultas;
    c.CampoDevuelto = QStringLiteral("IDFAMILIA");
    const QStringList familias
        = consulta(QStringLiteral("SELECT IdFamilia FROM V_TA_FAMILIAS ORDER BY IdFamilia"));
    QString elegida;
    alMostrar<Lib_FrmCons3Tree>([&](Lib_FrmCons3Tree& dlg) {
        LookupTreeModel& m = dlg.modelo();
        // One node per family plus the root "Consulta..." at node 0.
        ASSERT_EQ(m.count(), familias.size() + 1);
        EXPECT_EQ(m.text(0), QStringLiteral("Consulta..."));
        EXPECT_TRUE(dlg.expandido(0));
        for (int node = 1; node < m.count(); ++node) {
            // Node keys are "A" followed by the family code; the root's key is "A" alone.
            const QString codigo = m.key(node).mid(1);
            // Demo family codes grow three letters per level.
            const QString padre
                = codigo.size() > 3 ? u'A' + codigo.left(codigo.size() - 3) : QStringLiteral("A");
            EXPECT_EQ(m.key(m.padre(node)), padre) << codigo.toStdString();
            // Only the root starts expanded among nodes that have children.
            EXPECT_FALSE(dlg.expandido(node) && node > 0 && !m.hijos(node).empty());
        }
        const int nodo = m.buscar(QStringLiteral("AHERMAN"));
        ASSERT_GT(nodo, 0);
        EXPECT_EQ(m.text(nodo), QStringLiteral("HERMAN - Herramientas manuales"));
        dlg.seleccionarNodo(nodo);
        elegida = m.key(nodo).mid(1);
        dlg.CmdAceptar_Click();
    });

    // A whole statement on the families view with the seventh argument true; the queued step shows
    // that the tree dialog is the one opened.
    c.ConsultaSearch(QStringLiteral("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS"), nullptr,
        QString(), nullptr, nullptr, QString(), true);

    // The value is the chosen node's key without the leading "A".
    EXPECT_EQ(c.ValorDevuelto, Value(QStringLiteral("HERMAN")));
    EXPECT_FALSE(c.Checks);
    EXPECT_EQ(c.CampoDevuelto, QString());
}

TEST_F(Lib_ClsCons3Demo, tree_search_checks_and_multiple_choice_confirmed_in_the_restricted_view)
{
    Lib_FrmCons3Tree dlg;
    cargaFamilias(dlg, true, QStringLiteral("idfamilia"));
    LookupTreeModel& m = dlg.modelo();
    auto* caja = dlg.findChild<QComboBox*>(QStringLiteral("CmbSearch_0"));

    // "herr" selects AHER. A text that matches nothing, as "hermanXX", keeps the last selection.
    // "Con" selects the root, whose text is "Consulta...".
    caja->setEditText(QStringLiteral("herr"));
    EXPECT_EQ(m.key(dlg.nodoSeleccionado()), QStringLiteral("AHER"));
    caja->setEditText(QStringLiteral("hermanXX"));
    EXPECT_EQ(m.key(dlg.nodoSeleccionado()), QStringLiteral("AHER")); // no match: stays
    caja->setEditText(QStringLiteral("Con"));
    EXPECT_EQ(dlg.nodoSeleccionado(), 0);

    const int her = m.buscar(QStringLiteral("AHER"));
    // Checking a family checks the families under it, here AHERMAN, and not its siblings such as
    // AFER.
    ASSERT_TRUE(m.setData(m.indexOf(her), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(m.checked(m.buscar(QStringLiteral("AHERMAN"))));
    EXPECT_FALSE(m.checked(m.buscar(QStringLiteral("AFER"))));
    QStringList marcados;
    for (int node = 0; node < m.count(); ++node) {
        if (m.checked(node))
            marcados.append(m.key(node).mid(1));
    }
    dlg.CmdAceptar_Click();

    ASSERT_TRUE(dlg.Valores.has_value());
    // Accept returns the checked codes in node order, so "HER" comes before the families that hang
    // under it.
    EXPECT_EQ(*dlg.Valores, marcados);
    EXPECT_GE(marcados.size(), 2);
    EXPECT_EQ(marcados.first(), QStringLiteral("HER"));

    dlg.CmpsDevueltos = QStringList { QStringLiteral("IDFAMILIA") };
    // Cancel clears the values and the returned fields and leaves an empty value, even after an
    // earlier Accept.
    dlg.CmdCancelar_Click();
    EXPECT_FALSE(dlg.Valores.has_value());
    EXPECT_FALSE(dlg.CmpsDevueltos.has_value());
    EXPECT_EQ(dlg.ValorDevuelto, Value(QString()));

    // Non-administrators get families confirmed in the restricted view.
    m_objects.gDB.EjecutaConsultaSQL(QStringLiteral("DROP VIEW SS_V_TA_FAMILIAS"));
    // A restricted view that leaves out FER; the test drops the demo's own view first.
    m_objects.gDB.EjecutaConsultaSQL(QStringLiteral(
        "CREATE VIEW SS_V_TA_FAMILIAS AS SELECT * FROM V_TA_FAMILIAS WHERE IdFamilia <> 'FER'"));
    // For a non-administrator the checked families are confirmed in SS_V_TA_FAMILIAS, so FER is
    // dropped from the values.
    m_objects.gDB.gEsAdmin = false;
    Lib_FrmCons3Tree restringido;
    cargaFamilias(restringido, true, QStringLiteral("IDFAMILIA"));
    LookupTreeModel& r = restringido.modelo();
    r.setChecked(r.buscar(QStringLiteral("AFER")), true);
    r.setChecked(r.buscar(QStringLiteral("AHER")), true);

    restringido.CmdAceptar_Click();

    ASSERT_TRUE(restringido.Valores.has_value());
    EXPECT_EQ(*restringido.Valores, QStringList { QStringLiteral("HER") });
    Lib_FrmCons3Tree simple;
    cargaFamilias(simple, false, QStringLiteral("IDFAMILIA"));
    // With single choice, FER picked in the restricted view gives an empty value; gEsAdmin is
    // still false here.
    simple.seleccionarNodo(simple.modelo().buscar(QStringLiteral("AFER")));
    simple.CmdAceptar_Click();
    EXPECT_EQ(simple.ValorDevuelto, Value(QString()));
}

// Return takes the highlighted family wherever the focus stands, as in the grid lookups; on a
// focused button it presses that button.
TEST_F(Lib_ClsCons3Demo, return_in_the_tree_dialog_takes_the_highlighted_family)
{
    const std::pair<const char*, const char*> casos[] = {
        { "CmbSearch_0", "HERMAN" },
        { "TreeV", "HERMAN" },
        { "CmdAceptar", "HERMAN" },
        { "CmdCancelar", "" },
    };
    for (const auto& [foco, devuelto] : casos) {
        SCOPED_TRACE(foco);
        Lib_FrmCons3Tree dlg;
        dlg.Sql = QStringLiteral("v_ta_familias");
        dlg.CampoDevuelto = QStringLiteral("IDFAMILIA");
        // Shown and made active so the focus and the typed keys reach the dialog's widgets.
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        auto* caja = dlg.findChild<QComboBox*>(QStringLiteral("CmbSearch_0"));
        caja->setFocus();
        // Typing into the search box selects AHERMAN before the focus moves.
        QTest::keyClicks(caja, QStringLiteral("herman"));
        ASSERT_EQ(dlg.modelo().key(dlg.nodoSeleccionado()), QStringLiteral("AHERMAN"));
        dlg.findChild<QWidget*>(QString::fromLatin1(foco))->setFocus();
        ASSERT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(foco));

        // Return closes the dialog in every case; only the focused Cancel button gives an empty
        // value.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.ValorDevuelto, Value(QString::fromLatin1(devuelto)));
    }
}

TEST_F(Lib_ClsCons3Demo, automatic_tree_hangs_by_prefix_and_f5_filters_by_description)
{
    m_objects.gDB.EjecutaConsultaSQL(QStringLiteral(
        "CREATE TABLE T_CODIGOS (Codigo varchar(10), Descripcion varchar(50), X int)"));
    // "03" has X = 0 and falls outside the statement below, so "0305" has no loaded prefix and
    // hangs under the root.
    m_objects.gDB.EjecutaConsultaSQL(QStringLiteral(
        "INSERT INTO T_CODIGOS VALUES ('01','Herramientas',1), ('0101','Manuales',1), "
        "('0102','Electricas',1), ('02','Pinturas',1), ('0305','Barnices',1), ('03','Otros',0)"));
    Lib_FrmCons3Tree dlg;
    dlg.Sql = QStringLiteral("SELECT Codigo, Descripcion FROM T_CODIGOS WHERE X=1 "
                             "ORDER BY Codigo");
    dlg.Form_Load();
    LookupTreeModel& m = dlg.modelo();
    const QStringList esperados = { "A|", "A01|A", "A0101|A01", "A0102|A01", "A02|A", "A0305|A" };
    QStringList arbol;
    for (int node = 0; node < m.count(); ++node)
        arbol.append(m.key(node) + u'|' + m.key(m.padre(node)));
    // Each code hangs under the loaded code that starts it: "0101" and "0102" under "01", and "01"
    // and "02" under the root "A".
    EXPECT_EQ(arbol, esperados);
    EXPECT_EQ(m.text(2), QStringLiteral("0101 - Manuales"));
    auto* caja = dlg.findChild<QComboBox*>(QStringLiteral("CmbSearch_0"));

    caja->setEditText(QStringLiteral("manu'ales"));
    // 116 is the F5 key code. The statement's WHERE is wrapped in parentheses and the description
    // filter is inserted before ORDER BY, with the quote doubled.
    dlg.CmbSearch_KeyDown(0, 116, 0);

    EXPECT_EQ(dlg.Sql,
        QStringLiteral("SELECT Codigo, Descripcion FROM T_CODIGOS WHERE (X=1)  and "
                       "Descripcion like '%manu''ales%' ORDER BY Codigo"));
    // Nothing matches, so only the root is left, and the search box is emptied.
    EXPECT_EQ(m.count(), 1); // nothing matches: only the root
    EXPECT_EQ(caja->currentText(), QString());

    dlg.Sql = QStringLiteral("SELECT Codigo, Descripcion FROM T_CODIGOS");
    caja->setEditText(QStringLiteral("manuales"));
    dlg.CmbSearch_KeyDown(0, 116, 0);
    // Without a WHERE, a lowercase "where" with the filter is appended after the statement.
    EXPECT_EQ(dlg.Sql,
        QStringLiteral("SELECT Codigo, Descripcion FROM T_CODIGOS where "
                       "Descripcion like '%manuales%' "));
    ASSERT_EQ(m.count(), 2);
    // The single match hangs under the root, since its prefix "01" is not in the filtered rows.
    EXPECT_EQ(m.key(1), QStringLiteral("A0101"));
    // The families tree keeps its own statement: F5 leaves it unfiltered.
    Lib_FrmCons3Tree familias;
    familias.Sql = QStringLiteral("V_TA_FAMILIAS");
    familias.Form_Load();
    const int todas = familias.modelo().count();
    familias.findChild<QComboBox*>(QStringLiteral("CmbSearch_0"))->setEditText(QStringLiteral("x"));
    familias.CmbSearch_KeyDown(0, 116, 0);
    EXPECT_EQ(familias.modelo().count(), todas);
}

TEST_F(Lib_ClsCons3Demo, f12_reports_the_selected_article_as_a_stock_shortage)
{
    // Outside an article lookup the key is not the dialog's.
    Lib_FrmCons3 rubros;
    rubros.Sql = QStringLiteral("SELECT Descripcion, idrubro FROM V_TA_RUBROS");
    rubros.Form_Load();
    rubros.seleccionarFila(0);
    // 123 is the F12 key code, passed by reference: outside an article lookup it comes back
    // unchanged and no message is shown.
    int tecla = 123;
    rubros.Form_KeyDown(tecla, 0);
    EXPECT_EQ(tecla, 123);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    Lib_FrmCons3 dlg;
    dlg.Sql = QStringLiteral("SELECT TOP 5 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS "
                             "ORDER BY IDARTICULO");
    dlg.Form_Load();
    dlg.seleccionarFila(1);
    const QString id = dlg.modelo().texto(1, 1);
    const QString descripcion = dlg.modelo().texto(1, 0);
    // Queued in order: the first F12 is answered No, the second Yes.
    testsupport::messages().answer(Msg::No);
    testsupport::messages().answer(Msg::Yes);

    dlg.Form_KeyDown(tecla, 0);
    // The key is consumed and set to 0, yet the No answer writes no row.
    EXPECT_EQ(tecla, 0);
    EXPECT_TRUE(consulta(QStringLiteral("SELECT * FROM V_MV_FALTANTES")).isEmpty());
    // The key is the dialog's wherever the focus is, a button's too.
    QTest::keyClick(dlg.findChild<QPushButton*>(QStringLiteral("CmdAceptar")), Qt::Key_F12);

    ASSERT_EQ(testsupport::messages().shown().size(), 2);
    const testsupport::ShownBox& caja = testsupport::messages().shown().at(1);
    EXPECT_EQ(caja.title, QStringLiteral("Atención!"));
    EXPECT_EQ(caja.style, Msg::YesNo + Msg::Question);
    EXPECT_EQ(caja.text,
        QStringLiteral("Desea informar el articulo ") + id + u' ' + descripcion
            + QStringLiteral("\r\ncomo un faltante de stock?"));
    const QStringList filas = consulta(
        QStringLiteral("SELECT FechaHora, IdArticulo, Descripcion, Usuario FROM V_MV_FALTANTES"));
    ASSERT_EQ(filas.size(), 1);
    // The row holds the pinned test time, the code formatted to 25 places, the description and the
    // session's user.
    EXPECT_EQ(filas.at(0),
        testsupport::pinnedNow().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + u'|'
            + gUtilidades().FormateaCodigo(id, 25) + u'|' + descripcion + QStringLiteral("|demo"));
}

TEST_F(Lib_ClsCons3Demo, option_pickers_list_their_options_and_return_the_choice)
{
    Lib_ClsCons3& c = *m_consultas;
    alMostrar<Lib_FrmCons3>([](Lib_FrmCons3& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Opciones"));
        LookupGridModel& m = dlg.modelo();
        ASSERT_EQ(m.rowCount(), 3);
        EXPECT_EQ(m.texto(0, 0), QStringLiteral("Uno"));
        EXPECT_EQ(m.texto(1, 0), QStringLiteral("Dos"));
        EXPECT_TRUE(m.checked(0));
        EXPECT_FALSE(m.checked(1));
        EXPECT_TRUE(m.checked(2));
        dlg.CmdAceptar_Click();
    });
    c.ValorDevuelto = Value(QStringLiteral("previo"));

    // Each option's first character sets whether it starts checked ("1") or not ("0"); the rest is
    // its text.
    const QString r = c.CheckOpciones(QStringLiteral("Opciones"), nullptr,
        { QStringLiteral("1Uno"), QStringLiteral("0Dos"), QStringLiteral("1Tres") });

    // CheckOpciones returns an empty string and puts the checked texts in Valores, leaving
    // ValorDevuelto as it was.
    EXPECT_EQ(r, QString());
    ASSERT_TRUE(c.Valores.has_value());
    EXPECT_EQ(*c.Valores, (QStringList { QStringLiteral("Uno"), QStringLiteral("Tres") }));
    EXPECT_EQ(c.ValorDevuelto, Value(QStringLiteral("previo")));

    alMostrar<Lib_FrmCons3>([](Lib_FrmCons3& dlg) {
        EXPECT_FALSE(dlg.CheckBoxes);
        dlg.seleccionarFila(1);
        dlg.CmdAceptar_Click();
    });
    // A menu is single choice without checkboxes and returns the chosen option's text.
    EXPECT_EQ(c.MenuOpciones(QStringLiteral("Menu"), { QStringLiteral("a"), QStringLiteral("b") }),
        QStringLiteral("b"));

    alMostrar<Lib_FrmCons3>([](Lib_FrmCons3& dlg) { dlg.CmdCancelar_Click(); });
    // Cancelling a checked options list leaves no values.
    c.CheckOpciones(QStringLiteral("Opciones"), nullptr, { QStringLiteral("1Uno") });
    EXPECT_FALSE(c.Valores.has_value());
}

TEST_F(Lib_ClsCons3Demo, text_file_lookup_shows_its_lines_or_says_it_is_missing)
{
    const QString ruta = m_dir.filePath(QStringLiteral("lineas.txt"));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    archivo.write("primera\r\n\r\ntercera\r\n");
    archivo.close();
    alMostrar<Lib_FrmCons3>([](Lib_FrmCons3& dlg) {
        LookupGridModel& m = dlg.modelo();
        // Each line of the file is one row, the empty middle line included.
        ASSERT_EQ(m.rowCount(), 3);
        EXPECT_EQ(m.texto(1, 0), QString());
        dlg.seleccionarFila(2);
        dlg.CmdAceptar_Click();
    });

    EXPECT_EQ(m_consultas->ConsultaDesdeArchivo(QStringLiteral("Lineas"), ruta),
        QStringLiteral("tercera"));

    testsupport::messages().answer(Msg::Ok);
    const QString falta = m_dir.filePath(QStringLiteral("no.txt"));
    // A missing file shows a notice, answered with the queued Ok, and gives an empty result.
    EXPECT_EQ(m_consultas->ConsultaDesdeArchivo(QStringLiteral("Lineas"), falta), QString());
    EXPECT_EQ(testsupport::messages().shown(),
        (QList<testsupport::ShownBox> { { QString(),
            QStringLiteral("No existe el archivo ") + falta
                + QStringLiteral(" que desea consultar consulta "),
            Msg::OkOnly } }));
}

TEST_F(Lib_ClsCons3Demo, searches_only_narrow_the_statement_whatever_is_typed)
{
    // Its own filter holds an OR: the searches must stay inside it.
    const QString sql = QStringLiteral(
        "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock) "
        " WHERE IDARTICULO LIKE '0000%' OR IDARTICULO LIKE '0001%' ORDER BY DESCRIPCION");
    Lib_FrmCons3 todos;
    todos.Sql = sql;
    todos.Form_Load();
    ASSERT_GT(todos.modelo().rowCount(), 2);
    // The first word of a description in the statement's own rows, a search certain to match
    // something.
    const QString palabra = todos.modelo().texto(0, 0).section(u' ', 0, 0);
    // the searches run | whether rows are left
    const std::pair<QStringList, bool> casos[] = {
        // A search that looks like the statement's tail, then one that would widen it.
        { { QStringLiteral("zz order by"), QStringLiteral(" OR 1=1 --") }, false },
        { { QStringLiteral("order by") }, false },
        { { QStringLiteral("x'; DELETE FROM MA_ARTICULOS; --") }, false },
        { { QStringLiteral("/* group by") }, false },
        { { palabra, QStringLiteral("' OR ''='") }, false },
        { { palabra }, true },
    };
    for (const auto& [busquedas, conFilas] : casos) {
        SCOPED_TRACE(busquedas.join(u'|').toStdString());
        Lib_FrmCons3 dlg;
        dlg.Sql = sql;
        dlg.CfgUsaConsultaLIKE = true;
        dlg.Form_Load();
        auto* caja = dlg.findChild<QComboBox*>(QStringLiteral("CmbSearch_0"));
        ASSERT_NE(caja, nullptr);

        for (const QString& busqueda : busquedas) {
            caja->setEditText(busqueda);
            // F5 with the typed text re-runs the statement narrowed by that search and reports the
            // key as handled.
            EXPECT_TRUE(dlg.CmbSearch_KeyDown(0, 116, 0));
        }

        EXPECT_EQ(dlg.modelo().rowCount() > 0, conFilas);
        // Every row left must still hold a 0000 or 0001 code, so each search only narrowed the
        // statement's own OR filter, whatever text was typed.
        for (int fila = 0; fila < dlg.modelo().rowCount(); ++fila) {
            const QString codigo = dlg.modelo().texto(fila, 1);
            EXPECT_TRUE(codigo.startsWith(QStringLiteral("0000"))
                || codigo.startsWith(QStringLiteral("0001")))
                << codigo.toStdString();
        }
    }
}
