/*
 * Exercises the price-list criteria window's text fields on a demo database: lookups from right
 * click, toolbar button and F3, focus colours, Enter and arrow keys, hot-key prints and the
 * warehouse code check. VentanaCriterios overrides the start-up so the window opens the demo
 * database and hands the query masks to the real lookup object, and turns each print into a record
 * of the warehouse label. The fixture installs a scripted modal service: a test queues one step
 * per expected dialog with alMostrar, then opens a lookup with abre, and the service hands each
 * shown dialog to the next step in order. TearDown fails when a queued step was never used, and
 * carga replaces the window on each call.
 */
#include "pricelists/Rp_Tarifolio.h"

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "formhelpers/EstadoFormulario.h"
#include "formhelpers/FormularioModalGuionado.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/AdoRecordset.h"
#include "platform/MessageDialog.h"
#include "pricelists/CamposCriterio.h"
#include "pricelists/EnlacesPrograma.h"
#include "pricelists/TBarRep.h"
#include "reports/DLL_Print.h"
#include "services/Globales.h"
#include "services/MascarasConsulta.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

#include "VentanaDemoTest.h"

namespace {

// The window on a demo database with the program's real lookups: its start-up opens the database
// and hands the connection and the query masks to the lookup object as the program's start-up
// does. Prints are only counted, with the warehouse description they would read.
class VentanaCriterios final : public Rp_Tarifolio
{
public:
    // Keeps the demo database file and the folder the query masks are written to; both are used
    // only by the start-up.
    VentanaCriterios(QString archivo, QString carpeta)
        : m_archivo(std::move(archivo))
        , m_carpeta(std::move(carpeta))
    {
    }

    // One entry per print, in print order: the warehouse description label's text at the moment
    // the print was asked for.
    QStringList depositosImpresos;

protected:
    void IniciaAplicacion() override
    {
        testsupport::abreBaseDemo(m_archivo);
        // The default masks are written to the folder before that path and the open connection are
        // handed to the lookup object, so the lookups read masks that exist, against the database
        // the window just opened.
        const QString mascaras = m_carpeta + QStringLiteral("/consultas.qzk");
        MascarasConsulta::GeneraMascarasConsultaDefault(mascaras);
        EnlacesPrograma().PreparaConsultas(gDB().gConnString, true, mascaras);
    }
    void ImprimirReportePrecios() override
    {
        // Reads the label rather than the field, so a print shows which description the window had
        // resolved for the typed code.
        depositosImpresos << findChild<QLabel*>(QStringLiteral("lblDescDep"))->text();
    }
    // Left empty: the template combo is not filled for these tests.
    void CargaComboPlantillas() override { }

private:
    QString m_archivo;
    QString m_carpeta;
};

// How the operator opens a field's lookup.
enum class Via
{
    ClicDerecho, // right click, with the focus in another field
    Boton, // the toolbar's lookup button, with the focus in the field
    TeclaF3, // the toolbar's hot key typed in the field
};

class Rp_TarifolioCampos : public testsupport::VentanaDemoTest
{
protected:
    void SetUp() override
    {
        VentanaDemoTest::SetUp();
        // A fatal failure in the base set-up ends SetUp here, and gtest then skips the test body.
        if (HasFatalFailure())
            return;
        // Colours are read as 0xBBGGRR: 0xFFFF00 has blue and green full, which is QColor(0, 255,
        // 255), and 0x0000FF has only red, as the focus-colour test checks.
        m_globales.gColorFondo = 0xFFFF00; // cyan
        m_globales.gColorLetra = 0x0000FF; // red
    }

    void TearDown() override
    {
        // Checked before the window is hidden: a step still queued means a lookup the test
        // scripted never opened.
        EXPECT_TRUE(m_modal.pasos.empty()) << "a scripted lookup was never shown";
        // m_ventana stays null in a test that never called carga.
        if (m_ventana)
            m_ventana->hide();
    }

