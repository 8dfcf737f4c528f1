#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "sending/CorreoTest.h"
#include "sending/FrmEnviar.h"
#include "services/ManejoErrores.h"
#include "support/TestEnvironment.h"

using testsupport::messages;

namespace {

class FrmEnviarSubida : public DocumentosTest
{
protected:
    // The document server of Envio.ini at the peer; its certificate trusted or not.
    void apunta(const QString& servidor, const QString& ca, bool verifica = true)
    {
        ConfiguracionEnvio c;
        c.servidorDocumentos = servidor;
        c.certificadosCA = ca;
        c.verificarCertificados = verifica;
        // guarda writes the configuration; if the write fails, the test stops here.
        ASSERT_TRUE(c.guarda());
    }

    void codigoCliente(const QString& codigo)
    {
        // The code goes into the SQL as it stands; the cases pass only "DEMO0001" and blanks.
        QString sql = QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '") + codigo
            + QStringLiteral("' WHERE CLAVE = 'FTP_CODIGOCTA'");
        m_objects.gDBEstadisticas.EjecutaConsultaSQL(sql);
    }
};

// The file's name goes in Windows-1252, and a quote or a line break in it cannot end its quotes or
// add a header.
TEST_F(FrmEnviarSubida, posts_the_multipart_request_and_leaves_the_link)
{
    HttpsPeer peer;
    ASSERT_TRUE(peer.iniciado());
    apunta(peer.servidor(), peer.certificado());
    // The file is 200000 bytes of i * 13. Because 13 is odd, every byte value, zero included,
    // appears in it, so the exact body comparison would catch any conversion or truncation of the
    // file.
    QByteArray bytes(200000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 13);
    // The name carries ñ, ú, a double quote and a CRLF followed by something that looks like a
    // header line.
    const QString pdf = archivo("Lista ñandú \"b\r\nX-Evil: 1.pdf", bytes);
    FrmEnviar f;

    // "DOC" and ".PDF" are joined as "DOC.PDF", both for the destination path and for the link.
    f.uploadAdjuntoWeb(pdf, "DOC", ".PDF", true);

    const QString ruta = QStringLiteral("/Clientes/DEMO0001/202403/DOC.PDF");
    EXPECT_EQ(f.LinkDocumento, QStringLiteral("https://") + peer.servidor() + ruta);
    const QList<HttpsPeer::Peticion> peticiones = peer.peticiones();
    ASSERT_EQ(peticiones.size(), 1);
    const HttpsPeer::Peticion& p = peticiones[0];
    // The destination path travels percent-encoded in the query, with each "/" sent as %2F.
    EXPECT_EQ(p.linea,
        "POST /uploadvb6.aspx?ruta_destino="
        "%2FClientes%2FDEMO0001%2F202403%2FDOC.PDF HTTP/1.1");
    const QRegularExpressionMatch tipo
        = QRegularExpression("^multipart/form-data; boundary=(-{27}[0-9A-F]+)$")
              .match(p.cabecera("Content-Type"));
    ASSERT_TRUE(tipo.hasMatch()) << p.cabecera("Content-Type").toStdString();
    const QByteArray limite = tipo.captured(1).toLatin1();
    EXPECT_EQ(p.cabecera("Cache-Control"), "no-cache");
    // There is no Expect header, so the body goes in the same request without waiting for a
    // go-ahead.
    EXPECT_EQ(p.cabecera("Expect"), QString());
    // The body exactly head, file, tail.
    EXPECT_EQ(p.cuerpo,
        "--" + limite
            + "\r\nContent-Disposition: form-data; name=\"archivo\"; "
              "filename=\"Lista \xF1\x61nd\xFA %22b%0D%0AX-Evil: 1.pdf\"\r\n"
              "Content-Type: application/octet-stream\r\n\r\n"
            + bytes + "\r\n--" + limite + "--\r\n");
    // The FTP command file holds the uploaded name and a CRLF, and no working copy DOC.PDF is left
    // in the data folder.
    EXPECT_EQ(testsupport::readFile(datos("ComandosI.txt")), "DOC.PDF\r\n");
    EXPECT_FALSE(QFile::exists(datos("DOC.PDF")));
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Each failure: the box (or the log line when silent), the link left, what reached the server.
TEST_F(FrmEnviarSubida, failures_tell_why_and_leave_the_error_text_for_the_link)
{
    // Which file a case uploads: one with data, a path that does not exist, or an empty file.
    enum class Archivo
    {
        Datos,
        Falta,
        Vacio
    };
    struct Caso
    {
        const char* nombre;
        int status = 200;
        bool puertoCerrado = false;
        bool confia = true;
        bool verifica = true;
        Archivo archivo = Archivo::Datos;
        QString codigo = QStringLiteral("DEMO0001");
        bool sinServidor = false;
        bool silencioso = false;
        QString titulo; // empty: no box
        QString texto; // start of the box's (or the log line's) text
        QString link; // LinkDocumento afterwards ("" ok: the real link)
        int peticiones = 0;
        bool goteo = false; // the server drips its answer; the upload may take 2 s
    };
    const QString fallo = QStringLiteral("** Error al subir el archivo DOC.pdf");
    const QString error = QStringLiteral("Error");
    // The first two cases differ only in silencioso: the same text goes to a box or to the
    // program's error file. The two "Aviso" cases stop before any upload and leave LinkDocumento
    // at "previo". Every other failure replaces it with the fallo text.
    const Caso casos[] = {
        { "refused by the server", 500, false, true, true, Archivo::Datos, "DEMO0001", false, false,
            error, "Error en la subida: 500 - Ruta no valida", fallo, 1 },
        { "refused, silent: logged, no box", 500, false, true, true, Archivo::Datos, "DEMO0001",
            false, true, QString(), "Error en la subida: 500 - Ruta no valida", fallo, 1 },
        { "no server", 200, true, true, true, Archivo::Datos, "DEMO0001", false, false, error,
            "Se produjo un error: No se pudo comunicar", fallo, 0 },
        { "untrusted certificate", 200, false, false, true, Archivo::Datos, "DEMO0001", false,
            false, error, "Se produjo un error: No se pudo establecer una conexión segura", fallo,
            0 },
        { "certificate check turned off", 200, false, false, false, Archivo::Datos, "DEMO0001",
            false, false, QString(), QString(), QString(), 1 },
        { "missing file", 200, false, true, true, Archivo::Falta, "DEMO0001", false, false, error,
            "Error: El archivo especificado no existe: " + m_dir.filePath("no/existe.pdf"), fallo,
            0 },
        { "empty file", 200, false, true, true, Archivo::Vacio, "DEMO0001", false, false, error,
            "Se produjo un error: El archivo está vacío: " + m_dir.filePath("vacio.pdf"), fallo,
            0 },
        { "no customer code", 200, false, true, true, Archivo::Datos, "  ", false, false, "Aviso",
            "Debe configurar el codigo de cliente!\r\nComuniquese con Orba Lis "
            "Plus.",
            "previo", 0 },
        { "no document server", 200, false, true, true, Archivo::Datos, "DEMO0001", true, false,
            "Aviso", "No está configurado el servidor de documentos (Envio.ini)", "previo", 0 },
        { "server dripping its answer", 200, false, true, true, Archivo::Datos, "DEMO0001", false,
            false, error,
            "Se produjo un error: El servidor no terminó de responder en 2 "
            "segundos",
            fallo, 1, true },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        messages().clear();
        // The error file and the command file are removed each time, so nothing left by an earlier
        // case can satisfy this case's checks.
        QFile::remove(archivoErroresPrograma());
        QFile::remove(datos("ComandosI.txt"));
        // The peer answers with the given status and text. With goteo set, it drips its answer.
        HttpsPeer peer(c.status, "Ruta no valida", c.goteo);
        ASSERT_TRUE(peer.iniciado());
        // A closed port gives a server address that refuses connections, so no request arrives.
        const QString servidor = c.puertoCerrado
            ? QStringLiteral("127.0.0.1:") + QString::number(SmtpPeer::puertoCerrado())
            : peer.servidor();
        // Without the peer's CA, the certificate fails the check. With verifica false, the same
        // upload succeeds and leaves the real link.
        apunta(c.sinServidor ? QString() : servidor, c.confia ? peer.certificado() : QString(),
            c.verifica);
        codigoCliente(c.codigo);
        QString ruta = archivo("a.pdf", "%PDF-1.4");
        if (c.archivo == Archivo::Falta)
            ruta = m_dir.filePath("no/existe.pdf");
        if (c.archivo == Archivo::Vacio)
            ruta = archivo("vacio.pdf", QByteArray());
        FrmEnviar f;
        f.pSilencioso = c.silencioso;
        // The upload waits at most 2 seconds for the answer, which is what makes the dripping case
        // fail with its timeout text.
        f.setSegundosSubida(2);
        // LinkDocumento starts as "previo", so the cases that stop before uploading show it
        // unchanged.
        f.LinkDocumento = QStringLiteral("previo");
        if (!c.titulo.isEmpty())
            messages().answer(Msg::Ok);

        f.uploadAdjuntoWeb(ruta, "DOC", "pdf", true);

        if (c.titulo.isEmpty()) {
            EXPECT_TRUE(messages().shown().isEmpty());
        } else {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].title, c.titulo);
            EXPECT_TRUE(messages().shown()[0].text.startsWith(c.texto))
                << messages().shown()[0].text.toStdString();
        }
        if (c.silencioso) {
            EXPECT_TRUE(QString::fromLatin1(testsupport::readFile(archivoErroresPrograma()))
                            .contains(c.texto));
        }
        EXPECT_EQ(f.LinkDocumento,
            c.link.isEmpty() ? QStringLiteral("https://") + servidor
                    + QStringLiteral("/Clientes/DEMO0001/202403/DOC.pdf")
                             : c.link);
        // Requests that reached the peer: none when the connection, the certificate or the file
        // fails first, and one when the server itself answers.
        EXPECT_EQ(peer.peticiones(false).size(), c.peticiones);
        // The FTP client's command file is written whenever the upload was tried.
        EXPECT_EQ(QFile::exists(datos("ComandosI.txt")), c.link != QStringLiteral("previo"));
    }
}

