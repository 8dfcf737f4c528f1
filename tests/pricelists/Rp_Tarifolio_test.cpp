/*
 * Tests the price-list criteria window as a whole on a demo database: each mode's layout, class
 * captions and retail hiding, the state kept per mode, the list picker's limit, the boxes that
 * switch controls, toolbar keys, closing, templates, and starting from a read-only installation.
 * VentanaPrueba records each print's destination, e-mail flag and warehouse label and counts
 * start-ups; without a program folder it also counts lookups instead of running them.
 * Rp_TarifolioTest builds a fresh window per carga, and prepara changes the database on a
 * connection of its own before a window opens it. The field tests at the end keep one shown,
 * active window and script the lookup dialogs in order through the modal service.
 */
#include "pricelists/Rp_Tarifolio.h"

#include <unistd.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "formhelpers/Dll_DisplayQt.h"
#include "formhelpers/EstadoFormulario.h"
#include "formhelpers/FormularioModalGuionado.h"
#include "lookup/ColumnWidthFile.h"
#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/AdoRecordset.h"
#include "platform/Environment.h"
#include "platform/IniFile.h"
#include "platform/LectorIni.h"
#include "platform/MessageDialog.h"
#include "platform/Twips.h"
#include "platform/Utilidades.h"
#include "pricelists/CamposCriterio.h"
#include "pricelists/EnlacesPrograma.h"
#include "pricelists/TBarRep.h"
#include "reports/DLL_Print.h"
#include "reports/RT_Crystal2.h"
#include "reports/ReportEngineControl.h"
#include "services/Globales.h"
#include "services/MascarasConsulta.h"
#include "startup/Inicio.h"
#include "startup/LBM_Common.h"
#include "support/TestFiles.h"
#include "support/ToolProcess.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

#include "VentanaDemoTest.h"

namespace {

// The window on a demo database. The start-up opens the database and, given a program folder,
// hands the connection and the query masks written there to the lookup object as the program's
// start-up does; else the lookup is only counted. Prints are only counted, with the warehouse
// description they would read.
class VentanaPrueba final : public Rp_Tarifolio
{
public:
    // The folder is optional: empty means no masks are written and lookups are only counted.
    explicit VentanaPrueba(QString archivo, QString carpeta = QString())
        : m_archivo(std::move(archivo))
        , m_carpeta(std::move(carpeta))
    {
    }

    // One entry per print, in print order, so tests compare whole sequences of destinations,
    // e-mail flags and labels.
    QList<Destino> destinos;
    QList<bool> porMail;
    QStringList depositosImpresos;
    // Counts ConsultarCampo calls, only while there is no folder.
    int consultas = 0;
    // Counts start-ups, so a test can see that one Form_Load started the application once.
    int inicios = 0;

protected:
    void IniciaAplicacion() override
    {
        ++inicios;
        testsupport::abreBaseDemo(m_archivo);
        // Without a folder the lookup object gets no connection or masks, which is why
        // ConsultarCampo then only counts.
        if (m_carpeta.isEmpty())
            return;
        const QString mascaras = m_carpeta + QStringLiteral("/consultas.qzk");
        MascarasConsulta::GeneraMascarasConsultaDefault(mascaras);
        EnlacesPrograma().PreparaConsultas(gDB().gConnString, true, mascaras);
    }
    void ImprimirReportePrecios() override
    {
        destinos << DestinoImpresion();
        porMail << EnviarPorMail();
        depositosImpresos << findChild<QLabel*>(QStringLiteral("lblDescDep"))->text();
    }
    void ConsultarCampo() override
    {
        if (m_carpeta.isEmpty())
            ++consultas;
        else
            Rp_Tarifolio::ConsultarCampo();
    }

private:
    QString m_archivo;
    QString m_carpeta;
};

class Rp_TarifolioTest : public testsupport::VentanaDemoTest
{
protected:
    void SetUp() override
    {
        VentanaDemoTest::SetUp();
        // A fatal failure in the base set-up ends SetUp here; gtest then skips the test body.
        if (HasFatalFailure())
            return;
        // The workstation's default look, so the window is measured as the operator sees it;
        // from its copy, which the test's run as another account reaches too.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("Styles/iTunes")));
        // The stylesheet is copied under Styles/iTunes in the test folder from a copy the other
        // account can also read; either step failing stops SetUp.
        const QString estilo = testsupport::copyForAnotherAccount(
            QStringLiteral(RP_SHARE_DIR "/styles/iTunes/Normalitunes.ini"));
        ASSERT_TRUE(
            QFile::copy(estilo, m_dir.filePath(QStringLiteral("Styles/iTunes/Normalitunes.ini"))));
    }

    // A window loaded in the mode of `parametro` ("@ParametroAdicional").
    std::unique_ptr<VentanaPrueba> carga(const QString& parametro = QString())
    {
        // Set before Form_Load so the load takes its mode from it; the window is not shown and
        // lives as long as the returned pointer.
        m_inicio.gParametroAdicional = parametro;
        // No program folder, so lookups are counted, not run.
        auto ventana = std::make_unique<VentanaPrueba>(m_file);
        ventana->Form_Load();
        // The window's own start-up must have opened the database.
        EXPECT_TRUE(m_objects.gDB.gOpenFlag);
        return ventana;
    }

    // Runs a statement on a connection of its own, before the window opens the database.
    void prepara(const QString& sql)
    {
        // A connection of its own, closed at the end, so the change is in the file before any
        // window opens it; any error the connection records fails the test and prints the
        // statement.
        DB_Dll db;
        ASSERT_NO_FATAL_FAILURE(abre(db, m_file));
        QString statement = sql;
        db.EjecutaConsultaSQL(statement);
        ASSERT_EQ(db.gCnn().Errors().Count(), 0) << sql.toStdString();
        db.gCnn().Close();
    }