    // The window loaded in the mode of `parametro`, shown and active, with nothing focused yet.
    VentanaCriterios& carga(const QString& parametro = QString())
    {
        // Set before Form_Load so the load takes its mode from it: empty for sales, "C" for
        // purchases.
        m_inicio.gParametroAdicional = parametro;
        // Assigning the unique_ptr destroys the window of the previous call, so each load starts
        // with fresh focus and field texts.
        m_ventana = std::make_unique<VentanaCriterios>(m_file, m_dir.path());
        m_ventana->Form_Load();
        EXPECT_TRUE(gDB().gOpenFlag);
        // Shown and activated because focus changes, key clicks and mouse clicks only behave as
        // the operator's would in a visible, active window.
        m_ventana->show();
        QApplication::setActiveWindow(m_ventana.get());
        return *m_ventana;
    }

    // Fields are found by their DataField property, the criterion they hold, not by object name;
    // an unknown name records a failure naming it and returns null.
    QLineEdit* campo(const char* dataField) const
    {
        for (QLineEdit* c : m_ventana->txtfields()) {
            if (c->property("DataField").toString() == QLatin1String(dataField))
                return c;
        }
        ADD_FAILURE() << dataField;
        return nullptr;
    }
    // Looked up on every call because carga replaces the window and, with it, the toolbar.
    TBarRep* barra() const { return m_ventana->findChild<TBarRep*>(QStringLiteral("TBarRep1")); }
    QString deposito() const
    {
        return m_ventana->findChild<QLabel*>(QStringLiteral("lblDescDep"))->text();
    }
    // ASSERT_EQ in this void helper only returns from the helper; the failure is recorded and the
    // calling test goes on.
    static void enfoca(QLineEdit* c)
    {
        c->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), c);
    }

    // Opens the lookup of `c` the way `via` says.
    void abre(QLineEdit* c, Via via)
    {
        switch (via) {
        case Via::ClicDerecho: {
            // Focus goes first to another field, the last one or the first when c is the last, so
            // the right click has to open the lookup of the clicked field, not of the focused one.
            QLineEdit* otro = m_ventana->txtfields().constLast() == c
                ? m_ventana->txtfields().constFirst()
                : m_ventana->txtfields().constLast();
            enfoca(otro);
            QTest::mouseClick(c, Qt::RightButton);
            break;
        }
        case Via::Boton:
            // The lookup button acts on whichever field holds the focus, hence the focus first.
            enfoca(c);
            barra()->findChild<QToolButton*>(QStringLiteral("botonCONSULTAR"))->click();
            break;
        case Via::TeclaF3:
            enfoca(c);
            // F3 is sent to the field itself, so the toolbar's hot key has to work while a field
            // has the focus.
            QTest::keyClick(c, Qt::Key_F3);
            break;
        }
    }

    // The next lookup shown must be a dialog of type D; `paso` works it.
    template <typename D> void alMostrar(std::function<void(D&)> paso)
    {
        // The scripted service runs queued steps in order, one per shown dialog; qobject_cast
        // checks the dialog's real class, so a tree lookup where a grid was due fails here with
        // its own message instead of inside paso.
        m_modal.pasos.push_back([paso](QDialog& form) {
            auto* dlg = qobject_cast<D*>(&form);
            ASSERT_NE(dlg, nullptr) << "another lookup dialog was shown";
            paso(*dlg);
        });
    }

    // The grid: keeps its statement and confirms the row `fila`, keeping that row's value in
    // `columna`.
    void eligeEnGrilla(const QString& columna, int fila, QString& sql, QString& valor)
    {
        alMostrar<Lib_FrmCons3>([&sql, &valor, columna, fila](Lib_FrmCons3& dlg) {
            sql = dlg.Sql;
            // The model's column index is shifted down by one and must then be at least 0, so an
            // index of 0 for an unknown column stops the step.
            const int col = dlg.modelo().IndiceColumna(columna) - 1;
            ASSERT_GE(col, 0) << columna.toStdString();
            // The row must exist: fila 2 needs at least three rows.
            ASSERT_GT(dlg.modelo().rowCount(), fila);
            // Selecting the row is what Aceptar confirms; the value is read from the model so the
            // field can later be compared with the grid's own text.
            dlg.seleccionarFila(fila);
            valor = dlg.modelo().texto(fila, col);
            dlg.CmdAceptar_Click();
        });
    }

    // Collects the first column of every row on the window's connection; when the statement does
    // not open, State is not adStateOpen and the list comes back empty.
    QStringList consulta(const QString& sql) const
    {
        QStringList filas;
        AdoRecordset rs;
        QString sentencia = sql;
        gDB().AbrirRecordset(sentencia, rs);
        for (; rs.State() == adStateOpen && !rs.Eof(); rs.MoveNext())
            filas << rs.Fields(0).Value().toString();
        gDB().CierraRecordset(rs);
        return filas;
    }

    // Each ScopedService registers the member declared just before it for the fixture's life;
    // members are built in declaration order and destroyed in reverse, so every service is removed
    // before its object goes.
    ConsultasPrograma m_consultas;
    ScopedService<ConsultasPrograma> m_consultasService { m_consultas };
    FormularioModalGuionado m_modal;
    ScopedService<FormularioModal> m_modalService { m_modal };
    // Last member, so the window is destroyed first, while the services it used are still
    // registered.
    std::unique_ptr<VentanaCriterios> m_ventana;
};

} // namespace