// The working copy lives in the data folder under the server's name: a name that climbs out of
// it is refused before anything is written, and a file already there stays as it was.
TEST_F(FrmEnviarSubida, uploads_delete_nothing_they_did_not_write)
{
    HttpsPeer peer;
    ASSERT_TRUE(peer.iniciado());
    apunta(peer.servidor(), peer.certificado());
    // One file is placed outside the data folder and one inside it, named like the upload's
    // working copy. Both must survive the two uploads unchanged.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("fuera"));
    ASSERT_TRUE(QDir().mkpath(datos(QString())));
    const QString pdf = archivo("a.txt", "nuevo");
    const QString fuera = archivo("fuera/victima.txt", "ajeno");
    const QString propio = datos("DOC.txt");
    testsupport::writeFile(propio, "mio");
    FrmEnviar f;
    // A single Ok answer is queued for the one box expected, the one for the refused name.
    messages().answer(Msg::Ok);

    // "../../fuera/victima" would climb from the data folder into fuera. It is refused with a box
    // before anything is written or sent.
    f.uploadAdjuntoWeb(pdf, "../../fuera/victima", "txt", true);
    // The DOC upload still succeeds, and the DOC.txt that was already in the data folder keeps its
    // content "mio".
    f.uploadAdjuntoWeb(pdf, "DOC", "txt", true);

    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text,
        "Se produjo un error: El nombre del archivo no es válido: "
        "../../fuera/victima.txt");
    EXPECT_EQ(testsupport::readFile(fuera), "ajeno");
    EXPECT_EQ(testsupport::readFile(propio), "mio");
    const QList<HttpsPeer::Peticion> peticiones = peer.peticiones(false);
    ASSERT_EQ(peticiones.size(), 1);
    // The only request is the one for DOC.txt.
    EXPECT_TRUE(peticiones[0].linea.contains("DOC.txt"));
    EXPECT_EQ(f.LinkDocumento,
        QStringLiteral("https://") + peer.servidor()
            + QStringLiteral("/Clientes/DEMO0001/202403/DOC.txt"));
}