    // findChild searches every descendant by object name; a missing control records a failure
    // naming it and returns null.
    template <typename T> static T* control(const QWidget& ventana, const char* nombre)
    {
        T* encontrado = ventana.findChild<T*>(QLatin1String(nombre));
        EXPECT_NE(encontrado, nullptr) << nombre;
        return encontrado;
    }
    static bool visible(const QWidget& ventana, const char* nombre)
    {
        // isVisibleTo the window answers whether the control would show with the window, so it
        // holds though most tests never show the window.
        return control<QWidget>(ventana, nombre)->isVisibleTo(&ventana);
    }
    // "v" for each named control the operator sees, "." for one hidden.
    static QString visibles(const QWidget& ventana, std::initializer_list<const char*> nombres)
    {
        // For a sales window, FrmCpra_Vta and ChkSelectivo shown with the other two hidden give
        // "vv..".
        QString out;
        for (const char* nombre : nombres)
            out += visible(ventana, nombre) ? u'v' : u'.';
        return out;
    }
    static QStringList items(const QListWidget* lista)
    {
        QStringList textos;
        for (int i = 0; i < lista->count(); ++i)
            textos << lista->item(i)->text();
        return textos;
    }
    static QStringList items(const QComboBox* combo)
    {
        QStringList textos;
        for (int i = 0; i < combo->count(); ++i)
            textos << combo->itemText(i);
        return textos;
    }
    // The template toolbar: its menu entry `clave`, or its button face when `clave` is null.
    static void plantilla(const QWidget& ventana, const char* nombre, const char* clave = nullptr)
    {
        // The name is typed as the combo's edit text, since the toolbar acts on the typed name
        // even when no item has it.
        control<QComboBox>(ventana, "CboPlantilla")->setEditText(QString::fromUtf8(nombre));
        auto* boton = control<QToolButton>(ventana, "TbarPlantilla");
        // With no key the button's own click runs, which the template test shows applies the named
        // template.
        if (!clave) {
            boton->click();
            return;
        }
        // The menu action is found by object name, such as Grabar, Aplicar or Eliminar.
        auto* accion = boton->menu()->findChild<QAction*>(QLatin1String(clave));
        ASSERT_NE(accion, nullptr) << clave;
        accion->trigger();
    }
    static void tilda(QListWidget* lista, int fila, bool tildada = true)
    {
        // Setting the item's check state is what the picker reacts to; a refused tick reads back
        // as Unchecked.
        lista->item(fila)->setCheckState(tildada ? Qt::Checked : Qt::Unchecked);
    }
    static void tilda(const QWidget& ventana, std::initializer_list<const char*> nombres)
    {
        for (const char* nombre : nombres)
            control<QAbstractButton>(ventana, nombre)->setChecked(true);
    }
    static void escribe(
        const QWidget& ventana, std::initializer_list<std::pair<const char*, const char*>> campos)
    {
        for (const auto& [nombre, texto] : campos)
            control<QLineEdit>(ventana, nombre)->setText(QString::fromUtf8(texto));
    }
    static QStringList textos(const QWidget& ventana, std::initializer_list<const char*> nombres)
    {
        QStringList out;
        for (const char* nombre : nombres)
            out << control<QLineEdit>(ventana, nombre)->text();
        return out;
    }
    // "x" for each named box or option ticked, "." for one that is not.
    static QString marcas(const QWidget& ventana, std::initializer_list<const char*> nombres)
    {
        QString out;
        for (const char* nombre : nombres)
            out += control<QAbstractButton>(ventana, nombre)->isChecked() ? u'x' : u'.';
        return out;
    }
    // The price columns: "v" shown or "." hidden each, then "x" ticked or "." not each.
    static QString columnas(const Rp_Tarifolio& ventana)
    {
        // For nine columns with the last four hidden and the first two ticked the result is
        // "vvvvv.... xx.......".
        QString visibles;
        QString tildes;
        for (const QCheckBox* columna : ventana.ChkFiltro()) {
            visibles += columna->isVisibleTo(&ventana) ? u'v' : u'.';
            tildes += columna->isChecked() ? u'x' : u'.';
        }
        return visibles + u' ' + tildes;
    }
    // The stored item: description, surcharge and '%' in brackets, 60 spaces, then the surcharge
    // alone, e.g. "Contado (0%)" padded then "0"; the lists' delegate shows only the part before
    // the padding.
    static QString condicion(const char* descripcion, const char* recargo)
    {
        return QString::fromUtf8(descripcion) + QStringLiteral(" (") + QLatin1String(recargo)
            + QStringLiteral("%)") + QString(60, u' ') + QLatin1String(recargo);
    }

    // Each service is registered after its object is built and removed before it is destroyed, by
    // member order.
    ReportEngineControl m_control;
    ScopedService<ReportControl> m_controlService { m_control };
    DLL_Print m_reporte;
    ScopedService<DLL_Print> m_reporteService { m_reporte };
};

} // namespace

// Each mode with its title, list type, height and boxes: the sales conditions in sales, the cost
// analysis with the sales lists (groups first, then the lists in no group, never a purchase
// list) in purchases; both in the normal layout with today's offer date.
TEST_F(Rp_TarifolioTest, each_mode_opens_with_its_title_height_boxes_and_lists)
{
    // The demo database's eight sales conditions, in the order the window lists them.
    const QStringList condiciones {
        condicion("Contado efectivo", "-5"),
        condicion("Contado", "0"),
        condicion("Cuenta corriente 30 días", "4"),
        condicion("Cuenta corriente 60 días", "8"),
        condicion("Tarjeta de crédito 1 pago", "6"),
        condicion("Tarjeta de crédito 3 cuotas", "12.5"),
        condicion("Tarjeta de crédito 6 cuotas", "22"),
        condicion("Cheque diferido 30 días", "5"),
    };
    // Sales shows no lists in the picker; purchases show two groups, then two lists whose codes
    // keep their padding.
    const struct
    {
        const char* parametro;
        const char* titulo;
        const char* tipo;
        int alto; // twips
        QStringList listas;
    } modos[] = {
        { "", "Listas de Precios de Ventas", "V", 7150, {} },
        { "c", "Listas de Precios de Compras", "C", 6495,
            { "Mayoristas", "Mostrador", QStringLiteral("   4"), QStringLiteral("   6") } },
    };
    for (const auto& modo : modos) {
        SCOPED_TRACE(modo.titulo);
        const auto ventana = carga(QLatin1String(modo.parametro));
        // An empty parameter is sales; "c" in lower case still selects purchases.
        const bool ventas = *modo.parametro == '\0';

        // One start-up per load.
        EXPECT_EQ(ventana->inicios, 1);
        EXPECT_EQ(ventana->windowTitle(), QLatin1String(modo.titulo));
        EXPECT_EQ(ventana->ModoCompras(), !ventas);
        EXPECT_EQ(ventana->TipoLista(), QLatin1String(modo.tipo));
        // The height is given in twips and converted the way the window is sized.
        EXPECT_EQ(ventana->height(), Twips::toPixels(modo.alto));
        // Sales shows the condition frame and selective box; purchases show only the analysis box.
        EXPECT_EQ(visibles(*ventana,
                      { "FrmCpra_Vta", "ChkSelectivo", "lstCondiciones", "chkAnalisisCostos" }),
            QLatin1String(ventas ? "vv.." : "...v"));
        // Selective starts unticked in both modes, with OptGROUP_3 and OptOrden_0 as the default
        // options.
        EXPECT_EQ(marcas(*ventana, { "ChkSelectivo", "OptGROUP_3", "OptOrden_0" }), ".xx");
        // The offer-from date is the date the test environment gives as today; the to-date starts
        // empty.
        EXPECT_EQ(textos(*ventana, { "txtfields_11", "txtfields_12" }),
            (QStringList { "15/03/2024", "" }));
        // The combo has an empty first entry before the conditions, the list has none.
        EXPECT_EQ(items(control<QComboBox>(*ventana, "CmbCpra_Vta")),
            ventas ? QStringList { QString() } + condiciones : QStringList());
        EXPECT_EQ(items(control<QListWidget>(*ventana, "lstCondiciones")),
            ventas ? condiciones : QStringList());
        auto* listas = control<QListWidget>(*ventana, "LstListas");
        EXPECT_EQ(items(listas), modo.listas);
        // The purchase picker stands on its first row; the empty sales picker stands on none.
        EXPECT_EQ(listas->currentRow(), ventas ? -1 : 0);
        // The operator reads the description and its percentage, not the surcharge kept at the
        // end.
        for (const QAbstractItemView* vista :
            { static_cast<QAbstractItemView*>(control<QListWidget>(*ventana, "lstCondiciones")),
                control<QComboBox>(*ventana, "CmbCpra_Vta")->view() }) {
            // Both the list and the combo's popup must show the description with its percentage,
            // dropping the padded surcharge.
            const auto* delegado = qobject_cast<QStyledItemDelegate*>(vista->itemDelegate());
            ASSERT_NE(delegado, nullptr);
            EXPECT_EQ(delegado->displayText(condiciones.at(5), QLocale()),
                QStringLiteral("Tarjeta de crédito 3 cuotas (12.5%)"));
        }
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    }
}

