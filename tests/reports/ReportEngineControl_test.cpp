/*
 * Runs ImprimirReporteCrystal end to end through ReportEngineControl over the demo database, using
 * a small report definition written into the test folder. Each test picks a destination on the
 * registered DLL_Print and prints. It then checks the files produced, read back with PdfTools or
 * as bytes, the boxes the driver showed, or what test doubles for the printer output and the
 * please-wait banner observed. aArchivo sets a file destination with its name and format. imprime
 * always sorts descending by report name and selects names like "RP_ListaPreciosRubro*".
 */
#include "reports/ReportEngineControl.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <QLabel>

#include <gtest/gtest.h>

#include "formhelpers/Dll_DisplayQt.h"
#include "formhelpers/Lbf_CtrlDisplay.h"
#include "reportengine/PageSink.h"
#include "reportengine/PdfTools.h"
#include "reports/DLL_Print.h"
#include "reports/RT_Crystal2.h"
#include "reports/ReportOutputs.h"
#include "support/DemoDatabaseTest.h"
#include "support/FakeDialogs.h"
#include "support/TestFiles.h"

using namespace RT_Crystal2;

namespace {

// The report table of the demo database as a report: a title and a footer the caller may
// override, one line per report name.
const char* const Definicion = R"RPT(<report version="1" name="RP_Reportes" title="Reportes">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <styles><style name="default" font="Arial" size="9"/></styles>
  <data><table name="TA_REPORTES"/></data>
  <formulas>
    <formula name="Titulo" type="text">'TITULO ORIGINAL'</formula>
    <formula name="Pie" type="text">'PIE ORIGINAL'</formula>
  </formulas>
  <pageHeader height="10"><field x="0" y="0" width="190" height="6" expr="{@Titulo}"/></pageHeader>
  <detail height="5"><field name="Nombre" x="0" y="0" width="150" height="5" expr="{TA_REPORTES.NOMBRE}"/></detail>
  <reportFooter height="8"><field x="0" y="1" width="150" height="5" expr="{@Pie}"/></reportFooter>
</report>)RPT";

class ReportEngineControlTest : public testsupport::DemoDatabaseTest
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first, because m_dir and m_objects, used below, belong to the base
        // class.
        DemoDatabaseTest::SetUp();
        abrePrincipal();
        testsupport::messages().clear();
        m_definicion = m_dir.filePath(QStringLiteral("RP_Reportes.rpt"));
        testsupport::writeFile(m_definicion, Definicion);
        // Names the demo database's data source with an empty user and password.
        m_conexion = QStringLiteral("DSN=%1; UID=; PWD=").arg(m_objects.gDB.gDBName);
    }

    // Only the first formula slot can be set; the sub-report and caption outputs are locals that
    // are discarded after the call.
    void imprime(const FormulaOpcional& formula1 = std::nullopt)
    {
        QString sub1;
        QString sub2;
        QString titulo;
        // The leading "-" gives the descending order checked later, with RP_ListaPreciosRubro_Sel
        // before RP_ListaPreciosRubro.
        ImprimirReporteCrystal(m_definicion, { QStringLiteral("-{TA_REPORTES.NOMBRE}") },
            QStringLiteral("{TA_REPORTES.NOMBRE} like 'RP_ListaPreciosRubro*'"), m_conexion,
            formula1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, sub1, sub2, QString(),
            QString(), Value(qint32(0)), false, false, titulo);
    }

    void aArchivo(const QString& archivo, int formato)
    {
        // The file name is set through DLL_Print by property name, while the format goes through
        // AsignarPropiedadReporte.
        m_reporte.DestinoImpresion(DLL_Print::DestinoArchivo);
        m_reporte.AsignaPropiedad(QStringLiteral("PrintFileName"), archivo);
        AsignarPropiedadReporte(QStringLiteral("PrintFileType"), Value(qint32(formato)));
    }

    ReportEngineControl m_control;
    ScopedService<ReportControl> m_controlService { m_control };
    DLL_Print m_reporte;
    ScopedService<DLL_Print> m_reporteService { m_reporte };
    QString m_definicion;
    QString m_conexion;
};