TEST_F(Rp_TarifolioCampos, grid_lookups_fill_the_field_and_move_on)
{
    // List lookups are compared as whole statements with %1 set to the list type; the other
    // lookups only by their FROM clause.
    const QString listas = QStringLiteral(
        "SELECT DISTINCT IDLISTA, NOMBRE FROM V_MA_PRECIOSCAB WHERE TIPOLISTA = '%1'");
    const struct
    {
        const char* dataField;
        Via via;
        const char* modo; // "@ParametroAdicional"
        QString sql; // the statement, or the table it reads
        const char* columna; // the column whose value comes back
        int fila; // -1: cancelled, which empties the field
    } casos[] = {
        { "ListaDesde", Via::ClicDerecho, "", listas.arg(QStringLiteral("V")), "IDLISTA", 1 },
        { "ListaHasta", Via::TeclaF3, "C", listas.arg(QStringLiteral("C")), "IDLISTA", 0 },
        { "NombreDesde", Via::Boton, "", listas.arg(QStringLiteral("V")), "NOMBRE", 0 },
        { "NombreHasta", Via::ClicDerecho, "C", listas.arg(QStringLiteral("C")), "NOMBRE", 0 },
        { "RubroDesde", Via::Boton, "", QStringLiteral("FROM v_ta_rubros"), "idrubro", 2 },
        { "RubroHasta", Via::ClicDerecho, "", QStringLiteral("FROM v_ta_rubros"), "idrubro", 0 },
        { "ProveedorDesde", Via::TeclaF3, "C", QStringLiteral("FROM VT_PROVEEDORES"), "codigo", 1 },
        { "ProveedorHasta", Via::ClicDerecho, "", QStringLiteral("FROM VT_PROVEEDORES"), "codigo",
            0 },
        { "Deposito", Via::Boton, "", QStringLiteral("FROM V_TA_DEPOSITO"), "iddeposito", 1 },
        { "Deposito", Via::ClicDerecho, "C", QStringLiteral("FROM V_TA_DEPOSITO"), "iddeposito",
            2 },
        { "ListaDesde", Via::ClicDerecho, "", listas.arg(QStringLiteral("V")), "IDLISTA", -1 },
        { "Deposito", Via::Boton, "", QStringLiteral("FROM V_TA_DEPOSITO"), "iddeposito", -1 },
        { "ProveedorHasta", Via::TeclaF3, "", QStringLiteral("FROM VT_PROVEEDORES"), "codigo", -1 },
    };
    // A first load so the lookup object holds the masks path before it is checked.
    carga();
    // The start-up hands the lookup object the query masks; the report folder is the program's.
    EXPECT_EQ(gConsultas().gRutaMascaraConsultas, m_dir.filePath(QStringLiteral("consultas.qzk")));
    DLL_Print reporte;
    ScopedService<DLL_Print> reporteService(reporte);
    // The report folder set through the program links must reach the print object registered just
    // above.
    EnlacesPrograma().CarpetaSistemaInformes(QStringLiteral("/opt/programa/"));
    EXPECT_EQ(reporte.pPathSistema, QStringLiteral("/opt/programa/"));
    for (const auto& caso : casos) {
        SCOPED_TRACE(
            std::string(caso.dataField) + " by " + std::to_string(int(caso.via)) + " " + caso.modo);
        // Each case reloads, so no focus or text carries over from the case before.
        carga(QLatin1String(caso.modo));
        QLineEdit* c = campo(caso.dataField);
        // A text no lookup returns, so a pick must replace it and a cancel must clear it.
        c->setText(QStringLiteral("viejo"));
        QString sql;
        QString valor;
        if (caso.fila < 0) {
            alMostrar<Lib_FrmCons3>([&sql](Lib_FrmCons3& dlg) {
                sql = dlg.Sql;
                dlg.CmdCancelar_Click();
            });
        } else {
            eligeEnGrilla(QLatin1String(caso.columna), caso.fila, sql, valor);
        }

        abre(c, caso.via);

        // Exactly one dialog per case; the count is reset here since the service keeps it across
        // loads.
        EXPECT_EQ(m_modal.mostrados, 1);
        m_modal.mostrados = 0;
        // For example ListaHasta in mode C must give exactly the list statement with TIPOLISTA =
        // 'C', while RubroDesde passes with FROM v_ta_rubros anywhere in the statement, in any
        // letter case.
        if (caso.sql.startsWith(QLatin1String("SELECT")))
            EXPECT_EQ(sql.trimmed().toStdString(), caso.sql.toStdString());
        else
            EXPECT_TRUE(sql.contains(caso.sql, Qt::CaseInsensitive)) << sql.toStdString();
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        if (caso.fila < 0) {
            EXPECT_EQ(c->text(), QString());
            // An empty warehouse is no warehouse, and nothing to tell.
            EXPECT_EQ(deposito(), QStringLiteral("..."));
            // The focus and description checks below are for picks only.
            continue;
        }
        // Grid values can be padded, such as '   4', and the field receives them trimmed.
        EXPECT_FALSE(valor.trimmed().isEmpty());
        EXPECT_EQ(c->text(), valor.trimmed());
        // Enter after the lookup: the focus went on to the next field, which the lookup button
        // now works on.
        const qsizetype siguiente = m_ventana->txtfields().indexOf(QApplication::focusWidget());
        EXPECT_GE(siguiente, 0);
        EXPECT_NE(QApplication::focusWidget(), c);
        // CampoActual follows the focus, so the lookup button would now act on the next field.
        EXPECT_EQ(m_ventana->CampoActual(), siguiente);
        // Only warehouse fields have a description; it must be the single row the view gives for
        // the picked code, both sides trimmed since grid codes can be padded.
        if (CamposCriterio::esDeposito(QLatin1String(caso.dataField))) {
            const QStringList descripcion
                = consulta(QStringLiteral("SELECT Descripcion FROM V_TA_DEPOSITO "
                                          "WHERE LTRIM(RTRIM(IdDeposito)) = '%1'")
                               .arg(valor.trimmed()));
            ASSERT_EQ(descripcion.size(), 1);
            EXPECT_EQ(deposito(), descripcion.first());
        }
    }
}

