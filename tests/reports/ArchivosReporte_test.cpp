/*
 * Tests how a report name becomes the path of its definition file and of its four copies.
 * NombreReporte looks up TA_REPORTES rows, a workstation row before the shared one, and may
 * rewrite the name it is given; when a named file is missing it warns and falls back to a default
 * form. ResuelveArchivoReporte resolves a single column value against a base name. The fixture
 * builds a reports folder and a formularios folder of placeholder files. Each test queues one
 * Msg::Ok answer per warning it expects before calling, then counts the boxes shown.
 */
#include "reports/ArchivosReporte.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "services/Configuracion.h"
#include "support/DemoDatabaseTest.h"
#include "support/FakeDialogs.h"
#include "support/TestFiles.h"

using ArchivosReporte::ArchivosCopias;
using ArchivosReporte::NombreReporte;
using ArchivosReporte::ResuelveArchivoReporte;

namespace {

class ArchivosReporteTest : public testsupport::DemoDatabaseTest
{
protected:
    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        abrePrincipal();
        testsupport::messages().clear();
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("reports")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("formularios")));
        // Keeps only the demo's RP_ListaPrecios row, so the rows each test inserts are the only
        // others the lookup can find.
        exec("DELETE FROM TA_REPORTES WHERE NOMBRE <> 'RP_ListaPrecios'");
        // These are the files the cases expect to find; NOESTA.rpt, LiqOpg.rpt and a
        // reports/RM-R.rpt are left out on purpose, since the warning cases depend on their
        // absence.
        for (const char* name :
            { "RP_ListaPrecios.rpt", "RP_X.rpt", "RP_X_PUESTO.rpt", "LISTA.rpt", "L2.rpt",
                "RP_Z.rpt", "RP_V2.RPT", "LIQ.rpt", "FC.RPT", "CpteCompras.RPT", "FC-E.rpt" })
            touch(QStringLiteral("reports/") + QLatin1String(name));
        touch(QStringLiteral("formularios/eFC-A_SINQR.RPT"));
        touch(QStringLiteral("formularios/eFC-A.RPT"));
        touch(QStringLiteral("formularios/RM-R.rpt"));
    }

    void touch(const QString& relative)
    {
        testsupport::writeFile(m_dir.filePath(relative), "<report/>");
    }

    void row(const QString& name, const QString& a1, const QString& a2 = QString(),
        const QString& a3 = QString(), const QString& a4 = QString())
    {
        // The values go into the SQL text through arg without quoting, so a name holding an
        // apostrophe has to be passed already doubled, as RP_O''K is below.
        exec(QStringLiteral("INSERT INTO TA_REPORTES (NOMBRE, Archivo, Archivo2, Archivo3, "
                            "Archivo4) VALUES ('%1', '%2', '%3', '%4', '%5')")
                 .arg(name, a1, a2, a3, a4));
    }

    QString rep(const QString& name) const
    {
        // Expected paths are built the same way as the ones NombreReporte returns, so each
        // comparison is an exact string under the fixture's folder.
        return m_dir.filePath(QStringLiteral("reports/") + name);
    }
};