// Each print is a job of its own: the first takes the formula list, a slot's formula, the sort
// and the selection into its PDF; the next ones, to a spreadsheet, a CSV and a saved report, take
// the definition's own formulas, and the saved report exports to a PDF and a CSV later.
TEST_F(ReportEngineControlTest, each_print_is_a_fresh_job_and_a_saved_report_exports_later)
{
    const QString pdf = m_dir.filePath(QStringLiteral("lista.pdf"));
    const QString xlsx = m_dir.filePath(QStringLiteral("lista.xlsx"));
    const QString csv = m_dir.filePath(QStringLiteral("lista.csv"));
    const QString guardado = m_dir.filePath(QStringLiteral("guardado.RPT"));
    const QString exportado = m_dir.filePath(QStringLiteral("exportado.pdf"));
    const QString csvGuardado = m_dir.filePath(QStringLiteral("guardado.csv"));
    aArchivo(pdf, 31);
    // Only the first job gets a formula-list entry overriding Titulo and a slot formula overriding
    // Pie.
    m_reporte.AsignaFormulas({ QStringLiteral("Titulo='DESDE LA LISTA'") }, 5);
    imprime(QStringLiteral("Pie = 'PIE DEL SLOT'"));
    // Taken right after the first print; the two matching lines fit on one page.
    const int paginas = m_control.paginas();
    // Finaliza ends the first run; the later files show the definition's own Titulo and Pie again.
    m_reporte.Finaliza(20);
    // Each later print is a new job with its own file and format; the last saves a report that is
    // exported twice below.
    for (const auto& [archivo, formato] : { std::pair { xlsx, 25 }, { csv, 5 }, { guardado, 7 } }) {
        aArchivo(archivo, formato);
        imprime();
    }

    // Because of &&, the CSV export runs only if the PDF export succeeded.
    const bool exporto = ExportarArchivoReporte(guardado, exportado, 31)
        && ExportarArchivoReporte(guardado, csvGuardado, 5);

    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    EXPECT_EQ(paginas, 1);
    const QString texto = PdfTools::text(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("DESDE LA LISTA"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("PIE DEL SLOT")));
    // RP_ListaPreciosFamilia does not match the selection, so its absence shows the selection was
    // applied.
    EXPECT_FALSE(texto.contains(QStringLiteral("RP_ListaPreciosFamilia")));
    const qsizetype sel = texto.indexOf(QStringLiteral("RP_ListaPreciosRubro_Sel"));
    // The regex requires whitespace after the name, so it cannot match the _Sel line.
    const qsizetype plain
        = texto.indexOf(QRegularExpression(QStringLiteral("RP_ListaPreciosRubro\\s")));
    ASSERT_GE(sel, 0);
    ASSERT_GE(plain, 0);
    EXPECT_LT(sel, plain); // descending
    EXPECT_TRUE(exporto);
    const QString otraVez = PdfTools::text(exportado);
    EXPECT_TRUE(otraVez.contains(QStringLiteral("TITULO ORIGINAL"))) << otraVez.toStdString();
    EXPECT_TRUE(otraVez.contains(QStringLiteral("PIE ORIGINAL")));
    EXPECT_TRUE(otraVez.contains(QStringLiteral("RP_ListaPreciosRubro_Sel")));
    // An xlsx file is a zip archive, so it begins with "PK".
    EXPECT_TRUE(testsupport::readFile(xlsx).startsWith("PK"));
    // The direct CSV print and the saved report's CSV export must give the same bytes, header row
    // first and rows in descending order.
    const QByteArray esperado(
        "\xEF\xBB\xBFNombre\r\nRP_ListaPreciosRubro_Sel\r\nRP_ListaPreciosRubro\r\n");
    EXPECT_EQ(testsupport::readFile(csv), esperado);
    EXPECT_EQ(testsupport::readFile(csvGuardado), esperado);
}

// A printer that reads the banner when the last page has reached it.
class ImpresoraQueMiraElCartel final : public ReportOutputs
{
public:
    // One banner text for each document that finished.
    QStringList vistos;

    std::unique_ptr<ReportOutput> create(const ReportOutputTarget&, QString*) override
    {
        // Every target gets a new Salida writing into the shared vistos list.
        return std::make_unique<Salida>(vistos);
    }

private:
    // Serves as both the output and its own page sink; pages are dropped, and only the final step
    // records anything.
    class Salida final : public ReportOutput, public PageSink
    {
    public:
        explicit Salida(QStringList& vistos)
            : m_vistos(vistos)
        {
        }
        PageSink* pageSink() override { return this; }
        bool finish(int, QString*) override { return true; }
        bool begin(const DocumentInfo&) override { return true; }
        bool page(const PageDisplayList&, const DocumentResources&, const DeferredValues*) override
        {
            return true;
        }
        bool finish(const DeferredValues&) override
        {
            // The static_cast requires the registered display to be a Dll_DisplayQt, as the banner
            // test arranges; a null form is recorded as "sin cartel".
            const Lbf_CtrlDisplay* cartel = static_cast<Dll_DisplayQt&>(gDisplay()).formulario();
            // The label lookup is not checked, so the banner form must contain a QLabel with this
            // name.
            m_vistos << (cartel ? cartel->findChild<QLabel*>(QStringLiteral("LblCtrol_1"))->text()
                                : QStringLiteral("sin cartel"));
            return true;
        }