TEST_F(Rp_TarifolioCampos, a_lookup_opened_with_f3_is_worked_from_the_keyboard)
{
    carga();
    // What the operator sees and types in the dialog, shown as the modal loop would show it.
    const auto teclado = [this](std::function<QString(Lib_FrmCons3&)> teclas, QString& elegida) {
        alMostrar<Lib_FrmCons3>([teclas, &elegida](Lib_FrmCons3& dlg) {
            dlg.show();
            QApplication::setActiveWindow(&dlg);
            elegida = teclas(dlg);
        });
    };
    QString tercera;
    teclado(
        [](Lib_FrmCons3& dlg) {
            // The arrows move the current row from the first one, Enter takes it.
            for (const Qt::Key tecla : { Qt::Key_Down, Qt::Key_Down, Qt::Key_Return })
                QTest::keyClick(QApplication::focusWidget(), tecla);
            // Two Downs from row 0 end on row 2, so the pick is the first column of the third row.
            return dlg.modelo().texto(2, 0).trimmed();
        },
        tercera);
    QString tecleada;
    teclado(
        [](Lib_FrmCons3& dlg) {
            // Typing searches from the first key; Down takes the focus back to the list, which
            // stands on the row found, and Enter takes it.
            const QString ultima = dlg.modelo().texto(dlg.modelo().rowCount() - 1, 0).trimmed();
            QTest::keyClicks(QApplication::focusWidget(), ultima);
            for (const Qt::Key tecla : { Qt::Key_Down, Qt::Key_Return })
                QTest::keyClick(QApplication::focusWidget(), tecla);
            return ultima;
        },
        tecleada);

    // The steps were queued in order: the first F3 gets the arrow keys, the second the typing.
    abre(campo("ListaDesde"), Via::TeclaF3);
    abre(campo("ListaHasta"), Via::TeclaF3);

    EXPECT_EQ(m_modal.mostrados, 2);
    EXPECT_FALSE(tercera.isEmpty());
    EXPECT_EQ(campo("ListaDesde")->text(), tercera);
    EXPECT_NE(tecleada, tercera);
    EXPECT_EQ(campo("ListaHasta")->text(), tecleada);
}