TEST_F(Rp_TarifolioTest, class_captions_come_from_the_configuration_and_retail_hides_some)
{
    // A missing NOM_PCLASE3 and a blank NOM_PCLASE5 both fall back to the captions CLASE 3 and
    // CLASE 5.
    prepara(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'NOM_PCLASE3'"));
    prepara(
        QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '   ' WHERE CLAVE = 'NOM_PCLASE5'"));
    // RETAIL is compared without case but untrimmed: 'si' in sales hides columns 1 to 3, 'SI' in
    // purchases hides 4 to 8, and 'SI ' counts as no retail.
    const struct
    {
        const char* retail;
        const char* parametro;
        const char* visibles; // ChkFiltro 0..8, 'v' shown
    } filas[] = {
        { "NO", "", "vvvvvvvvv" }, { "si", "", "v...vvvvv" }, { "SI", "C", "vvvv....." },
        { "SI ", "C", "vvvvvvvvv" }, // not trimmed: no retail
    };
    for (const auto& fila : filas) {
        prepara(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'RETAIL'")
                    .arg(QLatin1String(fila.retail)));
        // A stored state with every column ticked: the hidden ones still come back unticked.
        const auto primera = carga(QLatin1String(fila.parametro));
        // A stored state with every column ticked.
        for (QCheckBox* columna : primera->ChkFiltro())
            columna->setChecked(true);
        m_estado.GuardaEstadoFormulario(primera.get());

        // The second load reads the state the first stored.
        const auto ventana = carga(QLatin1String(fila.parametro));

        // The expected ticks are the visible pattern with each 'v' turned into 'x': hidden columns
        // come back unticked though they were stored ticked.
        EXPECT_EQ(columnas(*ventana),
            QLatin1String(fila.visibles) + u' ' + QString(fila.visibles).replace(u'v', u'x'))
            << fila.retail << fila.parametro;
        // UsaRetail uppercases but does not trim, so 'SI ' with its trailing space is false.
        EXPECT_EQ(ventana->UsaRetail(), QByteArray(fila.retail).toUpper() == "SI");
        QStringList titulos;
        for (const QCheckBox* columna : ventana->ChkFiltro())
            titulos << columna->text();
        EXPECT_EQ(titulos,
            (QStringList { "Costo", "Contado", "Cuenta Corriente", "CLASE 3", "Mayorista",
                "CLASE 5", "Distribuidor", "Tarjeta 3 cuotas", "Especial" }));
    }
}

TEST_F(Rp_TarifolioTest, each_mode_gets_back_its_own_criteria_but_never_the_other_modes_boxes)
{
    {
        // The sales state stores codes, a warehouse, offer dates, an order, a group, selective and
        // labels.
        const auto ventas = carga();
        escribe(*ventas,
            { { "txtfields_0", "1" }, { "txtfields_2", "Tornillos" }, { "txtfields_10", "   1" },
                { "txtfields_11", "01/01/2020" }, { "txtfields_12", "31/12/2020" } });
        tilda(*ventas, { "OptOrden_4", "OptGROUP_1", "ChkSelectivo", "ChkEtiquetas" });
        m_estado.GuardaEstadoFormulario(ventas.get());
    }
    {
        const auto compras = carga(QStringLiteral("C"));

        // Purchases get none of the sales texts.
        EXPECT_EQ(textos(*compras, { "txtfields_0", "txtfields_2", "txtfields_12" }),
            QStringList(3, QString()));
        // Purchases open with their defaults, not the sales order or labels.
        EXPECT_EQ(marcas(*compras, { "OptOrden_0", "ChkEtiquetas" }), QStringLiteral("x."));
        escribe(*compras, { { "txtfields_0", "20" }, { "txtfields_1", "22" } });
        tilda(*compras, { "chkAnalisisCostos" });
        m_estado.GuardaEstadoFormulario(compras.get());
    }

    const auto ventas = carga();

    // The name, codes and to-date come back as stored; the warehouse comes back empty and the
    // from-date as today rather than the stored 01/01/2020.
    EXPECT_EQ(textos(*ventas,
                  { "txtfields_0", "txtfields_1", "txtfields_2", "txtfields_10", "txtfields_11",
                      "txtfields_12" }),
        (QStringList { "1", "", "Tornillos", "", "15/03/2024", "31/12/2020" }));
    // The order and labels come back, while the group option returns to OptGROUP_3 and selective
    // stays unticked.
    EXPECT_EQ(marcas(*ventas, { "OptOrden_4", "OptGROUP_3", "ChkEtiquetas", "ChkSelectivo" }),
        QStringLiteral("xxx."));

    const auto compras = carga(QStringLiteral("C"));

    EXPECT_EQ(textos(*compras, { "txtfields_0", "txtfields_1" }), (QStringList { "20", "22" }));
    // The analysis box does not come back ticked, so the list picker frame stays hidden.
    EXPECT_EQ(marcas(*compras, { "chkAnalisisCostos" }), QStringLiteral("."));
    EXPECT_FALSE(visible(*compras, "Frame9"));
    // A state stored before the modes were kept apart serves either mode, less what that mode
    // neither shows nor lets the operator clear.
    ASSERT_TRUE(QFile::remove(m_estado.archivo()));
    // With the file removed and the VarianteEstado property cleared, the save writes only a state
    // with no mode.
    compras->setProperty("VarianteEstado", QVariant());
    control<QCheckBox>(*compras, "chkAnalisisCostos")->setChecked(true);
    m_estado.GuardaEstadoFormulario(compras.get());

    // A sales window loads the state the purchase window stored without its mode.
    const auto anterior = carga();

    // It takes the purchase text but not the analysis box, keeping the sales layout and price
    // frame.
    EXPECT_EQ(control<QLineEdit>(*anterior, "txtfields_0")->text(), QStringLiteral("20"));
    EXPECT_FALSE(control<QCheckBox>(*anterior, "chkAnalisisCostos")->isChecked());
    EXPECT_FALSE(visible(*anterior, "Frame9"));
    EXPECT_TRUE(visible(*anterior, "CmbCpra_Vta"));
    EXPECT_TRUE(control<QGroupBox>(*anterior, "FrmPrecios")->isEnabled());
}

TEST_F(Rp_TarifolioTest, the_list_picker_refuses_a_fifth_tick_with_a_message)
{
    // A fifth sales list, so the purchase picker holds five rows.
    prepara(QStringLiteral("INSERT INTO V_MA_PRECIOSCAB (IDLISTA, NOMBRE, TIPOLISTA) "
                           "VALUES ('   9', 'Lista Feria', 'V')"));
    const auto ventana = carga(QStringLiteral("C"));
    auto* listas = control<QListWidget>(*ventana, "LstListas");
    // The purchase picker lists sales lists, the four of the demo database plus the one added.
    ASSERT_EQ(listas->count(), 5);
    for (int i = 0; i < 4; ++i)
        tilda(listas, i);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    // Queued before the fifth tick, which is the one that raises the message.
    testsupport::messages().answer(Msg::Ok);

    tilda(listas, 4);

    // The refused tick is undone.
    EXPECT_EQ(listas->item(4)->checkState(), Qt::Unchecked);
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    const testsupport::ShownBox caja = testsupport::messages().shown().first();
    EXPECT_EQ(caja.title, QStringLiteral("Aviso al Usuario"));
    EXPECT_EQ(caja.style, Msg::Information + Msg::OkOnly);
    EXPECT_EQ(caja.text,
        QStringLiteral("Solo puede seleccionar un máximo de 4 listas o grupos para el análisis "
                       "de precios."));

    // After one tick is taken back, the fifth goes in with no new message.
    tilda(listas, 0, false);
    tilda(listas, 4);

    EXPECT_EQ(listas->item(4)->checkState(), Qt::Checked);
    EXPECT_EQ(testsupport::messages().shown().size(), 1);
}

TEST_F(Rp_TarifolioTest, analysis_margin_offer_and_selective_boxes_switch_their_controls)
{
    {
        // The analysis box swaps the list frames for the list picker, keeping what they hold.
        const auto compras = carga(QStringLiteral("C"));
        // The padded code must survive the frame swap both ways.
        escribe(*compras, { { "txtfields_0", "   1" } });
        tilda(*compras, { "chkAnalisisCostos" });
        EXPECT_EQ(visibles(*compras, { "Frame1", "Frame2", "Frame5", "Frame9" }), "...v");
        control<QCheckBox>(*compras, "chkAnalisisCostos")->setChecked(false);
        EXPECT_EQ(visibles(*compras, { "Frame1", "Frame2", "Frame5", "Frame9" }), "vvv.");
        EXPECT_EQ(textos(*compras, { "txtfields_0" }), QStringList { "   1" });
    }

    const auto ventana = carga();
    auto* margen = control<QCheckBox>(*ventana, "chkIncluirMargen");
    auto* resumido = control<QCheckBox>(*ventana, "chkMargenResumido");
    auto* ofertas = control<QCheckBox>(*ventana, "ChkArticulosEnOferta");
    auto* desde = control<QLineEdit>(*ventana, "txtfields_11");
    auto* hasta = control<QLineEdit>(*ventana, "txtfields_12");
    auto* selectivo = control<QCheckBox>(*ventana, "ChkSelectivo");
    // The load does not couple the boxes: margin starts unticked, yet the summary box is enabled.
    EXPECT_TRUE(resumido->isEnabled()); // the load does not couple them
    EXPECT_FALSE(desde->isEnabled()); // the box opens unticked
    EXPECT_TRUE(hasta->isEnabled());

    // Unticking margin clears and disables the summary box; ticking it again only enables it.
    margen->setChecked(true);
    resumido->setChecked(true);
    margen->setChecked(false);
    EXPECT_FALSE(resumido->isChecked() || resumido->isEnabled());
    margen->setChecked(true);
    EXPECT_TRUE(resumido->isEnabled());
    EXPECT_FALSE(resumido->isChecked());

    // Shown and active so ticking offers can move the focus into the from-date field.
    ventana->show();
    QApplication::setActiveWindow(ventana.get());
    ofertas->setChecked(true);
    EXPECT_TRUE(desde->isEnabled() && hasta->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), desde);
    ofertas->setChecked(false);
    EXPECT_FALSE(desde->isEnabled());
    EXPECT_TRUE(hasta->isEnabled());

    // Selective swaps the combo for the condition list and disables the price frame and the zero
    // box, but keeps the column ticks.
    ventana->ChkFiltro()[2]->setChecked(true);
    selectivo->setChecked(true);
    EXPECT_EQ(visibles(*ventana, { "CmbCpra_Vta", "lstCondiciones" }), ".v");
    EXPECT_FALSE(control<QGroupBox>(*ventana, "FrmPrecios")->isEnabled());
    EXPECT_FALSE(control<QCheckBox>(*ventana, "chkIncluirEnCero")->isEnabled());
    EXPECT_TRUE(ventana->ChkFiltro()[2]->isChecked());
    selectivo->setChecked(false);
    EXPECT_EQ(visibles(*ventana, { "CmbCpra_Vta", "lstCondiciones" }), "v.");
    // Unticking selective enables every column again.
    for (const QCheckBox* columna : ventana->ChkFiltro())
        EXPECT_TRUE(columna->isEnabled());
    ventana->hide();

    // Stored with offers ticked, the next load enables the from-date: the enabling follows the
    // restored box.
    ofertas->setChecked(true);
    m_estado.GuardaEstadoFormulario(ventana.get());
    EXPECT_TRUE(control<QLineEdit>(*carga(), "txtfields_11")->isEnabled());
}

TEST_F(Rp_TarifolioTest, toolbar_keys_set_the_destination_and_print)
{
    const auto ventana = carga();
    auto* barra = control<TBarRep>(*ventana, "TBarRep1");
    using D = Rp_Tarifolio::Destino;

    // TEMP points at the test folder, where the e-mail key is expected to ask for its report file.
    testsupport::environment().setVariable(QStringLiteral("TEMP"), m_dir.path());
    // Cleared so the check below sees only the name this run asked for.
    RT_Crystal2::gArchivoRptTemporal.clear();
    // Keys match in any letter case, and "nada" is no key: five keys give four prints.
    for (const char* clave : { "pantalla", "IMPRESORA", "Mensaje", "PANTALLA", "nada" })
        Q_EMIT barra->BotonClick(QLatin1String(clave));

    // The e-mail key asked for a new report file in the temporary folder (named by the time).
    EXPECT_EQ(RT_Crystal2::gArchivoRptTemporal, m_dir.path() + QStringLiteral("/103045.RPT"));
    EXPECT_EQ(ventana->destinos, (QList<D> { D::Pantalla, D::Impresora, D::Archivo, D::Pantalla }));
    EXPECT_EQ(ventana->porMail, (QList<bool> { false, false, true, false }));
    // The e-mail flag holds only for its own print.
    EXPECT_FALSE(ventana->EnviarPorMail());

    // Consultar reaches ConsultarCampo, counted since there is no folder, and the printer button
    // prints once more.
    Q_EMIT barra->BotonClick(QStringLiteral("Consultar"));
    control<QToolButton>(*barra, "botonIMPRESORA")->click();

    EXPECT_EQ(ventana->consultas, 1);
    EXPECT_EQ(ventana->destinos.mid(4), QList<D> { D::Impresora });
}

TEST_F(Rp_TarifolioTest, closing_stores_the_state_and_ends_the_program)
{
    for (const char* como : { "CERRAR", "cerrar", "ventana" }) {
        // A fresh fake per run, so calls counts only this close.
        testsupport::programEnd() = testsupport::FakeProgramEnd();
        const auto ventana = carga();
        // The word written in txtfields_3 must appear in the saved state, so each run proves its
        // own save.
        control<QLineEdit>(*ventana, "txtfields_3")->setText(QLatin1String(como));
        ventana->show();

        // Closing the window and the CERRAR key in either case both end the program; the fake ends
        // it by throwing ProgramEnded.
        if (QByteArray(como) == "ventana")
            EXPECT_THROW(ventana->close(), testsupport::ProgramEnded);
        else
            EXPECT_THROW(
                Q_EMIT control<TBarRep>(*ventana, "TBarRep1")->BotonClick(QLatin1String(como)),
                testsupport::ProgramEnded);

        EXPECT_EQ(testsupport::programEnd().calls(), 1) << como;
        EXPECT_FALSE(ventana->isVisible());
        IniFile ini;
        ASSERT_TRUE(ini.load(m_estado.archivo()));
        // The state's section is named by form, list type and user: V for sales, then ADMIN.
        EXPECT_EQ(
            ini.value(QStringLiteral("Rp_Tarifolio#V|ADMIN"), QStringLiteral("txtfields_3.Text")),
            QLatin1String(como));
    }
}

TEST_F(Rp_TarifolioTest, templates_are_saved_listed_applied_and_deleted_from_the_template_toolbar)
{
    const auto ventana = carga();
    auto* caja = control<QComboBox>(*ventana, "CboPlantilla");
    auto* descripcion = control<QLabel>(*ventana, "lblDescDep");
    // The name, the warehouse and its description, the labels box, the sort by name and class 3.
    const auto estado = [&] {
        return textos(*ventana, { "txtfields_2", "txtfields_10" })
            << descripcion->text()
            << marcas(*ventana, { "ChkEtiquetas", "OptOrden_1", "ChkFiltro_3" });
    };
    // Apostrophes in the name field and in the template name must survive saving and applying.
    escribe(*ventana, { { "txtfields_2", "Ferretería O'Higgins" }, { "txtfields_10", "   2" } });
    tilda(*ventana, { "ChkEtiquetas", "OptOrden_1", "ChkFiltro_3" });

    plantilla(*ventana, "D'Angelo", "Grabar");
    // A template can keep a warehouse code that does not exist.
    escribe(*ventana, { { "txtfields_10", "   7" } }); // no such warehouse
    plantilla(*ventana, "Depósito 7", "Grabar");

    // Both templates are listed and the last one saved is current.
    EXPECT_EQ(items(caja), (QStringList { "D'Angelo", "Depósito 7" }));
    EXPECT_EQ(caja->currentText(), QStringLiteral("Depósito 7"));

    escribe(*ventana, { { "txtfields_2", "Otro" }, { "txtfields_10", "   1" } });
    control<QCheckBox>(*ventana, "ChkEtiquetas")->setChecked(false);
    control<QCheckBox>(*ventana, "ChkFiltro_3")->setChecked(false);
    tilda(*ventana, { "OptOrden_4" });

    plantilla(*ventana, "D'Angelo"); // the button face applies

    // The description follows the applied code, so the stock column printed is that warehouse's.
    EXPECT_EQ(estado(), (QStringList { "Ferretería O'Higgins", "2", "Salón de Ventas", "xxx" }));
    EXPECT_EQ(caja->currentText(), QStringLiteral("D'Angelo"));

    plantilla(*ventana, "Depósito 7", "Aplicar");

    // Applying warehouse 7 leaves '...' with no message, unlike leaving the field with an unknown
    // code.
    EXPECT_EQ(estado().mid(1, 2), (QStringList { "7", "..." }));
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());

    // A name with no template changes nothing.
    escribe(*ventana, { { "txtfields_2", "Sin cambios" } });
    plantilla(*ventana, "Inexistente");
    EXPECT_EQ(estado().first(), QStringLiteral("Sin cambios"));

    // The first deletion is refused with No and changes nothing; the second, answered Yes, removes
    // it.
    testsupport::messages().answer(Msg::No);
    plantilla(*ventana, "D'Angelo", "Eliminar");
    EXPECT_EQ(items(caja), (QStringList { "D'Angelo", "Depósito 7" }));
    testsupport::messages().answer(Msg::Yes);
    plantilla(*ventana, "D'Angelo", "Eliminar");

    ASSERT_EQ(testsupport::messages().shown().size(), 2);
    for (const testsupport::ShownBox& caja : testsupport::messages().shown()) {
        EXPECT_EQ(caja.text, QStringLiteral("Seguro desea borrar la plantilla D'Angelo"));
        EXPECT_EQ(caja.title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(caja.style, Msg::YesNo + Msg::DefaultButton2);
    }
    EXPECT_EQ(items(caja), QStringList { "Depósito 7" });
    // With the current template gone the combo shows General.
    EXPECT_EQ(caja->currentText(), QStringLiteral("General"));

    testsupport::messages().answer(Msg::Yes);
    plantilla(*ventana, "Depósito 7", "Eliminar");
    // Once none remain, General is the only item.
    EXPECT_EQ(items(caja), QStringList { "General" });
}

TEST_F(Rp_TarifolioTest, a_template_of_the_other_mode_leaves_out_what_this_mode_hides)
{
    // Both modes with RETAIL: purchases show the classes 1 to 3, sales the classes 4 to 8.
    prepara(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'RETAIL'"));
    // Purchases save classes 1 and 2, which sales with retail hides; sales save 5 and 6, which
    // purchases hide.
    const struct
    {
        const char* nombre;
        const char* guardaEn;
        const char* aplicaEn;
        const char* caja; // the other mode's box, ticked when saved
        int clases[2]; // classes ticked when saved, hidden where applied
        const char* visibles;
    } filas[] = {
        { "Compras", "C", "", "chkAnalisisCostos", { 1, 2 }, "v...vvvvv" },
        { "Ventas", "", "C", "ChkSelectivo", { 5, 6 }, "vvvv....." },
    };
    for (const auto& fila : filas) {
        {
            const auto origen = carga(QLatin1String(fila.guardaEn));
            tilda(*origen, { fila.caja, "ChkEtiquetas" });
            for (int clase : fila.clases)
                origen->ChkFiltro()[clase]->setChecked(true);
            // Column 0 is unticked so the applied template leaves every column unticked.
            origen->ChkFiltro()[0]->setChecked(false);
            // Saved inside a scope, so the source window is gone before the other mode loads.
            plantilla(*origen, fila.nombre, "Grabar");
        }
        const auto ventana = carga(QLatin1String(fila.aplicaEn));
        EXPECT_TRUE(items(control<QComboBox>(*ventana, "CboPlantilla"))
                        .contains(QLatin1String(fila.nombre)));

        // Applying in the other mode must leave out its box and hidden classes.
        plantilla(*ventana, fila.nombre, "Aplicar");

        // The normal and single-condition layouts, price columns usable.
        EXPECT_EQ(marcas(*ventana, { "ChkEtiquetas", fila.caja }), QStringLiteral("x."));
        // The other mode's box stays hidden, with the normal list frames and no list picker.
        EXPECT_EQ(visibles(*ventana, { fila.caja, "Frame1", "Frame5", "Frame9" }), ".vv.");
        EXPECT_TRUE(control<QGroupBox>(*ventana, "FrmPrecios")->isEnabled());
        // Hidden classes come back unticked, as does column 0, so all nine ticks are '.'.
        EXPECT_EQ(columnas(*ventana), QLatin1String(fila.visibles) + QStringLiteral(" ........."))
            << fila.caja;
        for (const QCheckBox* columna : ventana->ChkFiltro())
            EXPECT_TRUE(columna->isEnabled());
    }
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

namespace {

// The window with the program's own start-up, on a parameter string of its own in place of the
// command line.
class VentanaConInicio final : public Rp_Tarifolio
{
public:
    explicit VentanaConInicio(QString parametros)
        : m_parametros(std::move(parametros))
    {
    }

protected:
    void IniciaAplicacion() override
    {
        // The start-up hands back a connection string through this; it is not used further here.
        QString cadenaConexion;
        ::IniciaAplicacion(false, m_parametros, cadenaConexion, adUseClient);
    }

private:
    QString m_parametros;
};

// Every entry under `carpeta` with its size and time: what a run must leave as it was.
QStringList contenido(const QString& carpeta)
{
    // Path, size and modification time to the millisecond of every entry, hidden ones included.
    QStringList entradas;
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entradas << info.filePath() + u' ' + QString::number(info.size()) + u' '
                + info.lastModified().toString(Qt::ISODateWithMs);
    }
    // Sorted so two listings compare whatever order the iterator walked in.
    entradas.sort();
    return entradas;
}

// Takes write permission from `carpeta` and everything in it, as an installation has it, or
// gives it back to its owner.
void soloLectura(const QString& carpeta, bool si)
{
    QStringList rutas { carpeta };
    QDirIterator it(carpeta, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        rutas << it.next();
    // All write flags are cleared to lock; unlocking sets only owner and user write, enough for
    // the owner to remove the temporary folder.
    constexpr QFile::Permissions escritura
        = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
    // std::as_const keeps the range-for from detaching the list.
    for (const QString& ruta : std::as_const(rutas)) {
        const QFile::Permissions permisos = QFileInfo(ruta).permissions();
        QFile::setPermissions(
            ruta, si ? permisos & ~escritura : permisos | QFile::WriteOwner | QFile::WriteUser);
    }
}

} // namespace

// An installation's program folder is read-only: the program starts from it, with the database
// elsewhere, reaches its window and writes nothing there. Root writes anywhere, so as root the
// same test is run once more as another account, for whom the folder is read-only indeed.
TEST_F(Rp_TarifolioTest, starts_from_a_read_only_program_folder)
{
    QTemporaryDir programa;
    ASSERT_TRUE(QDir(programa.path()).mkpath(QStringLiteral("Styles/iTunes")));
    // The stylesheet is in the program folder before it is locked.
    ASSERT_TRUE(QFile::copy(testsupport::copyForAnotherAccount(
                                QStringLiteral(RP_SHARE_DIR "/styles/iTunes/Normalitunes.ini")),
        programa.filePath(QStringLiteral("Styles/iTunes/Normalitunes.ini"))));
    // RP_TARIFOLIO_HOME points the program at this folder.
    testsupport::environment().setVariable(QStringLiteral("RP_TARIFOLIO_HOME"), programa.path());
    // Taken before locking, to compare with the folder after the run.
    const QStringList antes = contenido(programa.path());
    // The start-up's display service is the Qt one for this run.
    Dll_DisplayQt cartel;
    const ScopedService<Dll_Display> cartelServicio(cartel);
    // The parameter string names the SQLite server, the demo database file, the user, an empty
    // additional parameter (sales) and a cash number.
    VentanaConInicio ventana(QStringLiteral("@server=SQLITE;@dbname=") + m_file
        + QStringLiteral(";@usuario=ADMIN;@Password=admin;@ParametroAdicional=;@Caja=1"));

    soloLectura(programa.path(), true);
    {
        // The guard unlocks the folder even when Form_Load throws, so the temporary folder can
        // still be removed.
        const auto devuelve = qScopeGuard([&] { soloLectura(programa.path(), false); });
        ASSERT_NO_THROW(ventana.Form_Load());
    }

    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    EXPECT_TRUE(m_objects.gDB.gOpenFlag);
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Listas de Precios de Ventas"));
    // Nine entries: the empty first one and the eight conditions.
    EXPECT_EQ(control<QComboBox>(ventana, "CmbCpra_Vta")->count(), 9);
    // Not one entry in the program folder changed in size or time.
    EXPECT_EQ(contenido(programa.path()), antes);
    // The lookups' masks, which the program could not write beside itself, are in the data
    // folder, every record whole and naming the table its lookup reads.
    QFile mascaras(dataFolder() + QStringLiteral("/consultas.qzk"));
    ASSERT_TRUE(mascaras.open(QIODevice::ReadOnly));
    const QByteArray registros = mascaras.readAll();
    // Whole fixed-length records: the size is a multiple of the record length.
    EXPECT_EQ(registros.size() % MascarasConsulta::LongitudRegistro, 0);
    QStringList tablas;
    // Decoded one record at a time; the table names are trimmed since they are padded.
    for (qsizetype at = 0; at < registros.size(); at += MascarasConsulta::LongitudRegistro)
        tablas << MascarasConsulta::Decodifica(
            registros.mid(at, MascarasConsulta::LongitudRegistro))
                      .Tabla.trimmed();
    EXPECT_EQ(tablas,
        QStringList({ "V_MA_ARTICULOS", "VT_CLIENTES", "VT_PROVEEDORES", "MA_CONTACTOS",
            "V_TA_VENDEDORES", "V_TA_TECNICOS", "V_MA_MANTENIMIENTOS", "MA_CUENTAS", "V_TA_Tareas",
            "V_TA_UnidadNegocio", "V_TA_DEPOSITO" }));

    // As root the folder was never read-only, so the test asks to be run again as another account.
    if (geteuid() == 0)
        testsupport::expectPassAsAnotherAccount("the program folder was read-only for nobody here");
}

// The files the program adds to start in the data folder as copies of an installation's, whose
// files are read-only for everyone, their owner too: each copy is its account's to write. Root
// writes any file, so as root the copies' mode tells it, and the test then runs as another
// account, for whom a read-only copy would refuse the first addition.
TEST(Rp_TarifolioInstalacion, adds_to_the_files_of_a_read_only_installation)
{
    QTemporaryDir programa;
    // The program folder is an empty temporary folder, filled with the three files below before it
    // is locked.
    testsupport::environment().setVariable(QStringLiteral("RP_TARIFOLIO_HOME"), programa.path());
    // Each file's content before and the content expected after one addition: a line of bases, a
    // column-width record and an ini key.
    const struct
    {
        const char* nombre;
        QByteArray antes;
        QByteArray despues;
    } archivos[] = {
        { "BASES.TXT", "A / B,A,A,X,B\r\n",
            "A / B,A,A,X,B\r\nC / D,C,C," + gUtilidades().Encripta(QStringLiteral("C")).toLatin1()
                + ",srv\r\n" },
        { "CONSULTASLEN.qzk", "\"MA_CUENTAS\",\"1000|\"\r\n",
            "\"MA_CUENTAS\",\"1000|\"\r\n\"VT_MA_ARTICULOS\",\"1440|4500|\"\r\n" },
        { "ZR417px.INI", "[General]\r\nClave=1\r\n", "[General]\r\nClave=1\r\nOtra=2\r\n" },
    };
    for (const auto& archivo : archivos)
        testsupport::writeFile(programa.filePath(QLatin1String(archivo.nombre)), archivo.antes);
    // Locked like an installation; the guard unlocks on any exit.
    soloLectura(programa.path(), true);
    const auto devuelve = qScopeGuard([&] { soloLectura(programa.path(), false); });
    // Cleared before and after so no other test's value for it is used here or carries on.
    LBM_Common::gArchivoBases.clear();

    ASSERT_NO_THROW(LBM_Common::GrabarConexionBases(QStringLiteral("C / D"), QStringLiteral("C"),
        QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("srv"), QString(), false));
    ASSERT_NO_THROW(ColumnWidthFile::grabar(
        ColumnWidthFile::rutaParaGrabar(), QStringLiteral("VT_MA_ARTICULOS"), { 1440, 4500 }));
    EXPECT_TRUE(LectorIni().EscribeIni(QStringLiteral("ZR417px.INI"), QStringLiteral("General"),
        QStringLiteral("Otra"), QStringLiteral("2")));

    LBM_Common::gArchivoBases.clear();
    for (const auto& archivo : archivos) {
        // Each addition must land in the data folder's copy, which keeps the old content.
        const QString copia = dataFolder() + u'/' + QLatin1String(archivo.nombre);
        EXPECT_EQ(testsupport::readFile(copia), archivo.despues) << archivo.nombre;
        // Each copy must be writable by its owner and readable by all.
        EXPECT_EQ(QFileInfo(copia).permissions() & 0x0777,
            QFile::WriteUser | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther)
            << archivo.nombre;
    }
    // As root the installation was never read-only, so the test asks to be run again as another
    // account.
    if (geteuid() == 0)
        testsupport::expectPassAsAnotherAccount("the installation was read-only for nobody here");
}

namespace {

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
        // A fatal failure in the base set-up ends SetUp here; gtest then skips the test body.
        if (HasFatalFailure())
            return;
        // Colours are read as 0xBBGGRR: 0xFFFF00 is QColor(0, 255, 255) and 0x0000FF is
        // QColor(255, 0, 0), the pair the focus test expects.
        m_globales.gColorFondo = 0xFFFF00; // cyan
        m_globales.gColorLetra = 0x0000FF; // red
    }

    void TearDown() override
    {
        // Checked before the window is hidden: a queued step left over means a scripted lookup
        // never opened.
        EXPECT_TRUE(m_modal.pasos.empty()) << "a scripted lookup was never shown";
        // m_ventana is still null when a test never loaded a window.
        if (m_ventana)
            m_ventana->hide();
    }

    // The window loaded in the mode of `parametro`, shown and active, with nothing focused yet.
    VentanaPrueba& carga(const QString& parametro = QString())
    {
        // Set before Form_Load, which takes the mode from it.
        m_inicio.gParametroAdicional = parametro;
        // With the test folder as program folder, VentanaPrueba writes the masks and lets
        // ConsultarCampo run the real lookups.
        m_ventana = std::make_unique<VentanaPrueba>(m_file, m_dir.path());
        m_ventana->Form_Load();
        EXPECT_TRUE(gDB().gOpenFlag);
        // Shown and activated so focus, keys and clicks reach the fields as the operator's would.
        m_ventana->show();
        QApplication::setActiveWindow(m_ventana.get());
        return *m_ventana;
    }

    // Fields are found by DataField; an unknown name records a failure and returns null.
    QLineEdit* campo(const char* dataField) const
    {
        for (QLineEdit* c : m_ventana->txtfields()) {
            if (c->property("DataField").toString() == QLatin1String(dataField))
                return c;
        }
        ADD_FAILURE() << dataField;
        return nullptr;
    }
    // Looked up on each call because carga replaces the window.
    TBarRep* barra() const { return m_ventana->findChild<TBarRep*>(QStringLiteral("TBarRep1")); }
    QString deposito() const
    {
        return m_ventana->findChild<QLabel*>(QStringLiteral("lblDescDep"))->text();
    }
    // The ASSERT only leaves this helper; the calling test goes on with the failure recorded.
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
            // The focus is put on another field first, the last or, when c is the last, the first,
            // so the click must open the clicked field's lookup.
            QLineEdit* otro = m_ventana->txtfields().constLast() == c
                ? m_ventana->txtfields().constFirst()
                : m_ventana->txtfields().constLast();
            enfoca(otro);
            QTest::mouseClick(c, Qt::RightButton);
            break;
        }
        case Via::Boton:
            // The toolbar button acts on the focused field.
            enfoca(c);
            barra()->findChild<QToolButton*>(QStringLiteral("botonCONSULTAR"))->click();
            break;
        case Via::TeclaF3:
            enfoca(c);
            // F3 goes to the field itself, so the toolbar's hot key must pass through a focused
            // field.
            QTest::keyClick(c, Qt::Key_F3);
            break;
        }
    }

    // The next lookup shown must be a dialog of type D; `paso` works it.
    template <typename D> void alMostrar(std::function<void(D&)> paso)
    {
        // Steps run in queue order, one per shown dialog; qobject_cast rejects a dialog of another
        // class before paso runs.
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
            // An unknown column gives an index of 0 and thus -1 here, which the ASSERT stops.
            const int col = dlg.modelo().IndiceColumna(columna) - 1;
            ASSERT_GE(col, 0) << columna.toStdString();
            ASSERT_GT(dlg.modelo().rowCount(), fila);
            // Aceptar confirms the row selected here; the value is read from the model for
            // comparison with the field.
            dlg.seleccionarFila(fila);
            valor = dlg.modelo().texto(fila, col);
            dlg.CmdAceptar_Click();
        });
    }

    // First column of each row; a statement that does not open gives an empty list.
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

    // Services are declared after their objects, so each is removed before its object is
    // destroyed.
    ConsultasPrograma m_consultas;
    ScopedService<ConsultasPrograma> m_consultasService { m_consultas };
    FormularioModalGuionado m_modal;
    ScopedService<FormularioModal> m_modalService { m_modal };
    // Destroyed first, while the services are still registered.
    std::unique_ptr<VentanaPrueba> m_ventana;
};

} // namespace