    private:
        QStringList& m_vistos;
    };
};

TEST_F(ReportEngineControlTest, the_banner_counts_the_pages_sent_to_the_printer_and_closes)
{
    Dll_DisplayQt cartel;
    const ScopedService<Dll_Display> cartelService(cartel);
    ImpresoraQueMiraElCartel impresora;
    const ScopedService<ReportOutputs> impresoraService(impresora);
    m_reporte.DestinoImpresion(DLL_Print::DestinoImpresora);

    // The output double reads the banner at the end of the document, before the driver closes it.
    imprime();

    EXPECT_EQ(
        impresora.vistos, QStringList { QStringLiteral("Páginas enviadas a la impresora: 1") });
    // A null form after the print shows the banner was closed.
    EXPECT_EQ(cartel.formulario(), nullptr);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

// The please-wait banner as the lines it showed.
class CartelAnotado final : public Dll_Display
{
public:
    // "[" plus the title marks each banner opening.
    void CartelInicio(const QString& titulo, int) override { lineas << u'[' + titulo; }
    bool CartelMostrar(const std::optional<Value>&, const std::optional<Value>& l2,
        const std::optional<Value>&) override
    {
        // The second line is added only when it differs from the last entry, so repeated updates
        // with the same text leave a single line.
        if (l2 && lineas.last() != l2->toString())
            lineas << l2->toString();
        return false;
    }
    // "]" marks the close, so each banner shown becomes one bracketed group in lineas.
    void CartelCerrar() override { lineas << QStringLiteral("]"); }
    void Siempre_Visible(bool) override { }

    QStringList lineas;
};

TEST_F(ReportEngineControlTest, destinations_not_installed_fail_in_the_driver_box)
{
    // The screen destination is not available here; the failure comes through the driver's retry
    // box, and Ignore lets the call return after one box.
    m_reporte.DestinoImpresion(DLL_Print::DestinoPantalla);
    testsupport::messages().answer(Msg::Ignore);

    imprime();

    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_EQ(testsupport::messages().shown().first().text,
        QStringLiteral("Ha ocurrido el siguiente error: 5 La vista previa en pantalla todavía no "
                       "está disponible en este equipo ContErr% = 0"));
}

TEST_F(ReportEngineControlTest, another_data_source_is_opened_with_the_user_of_the_text)
{
    const QString pdf = m_dir.filePath(QStringLiteral("otra.pdf"));
    aArchivo(pdf, 31);
    // The source does not exist, and the box text ends with the engine's own reason, so only its
    // start is checked.
    m_conexion = QStringLiteral("DSN=OrigenInexistente; UID=u; PWD=p");
    // Abort ends the job, and the check below shows no PDF was left behind.
    testsupport::messages().answer(Msg::Abort);

    imprime();

    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_TRUE(testsupport::messages().shown().first().text.startsWith(
        QStringLiteral("Ha ocurrido el siguiente error: 5 No se pudo abrir el origen de datos "
                       "OrigenInexistente: ")))
        << testsupport::messages().shown().first().text.toStdString();
    EXPECT_FALSE(QFile::exists(pdf));
}

// A mail's attachment is a saved report made into a PDF: both steps show the banner, as a long
// list takes seconds in each. A missing file or a format not installed here is told.
TEST_F(ReportEngineControlTest, a_saved_report_exports_under_the_banner_or_says_why_not)
{
    CartelAnotado cartel;
    const ScopedService<Dll_Display> cartelService(cartel);
    const QString guardado = m_dir.filePath(QStringLiteral("guardado.RPT"));
    const QString pdf = m_dir.filePath(QStringLiteral("adjunto.pdf"));
    // Saves the report for the export that follows.
    aArchivo(guardado, 7);
    imprime();
    // ExportarArchivo shows its own banner, so the print and the export each leave the same
    // bracketed group.
    ExportarArchivo(guardado, pdf, 31);
    const QStringList unaVez { QStringLiteral("[Generando Reporte"),
        QStringLiteral("Espere Por Favor"), QStringLiteral("]") };
    EXPECT_EQ(cartel.lineas, unaVez + unaVez);
    EXPECT_EQ(PdfTools::pageCount(pdf), 1);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    // Answers in order: OK for the missing-file notice, then Retry for the failed html export,
    // which fails again and is ended by Abort.
    testsupport::messages().answer(Msg::Ok);
    testsupport::messages().answer(Msg::Retry);
    testsupport::messages().answer(Msg::Abort);

    ExportarArchivo(
        m_dir.filePath(QStringLiteral("no.RPT")), m_dir.filePath(QStringLiteral("x.pdf")), 31);
    ExportarArchivo(guardado, m_dir.filePath(QStringLiteral("x.html")), 22);

    const auto& shown = testsupport::messages().shown();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0].text,
        QStringLiteral("No se encontró el Reporte: \r\n")
            + m_dir.filePath(QStringLiteral("no.RPT")));
    EXPECT_EQ(shown[0].title, QStringLiteral("Aviso al Operador!!!"));
    EXPECT_EQ(shown[0].style, Msg::Information);
    EXPECT_EQ(shown[1].title, QStringLiteral("ExportarArchivo"));
    EXPECT_EQ(shown[1].style, Msg::Question + Msg::AbortRetryIgnore);
    EXPECT_EQ(shown[2].text,
        QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo 5 La "
                       "exportación en el formato 22 todavía no está disponible en este equipo"));
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("x.html"))));
}

} // namespace