TEST_F(Rp_TarifolioCampos, families_are_picked_in_the_tree_and_become_patterns)
{
    carga();
    // Codes longer than two characters once trimmed, sorted, give two distinct families to pick.
    const QStringList familias
        = consulta(QStringLiteral("SELECT IdFamilia FROM V_TA_FAMILIAS WHERE "
                                  "LEN(LTRIM(RTRIM(IdFamilia))) > 2 ORDER BY IdFamilia"));
    ASSERT_GE(familias.size(), 2);
    const struct
    {
        const char* dataField;
        Via via;
        QString codigo; // empty: cancelled
        const char* esperado;
    } casos[] = {
        { "FamiliaDesde", Via::ClicDerecho, familias.at(0), "*" },
        { "FamiliaHasta", Via::TeclaF3, familias.at(1), "*" },
        { "FamiliaHasta", Via::Boton, QString(), "" },
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.dataField);
        carga();
        QLineEdit* c = campo(caso.dataField);
        c->setText(QStringLiteral("01"));
        QString sql;
        alMostrar<Lib_FrmCons3Tree>([&sql, &caso](Lib_FrmCons3Tree& dlg) {
            sql = dlg.Sql;
            if (caso.codigo.isEmpty()) {
                dlg.CmdCancelar_Click();
                return;
            }
            // Tree keys are the code with 'A' in front; when none matches, Aceptar runs with no
            // node chosen.
            for (int nodo = 0; nodo < dlg.modelo().count(); ++nodo) {
                if (dlg.modelo().key(nodo) == u'A' + caso.codigo)
                    dlg.seleccionarNodo(nodo);
            }
            dlg.CmdAceptar_Click();
        });

        abre(c, caso.via);

        EXPECT_TRUE(sql.contains(QLatin1String("V_TA_FAMILIAS"), Qt::CaseInsensitive));
        // A pick gives the trimmed code followed by '*'; the cancel empties the field from '01',
        // since codigo and esperado are both empty.
        EXPECT_EQ(c->text(), caso.codigo.trimmed() + QLatin1String(caso.esperado));
    }
}

TEST_F(Rp_TarifolioCampos, date_fields_take_the_picked_date)
{
    const struct
    {
        const char* dataField;
        std::optional<QDate> elegida;
        const char* esperado;
    } casos[] = {
        { "OfHasta", QDate(2024, 4, 20), "20/04/2024" },
        { "OfHasta", std::nullopt, "01/02/2024" }, // cancelled: the date stays
        { "OfDesde", QDate(2024, 3, 1), "01/03/2024" },
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.dataField);
        carga();
        QLineEdit* c = campo(caso.dataField);
        c->setText(QStringLiteral("01/02/2024"));
        // A fresh fake per case, so the queued answer and the recorded opening dates belong to
        // this case only.
        testsupport::datePickers() = testsupport::FakeDatePicker();
        testsupport::datePickers().answer(caso.elegida);

        // A date field answers the right click with the date picker, not a lookup dialog, which
        // mostrados staying 0 checks.
        QTest::mouseClick(c, Qt::RightButton);

        EXPECT_EQ(c->text(), QLatin1String(caso.esperado));
        // The picker opens on the field's date, read day first: 01/02/2024 is 1 February.
        EXPECT_EQ(testsupport::datePickers().initialDates(), QList<QDate> { QDate(2024, 2, 1) });
        EXPECT_EQ(m_modal.mostrados, 0);
    }
}