// A mail whose message box is hidden carries the links of its attachments; the first one goes
// up under the day's date of the workstation's clock.
TEST_F(FrmEnviarSubida, hidden_message_uploads_the_first_attachment_under_the_clock_date)
{
    HttpsPeer documentos;
    ASSERT_TRUE(documentos.iniciado());
    apunta(documentos.servidor(), documentos.certificado());
    SmtpPeer correo({});
    ASSERT_TRUE(correo.iniciado());
    config("email_puerto", QString::number(correo.puerto()));
    FrmEnviar f;
    f.setTexto("Para", "uno@example.com");
    f.setTexto("Asunto", "Lista");
    // The two attachments are joined by ";" in one field.
    f.control<QLineEdit>("txtAttach")
        ->setText(archivo("a.pdf", "1") + u';' + archivo("b.pdf", "2"));
    // Hiding txtfields(3) hides the message box, and with it hidden the send uploads attachments
    // to the document server.
    f.txtfields(3)->hide();

    f.cmdSend_Click();

    const QList<HttpsPeer::Peticion> peticiones = documentos.peticiones(false);
    ASSERT_EQ(peticiones.size(), 2);
    // The second request's destination carries "/202403/" followed by a name that starts with
    // "20240315_".
    EXPECT_TRUE(peticiones[1].linea.contains("%2F202403%2F20240315_"))
        << peticiones[1].linea.toStdString();
    // Whatever the uploads do, the mail itself still goes out exactly once.
    EXPECT_EQ(correo.mensajes().size(), 1);
}

} // namespace