namespace {

// Captured, every print becomes the next numbered PDF, whatever its destination; the file
// destination also writes its own file, and each print is noted with destination and printer.
TEST_F(ReportEngineControlTest, capture_numbers_every_print_and_notes_destination_and_printer)
{
    const QString carpeta = m_dir.filePath(QStringLiteral("capturas"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    // Every later print also goes to a numbered PDF in this folder, with a line added to
    // impresiones.txt there.
    m_control.capturaEn(carpeta);
    const QString propio = m_dir.filePath(QStringLiteral("propio.pdf"));

    m_reporte.DestinoImpresion(DLL_Print::DestinoPantalla);
    imprime();
    m_reporte.DestinoImpresion(DLL_Print::DestinoImpresora);
    m_reporte.NombreImpresora(QStringLiteral("PDF"));
    imprime();
    aArchivo(propio, 31);
    imprime();

    // Tab-separated fields: a two-digit number, the definition's file name, the destination, and
    // the printer, which is noted only for the printer destination even though "PDF" was still set
    // for the third print.
    const QStringList esperado { QStringLiteral("01\tRP_Reportes.rpt\tPantalla\t"),
        QStringLiteral("02\tRP_Reportes.rpt\tImpresora\tPDF"),
        QStringLiteral("03\tRP_Reportes.rpt\tArchivo\t") };
    EXPECT_EQ(m_control.capturas(), esperado);
    EXPECT_EQ(
        QString::fromUtf8(testsupport::readFile(carpeta + QStringLiteral("/impresiones.txt"))),
        esperado.join(u'\n') + u'\n');
    // Capture files are named from the number and the definition's base name.
    for (const char* nombre : { "01-RP_Reportes.pdf", "02-RP_Reportes.pdf", "03-RP_Reportes.pdf" })
        EXPECT_TRUE(PdfTools::text(carpeta + u'/' + QLatin1String(nombre))
                        .contains(QStringLiteral("RP_ListaPreciosRubro")))
            << nombre;
    // The file destination still writes its own file besides the capture.
    EXPECT_TRUE(PdfTools::text(propio).contains(QStringLiteral("RP_ListaPreciosRubro")));
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());

    // A link planted at the list's name in a capture folder is not written through: the print
    // goes on, and the operator is told, once, that the list lacks it.
    const QString otra = m_dir.filePath(QStringLiteral("capturas2"));
    const QString ajeno = m_dir.filePath(QStringLiteral("ajeno.txt"));
    ASSERT_TRUE(QDir().mkpath(otra));
    testsupport::writeFile(ajeno, "ajeno\n");
    // impresiones.txt in the new folder is a symbolic link to another file.
    ASSERT_TRUE(QFile::link(ajeno, otra + QStringLiteral("/impresiones.txt")));
    m_control.capturaEn(otra);
    m_reporte.DestinoImpresion(DLL_Print::DestinoPantalla);
    testsupport::messages().answer(Msg::Ok);
    // Two prints but one box: only the first failed note is reported, and both prints still run.
    imprime();
    imprime();
    // capturas() counts only the prints made since the last capturaEn.
    EXPECT_EQ(m_control.capturas().size(), 2);
    // The link's target keeps its content.
    EXPECT_EQ(testsupport::readFile(ajeno), QByteArray("ajeno\n"));
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_EQ(testsupport::messages().shown().first().text,
        QStringLiteral("No se pudo anotar la impresión en %1/impresiones.txt: Es un enlace, no un "
                       "archivo común")
            .arg(otra));
}

} // namespace
