/*
 * Checks id masking and the budget link that FrmEnviar::ObtenerLink produces. DigitosFijos swaps
 * in a predictable digit generator and restores the earlier one when it goes out of scope, so
 * masked ids are the same on every run. The ObtenerLink fixture points the data folder at the test
 * directory, turns budget links on, and registers a curl-based HTTP factory. envio stores the site
 * and, when a peer is given, its server and certificate. A local HTTPS peer then records each
 * upload, so the tests can compare the requests, the local file, the database row and the anchor
 * written into the message.
 */
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/Utilidades.h"
#include "platform/qt/CurlHttp.h"
#include "sending/DocumentoTest.h"
#include "sending/FrmEnviar.h"
#include "sending/modHelpDeskWeb.h"
#include "support/TestEnvironment.h"

using testsupport::messages;

namespace {

// Digits 1, 2, ..., 9, 1, 2, ... for the masking, so links read the same every run.
class DigitosFijos
{
public:
    // The lambda yields m_siguiente++ % 9 + 1, so the counter 0..8 gives 1..9 and then 9 gives 1
    // again. The generator that was replaced is kept in m_anterior.
    DigitosFijos()
        : m_anterior(modHelpDeskWeb::setGeneradorDigitos([this] { return m_siguiente++ % 9 + 1; }))
    {
    }
    // Putting the earlier generator back matters because the lambda captures this and must not
    // outlive the object.
    ~DigitosFijos() { modHelpDeskWeb::setGeneradorDigitos(m_anterior); }

private:
    int m_siguiente = 0;
    modHelpDeskWeb::GeneradorDigitos m_anterior;
};

TEST(EnmascararId, puts_each_character_first_middle_and_last_of_its_triple)
{
    const struct
    {
        const char* id;
        const char* masked;
    } filas[] = {
        { "", "" },
        { "ABCD", "A123B456CD78" },
        // Characters at 1, 5, 9, 10, 14, 18, 19: the pattern starts again after three.
        { "1120002", "112314562078901230245" },
    };
    for (const auto& f : filas) {
        // A new instance per row restarts the digits at 1. In "ABCD" each character gets two
        // digits, so 4 characters give 12.
        DigitosFijos digitos;
        EXPECT_EQ(
            modHelpDeskWeb::EnmascararId(QString::fromLatin1(f.id)), QString::fromLatin1(f.masked))
            << f.id;
    }
}

TEST(EnmascararId, the_program_own_digits_are_never_zero)
{
    // No DigitosFijos is active here, so the program's own generator supplies the digits. 'x' is
    // not a digit, which means removing it leaves only the 600 generated digits.
    const QString masked = modHelpDeskWeb::EnmascararId(QString(300, u'x'));

    ASSERT_EQ(masked.size(), 900);
    // masked is const, and remove changes its string in place, so a copy is taken.
    const QString digitos = QString(masked).remove(u'x');
    EXPECT_EQ(digitos.size(), 600);
    for (const QChar c : digitos)
        EXPECT_TRUE(c >= u'1' && c <= u'9') << int(c.unicode());
}

class ObtenerLink : public DocumentoTest
{
protected:
    void SetUp() override
    {
        DocumentoTest::SetUp();
        abreEstadisticas();
        // Files written under the data folder land inside the test's temporary directory.
        testsupport::environment().setVariable("XDG_DATA_HOME", m_dir.filePath("datos"));
        config("GeneralinkPrespuesto", "SI");
        // The build installs the invoice's form under the budget's name too.
        QFile::copy(m_dir.filePath("reports/FC.rpt"), m_dir.filePath("reports/PR.rpt"));
    }

    // Without a peer, only the site is stored. A failed ASSERT here ends this helper, not the test
    // that called it.
    void envio(const QString& sitio, const HttpsPeer* peer = nullptr)
    {
        ConfiguracionEnvio c;
        c.sitioPresupuestos = sitio;
        if (peer) {
            c.servidorDocumentos = peer->servidor();
            c.certificadosCA = peer->certificado();
        }
        ASSERT_TRUE(c.guarda());
    }

    // A sender on the demo budget, its recipient a known contact.
    void presupuesto(FrmEnviar& f, const QString& tc = QStringLiteral("PR"))
    {
        // The id is the pieces passed to ObtenerLink joined: "0002" + "00003001" + "A" gives
        // "000200003001A".
        f.TC = tc;
        f.IdComprobante = QStringLiteral("000200003001A");
        f.Cuenta = QStringLiteral("1120002");
        f.setTexto("Para", "info@constructoralosa.example");
    }

    // The contact's IdContacto is the idc value in the expected anchor.
    QString idContacto()
    {
        return gUtilidades().ValorCampo(gDB().DatosTabla(
            "MA_CONTACTOS", "info@constructoralosa.example", "IdContacto", "email"));
    }