TEST_F(Rp_TarifolioCampos, grid_lookups_fill_the_field_and_move_on)
{
    // List lookups are checked as the whole statement; the others by table only.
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
    // A first load so the masks path is set before it is checked.
    carga();
    // The start-up hands the lookup object the query masks; the report folder is the program's.
    EXPECT_EQ(gConsultas().gRutaMascaraConsultas, m_dir.filePath(QStringLiteral("consultas.qzk")));
    DLL_Print reporte;
    ScopedService<DLL_Print> reporteService(reporte);
    // The report folder set through the program links must reach the registered print object.
    EnlacesPrograma().CarpetaSistemaInformes(QStringLiteral("/opt/programa/"));
    EXPECT_EQ(reporte.pPathSistema, QStringLiteral("/opt/programa/"));
    for (const auto& caso : casos) {
        // The trace tells apart the cases that share a field.
        SCOPED_TRACE(
            std::string(caso.dataField) + " by " + std::to_string(int(caso.via)) + " " + caso.modo);
        // A fresh window per case, so nothing carries over.
        carga(QLatin1String(caso.modo));
        QLineEdit* c = campo(caso.dataField);
        // A text no lookup returns: a pick must replace it, a cancel must clear it.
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

        // One dialog per case; the count is reset since the service keeps it across loads.
        EXPECT_EQ(m_modal.mostrados, 1);
        m_modal.mostrados = 0;
        // Whole statement for list lookups, the FROM clause in any letter case for the rest.
        if (caso.sql.startsWith(QLatin1String("SELECT")))
            EXPECT_EQ(sql.trimmed().toStdString(), caso.sql.toStdString());
        else
            EXPECT_TRUE(sql.contains(caso.sql, Qt::CaseInsensitive)) << sql.toStdString();
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        if (caso.fila < 0) {
            EXPECT_EQ(c->text(), QString());
            // An empty warehouse is no warehouse, and nothing to tell.
            EXPECT_EQ(deposito(), QStringLiteral("..."));
            // What follows concerns picks only.
            continue;
        }
        // The grid's padded value, e.g. '   4', reaches the field trimmed.
        EXPECT_FALSE(valor.trimmed().isEmpty());
        EXPECT_EQ(c->text(), valor.trimmed());
        // Enter after the lookup: the focus went on to the next field, which the lookup button
        // now works on.
        const qsizetype siguiente = m_ventana->txtfields().indexOf(QApplication::focusWidget());
        // -1 would mean the focus left the text fields.
        EXPECT_GE(siguiente, 0);
        EXPECT_NE(QApplication::focusWidget(), c);
        // CampoActual follows the focus to the next field.
        EXPECT_EQ(m_ventana->CampoActual(), siguiente);
        // A warehouse pick must show the one description the view has for the trimmed code.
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
        // Shows and activates the dialog so the keys reach it, then keeps what the script picked.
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
            // Two Downs from row 0 reach row 2, the third row.
            return dlg.modelo().texto(2, 0).trimmed();
        },
        tercera);
    QString tecleada;
    teclado(
        [](Lib_FrmCons3& dlg) {
            // Typing searches from the first key; Down takes the focus back to the list, which
            // stands on the row found, and Enter takes it.
            const QString ultima = dlg.modelo().texto(dlg.modelo().rowCount() - 1, 0).trimmed();
            // The last row's code, typed, must be found past the first rows.
            QTest::keyClicks(QApplication::focusWidget(), ultima);
            for (const Qt::Key tecla : { Qt::Key_Down, Qt::Key_Return })
                QTest::keyClick(QApplication::focusWidget(), tecla);
            return ultima;
        },
        tecleada);

    // The first F3 gets the arrow script, the second the typing, in queue order.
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
    // Trimmed codes longer than two characters, sorted, give two distinct families.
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
            // Tree keys are the code with 'A' in front.
            for (int nodo = 0; nodo < dlg.modelo().count(); ++nodo) {
                if (dlg.modelo().key(nodo) == u'A' + caso.codigo)
                    dlg.seleccionarNodo(nodo);
            }
            dlg.CmdAceptar_Click();
        });

        abre(c, caso.via);

        EXPECT_TRUE(sql.contains(QLatin1String("V_TA_FAMILIAS"), Qt::CaseInsensitive));
        // A pick gives the trimmed code and '*'; the cancel case expects an empty field.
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
        // A fresh fake per case, so its answer and recorded dates are this case's only.
        testsupport::datePickers() = testsupport::FakeDatePicker();
        testsupport::datePickers().answer(caso.elegida);

        // The right click opens the date picker, not a lookup dialog.
        QTest::mouseClick(c, Qt::RightButton);

        EXPECT_EQ(c->text(), QLatin1String(caso.esperado));
        // Opened on the field's date read day first: 1 February 2024.
        EXPECT_EQ(testsupport::datePickers().initialDates(), QList<QDate> { QDate(2024, 2, 1) });
        EXPECT_EQ(m_modal.mostrados, 0);
    }
}