TEST_F(Rp_TarifolioCampos, the_focused_field_shows_the_focus_colours)
{
    carga();
    const QColor cian(0, 255, 255);
    const QColor rojo(255, 0, 0);
    // With no field focused the lookup is off.
    EXPECT_FALSE(barra()->ConsultaHabilitada());

    QLineEdit* anterior = nullptr;
    for (int i = 0; i < m_ventana->txtfields().size(); ++i) {
        QLineEdit* c = m_ventana->txtfields().at(i);
        // Disabled fields cannot take the focus, so enfoca would fail on them.
        if (!c->isEnabled())
            continue;
        enfoca(c);

        EXPECT_EQ(c->palette().color(QPalette::Base), cian) << i;
        EXPECT_EQ(c->palette().color(QPalette::Text), rojo) << i;
        // CampoActual is the index in txtfields of the field holding the focus.
        EXPECT_EQ(m_ventana->CampoActual(), i);
        EXPECT_TRUE(barra()->ConsultaHabilitada());
        if (anterior) {
            // The field just left goes back to a white background and black text.
            EXPECT_EQ(anterior->palette().color(QPalette::Base), QColor(Qt::white)) << i;
            EXPECT_EQ(anterior->palette().color(QPalette::Text), QColor(Qt::black)) << i;
        }
        anterior = c;
    }

    // Another window taking over for a while is no leaving: the colours stay and the warehouse
    // is not checked.
    QLineEdit* c = campo("Deposito");
    enfoca(c);
    c->setText(QStringLiteral("9"));
    // Sent straight to the field with the reason Qt gives when another window becomes active; the
    // real focus does not move.
    QFocusEvent salida(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(c, &salida);
    EXPECT_EQ(c->palette().color(QPalette::Base), cian);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

TEST_F(Rp_TarifolioCampos, enter_moves_on_and_makes_a_family_code_a_pattern)
{
    // Only family fields gain '*', and only when the text is not blank and has no '*' anywhere: '
    // 12 ' keeps its spaces, while '*12' and '1*2' stay as typed.
    const struct
    {
        const char* dataField;
        const char* texto;
        const char* esperado;
    } casos[] = {
        { "FamiliaDesde", "12", "12*" },
        { "FamiliaHasta", "0101", "0101*" },
        { "FamiliaDesde", " 12 ", " 12 *" },
        { "FamiliaDesde", "12*", "12*" },
        { "FamiliaHasta", "*12", "*12" },
        { "FamiliaHasta", "1*2", "1*2" },
        { "FamiliaDesde", "   ", "   " },
        { "FamiliaDesde", "", "" },
        { "RubroDesde", "12", "12" },
        { "ListaDesde", "1", "1" },
        { "Deposito", "1", "1" },
    };
    carga();
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.dataField) + " '" + caso.texto + "'");
        QLineEdit* c = campo(caso.dataField);
        enfoca(c);
        c->setText(QLatin1String(caso.texto));

        // Enter applies the rule and moves the focus on.
        QTest::keyClick(c, Qt::Key_Return);

        EXPECT_EQ(c->text(), QLatin1String(caso.esperado));
        EXPECT_NE(QApplication::focusWidget(), c);
    }
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    // The last case typed 1 in the warehouse field, and Enter alone resolved its description.
    EXPECT_EQ(deposito(), QStringLiteral("Depósito Central"));
}