    CurlHttpFactory m_http;
    // m_http is declared first, so it already exists when the service registration takes a
    // reference to it.
    ScopedService<HttpFactory> m_httpService { m_http };
    DigitosFijos m_digitos;
};

const QString Leyenda = QStringLiteral("LINK PARA VISUALIZAR Y FIRMAR NUESTRA PROPUESTA, AQUI");

// The budget rendered, its PDF put in the account's budget folder, recorded once however often
// the link is asked for, and the message made the anchor alone. Another attachment format goes
// into the mail as configured; the web site still gets a PDF.
TEST_F(ObtenerLink, uploads_the_budget_records_it_once_and_writes_the_anchor)
{
    HttpsPeer peer;
    ASSERT_TRUE(peer.iniciado());
    envio("presupuestos.example", &peer);
    FrmEnviar f;
    presupuesto(f);
    f.setTexto("Mensaje", "Estimado cliente");

    // A second call uploads again but must not add a second record.
    f.ObtenerLink("0002", "00003001", "A");
    const QString primero = f.texto("Mensaje");
    f.ObtenerLink("0002", "00003001", "A");

    const QList<HttpsPeer::Peticion> peticiones = peer.peticiones();
    // Each call posts once. The first request line carries the destination path URL-encoded, with
    // "/" written as %2F.
    ASSERT_EQ(peticiones.size(), 2);
    EXPECT_EQ(peticiones[0].linea,
        "POST /uploadvb6.aspx?ruta_destino="
        "%2FClientes%2FDEMO0001%2FPRESUPUESTOS%2F000200003001A.PDF HTTP/1.1");
    const QString carpeta = f.carpetaDocumento();
    QFile pdf(carpeta + QStringLiteral("/11200021.PDF"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The second upload's body holds exactly the bytes of the local PDF.
    EXPECT_TRUE(peticiones[1].cuerpo.contains(bytes));
    contiene(PdfTools::text(pdf.fileName()), { "Nº 0002-00003001" });
    // The masked id is the account 1120002 with digits 1..9 woven in, the same string as in the
    // EnmascararId table.
    EXPECT_EQ(primero,
        QStringLiteral("<a href='https://presupuestos.example/ac/budget_file?id=1123145620789012302"
                       "45&ib=106&idc=")
            + idContacto() + QStringLiteral("'> '") + Leyenda + QStringLiteral("' </a>."));
    EXPECT_EQ(f.control<QLineEdit>("txtAttach")->text(), pdf.fileName());
    EXPECT_FALSE(QFile::exists(carpeta + QStringLiteral("/1120002.htm")));
    // filas joins each row's columns with '|'.
    const QStringList archivos = filas("select CUENTA, RUTA_ARCHIVO, NroPresupuesto, "
                                       "EsPresupuesto from MA_CUENTAS_ARCHIVOS_RELACIONADOS");
    ASSERT_EQ(archivos.size(), 1);
    EXPECT_TRUE(archivos[0].startsWith("1120002|000200003001A.PDF|000200003001A|"));
    // The fourth column, EsPresupuesto, must read as true.
    EXPECT_TRUE(QVariant(archivos[0].section(u'|', 3)).toBool()) << archivos[0].toStdString();

    // With HTM as the attachment format, the mail gets an .HTM file while the third upload still
    // carries a PDF. The record count stays at one.
    config("eMail_formatoadjunto", "HTM");
    f.ObtenerLink("0002", "00003001", "A");

    EXPECT_EQ(f.control<QLineEdit>("txtAttach")->text(),
        f.carpetaDocumento() + QStringLiteral("/11200021.HTM"));
    ASSERT_EQ(peer.peticiones().size(), 3);
    EXPECT_TRUE(peer.peticiones()[2].cuerpo.contains("%PDF"));
    EXPECT_EQ(filas("select CUENTA from MA_CUENTAS_ARCHIVOS_RELACIONADOS").size(), 1);
}

// Replacing the link: only a budget's message changes, its earlier anchor cut out; the database
// number is the configured one; without the site nothing changes and the operator is told.
TEST_F(ObtenerLink, replaces_the_link_of_a_budget_only)
{
    // The earlier anchor sits on its own line between "Hola" and "Chau".
    const QString anterior = QStringLiteral("Hola\r\n<a href='https://viejo'> 'x' </a>.\r\nChau");
    const struct
    {
        const char* tc;
        const char* sitio;
        const char* base;
        bool cambia;
    } filas[] = {
        { "PR", "presupuestos.example", "220", true },
        { "FC", "presupuestos.example", "", false },
        { "PR", "", "", false },
    };
    for (const auto& f : filas) {
        SCOPED_TRACE(f.tc + std::string(" ") + f.sitio);
        envio(f.sitio);
        // DATABASE_ID_WEB becomes the ib value of the new anchor; 220 in the row that changes.
        config("DATABASE_ID_WEB", f.base);
        messages().clear();
        // Only the row without a site shows a box, and Ok is queued to answer it.
        if (!*f.sitio)
            messages().answer(Msg::Ok);
        // This replaces the fixture's generator for the row and hands it back on destruction, so
        // each row's id starts again at 1.
        DigitosFijos digitos;
        FrmEnviar form;
        presupuesto(form, f.tc);
        form.setTexto("Mensaje", anterior);

        // The trailing true asks for the message's link to be replaced; the number pieces are left
        // empty.
        form.ObtenerLink(QString(), QString(), QString(), true);

        // Cutting the anchor out leaves "Hola\r\n\r\n\r\nChau", and the new anchor is appended
        // after one more \r\n.
        const QString esperado = f.cambia
            ? QStringLiteral("Hola\r\n\r\n\r\nChau\r\n<a href='https://presupuestos.example/ac/"
                             "budget_file?id=112314562078901230245&ib=220&idc=")
                + idContacto() + QStringLiteral("'> '") + Leyenda + QStringLiteral("' </a>.")
            : anterior;
        EXPECT_EQ(form.texto("Mensaje"), esperado);
        EXPECT_EQ(messages().shown().size(), *f.sitio ? 0 : 1);
        if (!*f.sitio) {
            EXPECT_EQ(messages().shown().first().text,
                "No está configurado el sitio de presupuestos (Envio.ini)");
        }
    }
}

} // namespace