TEST_F(Rp_TarifolioCampos, the_focused_field_shows_the_focus_colours)
{
    carga();
    const QColor cian(0, 255, 255);
    const QColor rojo(255, 0, 0);
    // No field focused, no lookup.
    EXPECT_FALSE(barra()->ConsultaHabilitada());

    QLineEdit* anterior = nullptr;
    for (int i = 0; i < m_ventana->txtfields().size(); ++i) {
        QLineEdit* c = m_ventana->txtfields().at(i);
        // Disabled fields cannot take focus.
        if (!c->isEnabled())
            continue;
        enfoca(c);

        EXPECT_EQ(c->palette().color(QPalette::Base), cian) << i;
        EXPECT_EQ(c->palette().color(QPalette::Text), rojo) << i;
        // The focused field's index in txtfields.
        EXPECT_EQ(m_ventana->CampoActual(), i);
        EXPECT_TRUE(barra()->ConsultaHabilitada());
        if (anterior) {
            // The field left goes back to white on black.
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
    // Sent only to the field, with the reason Qt uses when another window activates; the focus
    // stays.
    QFocusEvent salida(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(c, &salida);
    EXPECT_EQ(c->palette().color(QPalette::Base), cian);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

TEST_F(Rp_TarifolioCampos, enter_moves_on_and_makes_a_family_code_a_pattern)
{
    // Only family fields get '*', and only for non-blank text holding no '*'.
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
    // The last case's Enter on warehouse 1 resolved its description.
    EXPECT_EQ(deposito(), QStringLiteral("Depósito Central"));
}

TEST_F(Rp_TarifolioCampos, keys_pass_the_entry_rules_and_the_toolbar_hot_keys)
{
    carga();
    QLineEdit* rubro = campo("RubroDesde");
    const QList<QLineEdit*>& campos = m_ventana->txtfields();
    const int i = int(campos.indexOf(rubro));

    enfoca(rubro);
    // Both letter cases and a digit pass this field's entry rules.
    QTest::keyClicks(rubro, QStringLiteral("Ab1"));
    EXPECT_EQ(rubro->text(), QStringLiteral("Ab1"));
    // Down and Up step through txtfields order without touching the text.
    QTest::keyClick(rubro, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), campos.at(i + 1));
    QTest::keyClick(campos.at(i + 1), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), rubro);
    EXPECT_EQ(rubro->text(), QStringLiteral("Ab1"));

    // F5 prints to the screen from inside a field; the field keeps the focus.
    QTest::keyClick(rubro, Qt::Key_F5);
    // F6 prints to the printer; the focus and text stay.
    QTest::keyClick(rubro, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), rubro);
    EXPECT_EQ(rubro->text(), QStringLiteral("Ab1"));

    // From any control; Tab goes round the window's controls and through the report toolbar.
    QCheckBox* casilla = m_ventana->ChkFiltro().at(1);
    casilla->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), casilla);
    // F5 still prints from a price column box.
    QTest::keyClick(casilla, Qt::Key_F5);
    using D = Rp_Tarifolio::Destino;
    // Three prints, in key order: F5 and F6 from the field, then F5 from the box.
    EXPECT_EQ(m_ventana->destinos, (QList<D> { D::Pantalla, D::Impresora, D::Pantalla }));
    QWidget* pantalla = barra()->findChild<QWidget*>(QStringLiteral("botonPANTALLA"));
    ASSERT_NE(pantalla, nullptr);
    bool alcanzado = false;
    // At most 200 Tabs, so the walk cannot loop forever.
    for (int i = 0; i < 200 && !alcanzado; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        alcanzado = QApplication::focusWidget() == pantalla;
    }
    EXPECT_TRUE(alcanzado);
}