TEST_F(Rp_TarifolioCampos, keys_pass_the_entry_rules_and_the_toolbar_hot_keys)
{
    carga();
    QLineEdit* rubro = campo("RubroDesde");
    const QList<QLineEdit*>& campos = m_ventana->txtfields();
    const int i = int(campos.indexOf(rubro));

    enfoca(rubro);
    // Letters of either case and a digit all pass this field's entry rules.
    QTest::keyClicks(rubro, QStringLiteral("Ab1"));
    EXPECT_EQ(rubro->text(), QStringLiteral("Ab1"));
    // Down and Up move to the next and previous field in txtfields order, leaving the text
    // untouched.
    QTest::keyClick(rubro, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), campos.at(i + 1));
    QTest::keyClick(campos.at(i + 1), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), rubro);
    EXPECT_EQ(rubro->text(), QStringLiteral("Ab1"));

    // F5 prints to the screen from inside a field; the field keeps the focus.
    QTest::keyClick(rubro, Qt::Key_F5);
    // Each hot key gives exactly one print: F5 to the screen, F6 to the printer.
    EXPECT_EQ(m_ventana->depositosImpresos.size(), 1);
    EXPECT_EQ(m_ventana->DestinoImpresion(), Rp_Tarifolio::Destino::Pantalla);
    QTest::keyClick(rubro, Qt::Key_F6);
    EXPECT_EQ(m_ventana->depositosImpresos.size(), 2);
    EXPECT_EQ(m_ventana->DestinoImpresion(), Rp_Tarifolio::Destino::Impresora);
    // After both keys the field still has the focus and its text.
    EXPECT_EQ(QApplication::focusWidget(), rubro);
    EXPECT_EQ(rubro->text(), QStringLiteral("Ab1"));

    // From any control; Tab goes round the window's controls and through the report toolbar.
    QCheckBox* casilla = m_ventana->ChkFiltro().at(1);
    casilla->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), casilla);
    QTest::keyClick(casilla, Qt::Key_F5);
    EXPECT_EQ(m_ventana->depositosImpresos.size(), 3);
    EXPECT_EQ(m_ventana->DestinoImpresion(), Rp_Tarifolio::Destino::Pantalla);
    QWidget* pantalla = barra()->findChild<QWidget*>(QStringLiteral("botonPANTALLA"));
    ASSERT_NE(pantalla, nullptr);
    bool alcanzado = false;
    // At most 200 Tabs, so a focus chain that never reaches the toolbar fails instead of looping.
    for (int i = 0; i < 200 && !alcanzado; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        alcanzado = QApplication::focusWidget() == pantalla;
    }
    EXPECT_TRUE(alcanzado);
}

TEST_F(Rp_TarifolioCampos, leaving_the_warehouse_field_checks_its_code)
{
    // Codes are matched trimmed, so '   2' and '3 ' find theirs; unknown codes give '...' and one
    // warning, while a blank code gives '...' with no warning.
    const struct
    {
        const char* texto;
        const char* descripcion;
        bool aviso; // "Depósito inexistente."
    } casos[] = {
        { "1", "Depósito Central", false },
        { "   2", "Salón de Ventas", false },
        { "3 ", "Playa de Materiales", false },
        { "9", "...", true },
        { "X1", "...", true },
        { "1'", "...", true }, // an apostrophe is only a character of the code
        { "", "...", false },
        { "   ", "...", false },
    };
    carga();
    QLineEdit* c = campo("Deposito");
    QLineEdit* otro = campo("FamiliaHasta");
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string("'") + caso.texto + "'");
        // Preset so each case shows the label was rewritten, not left over from the case before.
        m_ventana->findChild<QLabel*>(QStringLiteral("lblDescDep"))
            ->setText(QStringLiteral("previo"));
        testsupport::messages().clear();
        // The warning needs an answer queued in the fake message box.
        if (caso.aviso)
            testsupport::messages().answer(Msg::Ok);
        enfoca(c);
        c->setText(QLatin1String(caso.texto));

        // Focusing another field is the leaving that runs the check.
        enfoca(otro);

        EXPECT_EQ(deposito(), QString::fromUtf8(caso.descripcion));
        // The field keeps exactly what was typed, spaces included.
        EXPECT_EQ(c->text(), QLatin1String(caso.texto));
        if (caso.aviso) {
            ASSERT_EQ(testsupport::messages().shown().size(), 1);
            const testsupport::ShownBox caja = testsupport::messages().shown().first();
            EXPECT_EQ(caja.text, QStringLiteral("Depósito inexistente."));
            EXPECT_EQ(caja.title, QStringLiteral("Aviso al usuario"));
            // An information box with only an OK button.
            EXPECT_EQ(caja.style, Msg::Information + Msg::OkOnly);
        } else {
            EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        }
    }
}

TEST_F(Rp_TarifolioCampos, a_print_from_the_warehouse_field_carries_the_typed_warehouse)
{
    // F5 from the field, then the toolbar button twice: each print carries the description of the
    // code in the field at that moment, '...' once the field is empty, and no warning is shown.
    carga();
    QLineEdit* c = campo("Deposito");
    auto* pantalla = barra()->findChild<QToolButton*>(QStringLiteral("botonPANTALLA"));

    enfoca(c);
    c->setText(QStringLiteral("2"));
    QTest::keyClick(c, Qt::Key_F5);
    c->setText(QStringLiteral("3"));
    pantalla->click();
    c->clear();
    pantalla->click();

    EXPECT_EQ(m_ventana->depositosImpresos,
        (QStringList { "Salón de Ventas", "Playa de Materiales", "..." }));
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}