TEST_F(ArchivosReporteTest, chooses_the_report_file_by_the_table_rows)
{
    // The key joins the workstation, the operator and the report name with bars, the same form
    // NombreReporte writes back into the name when Puesto is empty.
    row(QStringLiteral("PUESTO01|operador|RP_X"), QStringLiteral("RP_X_PUESTO.rpt"),
        QStringLiteral("RP_X_PUESTO"));
    row(QStringLiteral("RP_X"), QStringLiteral("LISTA"));
    row(QStringLiteral("RP_Y"), QStringLiteral("LISTA"), QStringLiteral("L2.rpt"));
    row(QStringLiteral("RP_V"), QStringLiteral("C:\\Sistemas\\Reportes\\RP_V2.RPT"));
    row(QStringLiteral("PG-X"), QStringLiteral("LIQ.rpt"));
    // The doubled apostrophe only escapes the SQL literal; the stored name is RP_O'K, which is
    // what the case below looks up.
    row(QStringLiteral("RP_O''K"), QStringLiteral("LISTA"));
    const struct
    {
        const char* name;
        const char* puesto;
        const char* nameAfter;
        const char* result;
        // Expected values for copies[1] through copies[4], in that order; copies[0] is checked
        // separately.
        std::array<const char*, 4> copies;
    } cases[] = {
        // The workstation's row wins; its empty columns mean the default form, not the copy before.
        { "RP_X", "", "PUESTO01|operador|RP_X", "RP_X_PUESTO.rpt",
            { "RP_X_PUESTO.rpt", "RP_X_PUESTO.rpt", "RP_X.rpt", "RP_X.rpt" } },
        // A workstation key in Puesto skips the workstation row; the first row looked up keeps
        // its columns apart, so its empty copies are the default form.
        { "RP_X", "PUESTO01|OPERADOR", "RP_X", "LISTA.rpt",
            { "LISTA.rpt", "RP_X.rpt", "RP_X.rpt", "RP_X.rpt" } },
        // The shared row: an empty copy column repeats the copy before it.
        { "RP_Y", "", "PUESTO01|operador|RP_Y", "LISTA.rpt",
            { "LISTA.rpt", "L2.rpt", "L2.rpt", "L2.rpt" } },
        // The demo's rows name the file with its extension and no folder.
        { "RP_ListaPrecios", "", "PUESTO01|operador|RP_ListaPrecios", "RP_ListaPrecios.rpt",
            { "RP_ListaPrecios.rpt", "RP_ListaPrecios.rpt", "RP_ListaPrecios.rpt",
                "RP_ListaPrecios.rpt" } },
        // A path written on a Windows workstation: its file in the reports folder.
        { "RP_V", "", "PUESTO01|operador|RP_V", "RP_V2.RPT",
            { "RP_V2.RPT", "RP_V2.RPT", "RP_V2.RPT", "RP_V2.RPT" } },
        // No row: the default form.
        { "RP_Z", "", "PUESTO01|operador|RP_Z", "RP_Z.rpt",
            { "RP_Z.rpt", "RP_Z.rpt", "RP_Z.rpt", "RP_Z.rpt" } },
        { "LiqOpg", "", "PUESTO01|operador|LiqOpg", "LIQ.rpt",
            { "LIQ.rpt", "RP_X.rpt", "RP_X.rpt", "RP_X.rpt" } },
        // No FC-A.rpt: the voucher type's form.
        { "FC-A", "x", "FC-A", "FC.RPT", { "FC.RPT", "FC.RPT", "FC.RPT", "FC.RPT" } },
        // A name holding an apostrophe (a user called o'brien) is looked up as typed, in the
        // workstation key too.
        { "RP_O'K", "", "PUESTO01|operador|RP_O'K", "LISTA.rpt",
            { "LISTA.rpt", "LISTA.rpt", "LISTA.rpt", "LISTA.rpt" } },
        // Electronic report names drop their prefix.
        { "EEFC-E", "x", "FC-E", "FC-E.rpt", { "FC-E.rpt", "FC-E.rpt", "FC-E.rpt", "FC-E.rpt" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString name = QString::fromUtf8(c.name);
        ArchivosCopias copies;
        // This is a sentinel: the cases expect only indexes 1 to 4 to be filled, so index 0 must
        // come back unchanged.
        copies[0] = QStringLiteral("untouched");
        // LiqOpg is the only case here that warns; three Ok answers are queued to match the three
        // boxes counted further down.
        const bool liq = QLatin1String(c.name) == QLatin1String("LiqOpg");
        for (int i = 0; liq && i < 3; ++i)
            testsupport::messages().answer(Msg::Ok);

        // Name goes in by reference and is rewritten. With an empty Puesto it becomes the
        // workstation key; otherwise it stays as given or loses its electronic prefix, so EEFC-E
        // comes back as FC-E.
        const QString result = NombreReporte(name, QString::fromUtf8(c.puesto), &copies);

        EXPECT_EQ(name, QString::fromUtf8(c.nameAfter));
        EXPECT_EQ(result, rep(QString::fromUtf8(c.result)));
        // For LiqOpg only copies 1 and 2 are checked, and the missing LiqOpg.rpt is still returned
        // as the path of copy 2.
        if (liq) {
            // The settlement row's empty copies resolve to the default form of LiqOpg, missing.
            EXPECT_EQ(copies[1], rep(QStringLiteral("LIQ.rpt")));
            EXPECT_EQ(copies[2], rep(QStringLiteral("LiqOpg.rpt")));
            EXPECT_EQ(testsupport::messages().shown().size(), 3);
            testsupport::messages().clear();
            continue;
        }
        for (int k = 1; k <= 4; ++k)
            EXPECT_EQ(copies[k], rep(QString::fromUtf8(c.copies[k - 1]))) << k;
        EXPECT_EQ(copies[0], QStringLiteral("untouched"));
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    }
}

TEST_F(ArchivosReporteTest, warns_once_and_takes_the_default_form_for_a_missing_file)
{
    row(QStringLiteral("RP_W"), QStringLiteral("NOESTA.rpt"));
    QString name = QStringLiteral("RP_W");
    testsupport::messages().answer(Msg::Ok);

    // Called without a copies argument: only the result and the single warning are checked.
    const QString result = NombreReporte(name, QString());

    EXPECT_EQ(result, rep(QStringLiteral("RP_W.rpt")));
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    const auto& box = testsupport::messages().shown().first();
    EXPECT_EQ(box.title, QStringLiteral("Aviso al Operador"));
    EXPECT_EQ(box.style, Msg::Critical);
    // The text names the missing path, the report name in parentheses and the default form taken
    // instead, with a literal CR-LF between the two sentences.
    EXPECT_EQ(box.text,
        QStringLiteral("No se encuentra el Archivo ") + rep(QStringLiteral("NOESTA.rpt"))
            + QStringLiteral(" (RP_W) por favor verifique la configuración de Reportes\r\n"
                             " Se tomara en su lugar el formulario ")
            + rep(QStringLiteral("RP_W.rpt")));
}

TEST_F(ArchivosReporteTest, resolves_blank_and_odd_names)
{
    // Registering FCA as a Compras voucher type is what sends FCA-B to CpteCompras.RPT in the
    // cases below.
    exec("INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) "
         "VALUES ('FCA', 'Factura compra', 'Compras')");
    const struct
    {
        const char* archivo;
        const char* base;
        const char* result;
        int warnings;
    } cases[] = {
        { "", "RP_Z", "RP_Z.rpt", 0 },
        { "", "FC-B", "FC.RPT", 0 },
        // A purchase voucher type: the purchase form.
        { "", "FCA-B", "CpteCompras.RPT", 0 },
        // Nothing at all: warned with the folder and ".rpt".
        { "", "ZZ-Q", "ZZ-Q.rpt", 1 },
        { "LISTA", "RP_Z", "LISTA.rpt", 0 },
        // Blanks after the extension still count as ".rpt".
        { "L2.rpt  ", "RP_Z", "RP_Z.rpt", 1 },
        // A path of its own without its extension only gains it.
        { "../formularios/RM-R", "RM-R", "../formularios/RM-R.rpt", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        testsupport::messages().clear();
        for (int i = 0; i < c.warnings; ++i)
            testsupport::messages().answer(Msg::Ok);
        QString archivo = QString::fromUtf8(c.archivo);
        // A relative value is made absolute under the reports folder before the call, so it
        // compares with the cleaned expected path.
        if (archivo.startsWith(u'.'))
            archivo = QDir::cleanPath(rep(archivo));

        const QString result = ResuelveArchivoReporte(archivo, QString::fromUtf8(c.base));

        EXPECT_EQ(result, QDir::cleanPath(rep(QString::fromUtf8(c.result))));
        // ResuelveArchivoReporte also writes the resolved path back into the argument it was
        // given.
        EXPECT_EQ(archivo, result);
        EXPECT_EQ(testsupport::messages().shown().size(), c.warnings);
    }
    EXPECT_TRUE(testsupport::messages().shown().first().text.startsWith(
        QStringLiteral("No se encuentra el Archivo ") + rep(QStringLiteral("L2.rpt  "))));
}

TEST_F(ArchivosReporteTest, electronic_invoice_takes_the_form_without_qr_before_the_cut_over)
{
    // Two vouchers one day apart, on either side of the demo's cut-over date of 01/01/2021.
    exec("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, Fecha_CPTE) "
         "VALUES ('FC', '0009000000010', '2020-12-31'), "
         "('FC', '0009000000011', '2021-01-01')");
    // The demo's cut-over date is 01/01/2021; a voucher of that day already carries the QR.
    Configuracion::GrabaDfg(QStringLiteral("RUTA_FORMULARIOS_EFACTURA"),
        Value(QStringLiteral("C:\\Sistemas\\Formularios\\")));
    // The forms exist only under the fixture folder, so passing here shows that the
    // PUESTO01-prefixed setting is used rather than the shared Windows path.
    Configuracion::GrabaDfg(QStringLiteral("PUESTO01_RUTA_FORMULARIOS_EFACTURA"),
        Value(m_dir.filePath(QStringLiteral("formularios"))));
    const struct
    {
        const char* id;
        const char* form;
    } cases[] = {
        { "0009000000010", "formularios/eFC-A_SINQR.RPT" },
        { "0009000000011", "formularios/eFC-A.RPT" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        QString name = QStringLiteral("FC-A");
        ArchivosCopias copies;

        // The fourth argument is the voucher id; its Fecha_CPTE decides which of the two forms is
        // taken.
        const QString result
            = NombreReporte(name, QStringLiteral("x"), &copies, QString::fromUtf8(c.id));

        EXPECT_EQ(result, m_dir.filePath(QString::fromUtf8(c.form)));
        // The fourth copy takes the same electronic form as the result.
        EXPECT_EQ(copies[4], result);
    }
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

TEST_F(ArchivosReporteTest, delivery_note_of_a_unit_prints_with_the_unit_form)
{
    // The unit code is stored blank-padded as '   7' while the voucher's UNEGOCIO is '7'; the
    // expected unit form shows that the lookup still pairs them.
    exec(QStringLiteral("INSERT INTO V_TA_UNIDADNEGOCIO (codigo, PDV, ruta_reporte) "
                        "VALUES ('   7', '0007', '%1')")
             .arg(m_dir.filePath(QStringLiteral("formularios"))));
    exec("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, UNEGOCIO) "
         "VALUES ('RM', '000700000001R', '7')");
    QString name = QStringLiteral("RM-R");
    ArchivosCopias copies;
    // Five answers are queued for the warnings of the missing default form; this test does not
    // check how many boxes were actually shown.
    testsupport::messages().answer(Msg::Ok);
    testsupport::messages().answer(Msg::Ok);
    testsupport::messages().answer(Msg::Ok);
    testsupport::messages().answer(Msg::Ok);
    testsupport::messages().answer(Msg::Ok);

    const QString result
        = NombreReporte(name, QStringLiteral("x"), &copies, QStringLiteral("000700000001R"));

    // The result stays the table's choice (here the missing default form); the copies take the
    // unit's form.
    EXPECT_EQ(result, rep(QStringLiteral("RM-R.rpt")));
    EXPECT_EQ(copies[1], m_dir.filePath(QStringLiteral("formularios/RM-R.rpt")));
    EXPECT_EQ(copies[4], m_dir.filePath(QStringLiteral("formularios/RM-R.rpt")));
}

} // namespace