TEST_F(Rp_TarifolioCampos, leaving_the_warehouse_field_checks_its_code)
{
    // Trimmed codes match; unknown codes warn once, blank ones only reset the label.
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
        // Preset so each case shows the label was rewritten.
        m_ventana->findChild<QLabel*>(QStringLiteral("lblDescDep"))
            ->setText(QStringLiteral("previo"));
        testsupport::messages().clear();
        // The expected warning needs a queued answer.
        if (caso.aviso)
            testsupport::messages().answer(Msg::Ok);
        enfoca(c);
        c->setText(QLatin1String(caso.texto));

        // Moving the focus away runs the check.
        enfoca(otro);

        EXPECT_EQ(deposito(), QString::fromUtf8(caso.descripcion));
        // The field keeps its text exactly, spaces included.
        EXPECT_EQ(c->text(), QLatin1String(caso.texto));
        if (caso.aviso) {
            ASSERT_EQ(testsupport::messages().shown().size(), 1);
            const testsupport::ShownBox caja = testsupport::messages().shown().first();
            EXPECT_EQ(caja.text, QStringLiteral("Depósito inexistente."));
            EXPECT_EQ(caja.title, QStringLiteral("Aviso al usuario"));
            EXPECT_EQ(caja.style, Msg::Information + Msg::OkOnly);
        } else {
            EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        }
    }
}

TEST_F(Rp_TarifolioCampos, a_print_from_the_warehouse_field_carries_the_typed_warehouse)
{
    // Each print carries the description of the code in the field at that moment, '...' when it is
    // empty.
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
