#include <QCheckBox>
#include <QApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/RuntimeError.h"
#include "sending/CorreoTest.h"
#include "sending/FrmEnviar.h"
#include "services/ManejoErrores.h"
#include "support/BloqueoPrueba.h"
#include "support/TestEnvironment.h"

using testsupport::messages;

namespace {

const QString Cuenta = QStringLiteral("ventas@elprogreso.example");
const QString Clave = QStringLiteral("s3creto");
const QString CuentaMal = QStringLiteral("No se pudo enviar el correo, verifique la configuracion "
                                         "de la cuenta\r\n");
const QString Fallo = QStringLiteral("El envío del Email falló por las posibles razones:: \r\n");

class FrmEnviarPeer : public CorreoTest
{
protected:
    // The demo user's account on the peer: password, port, the peer's certificate trusted.
    void apuntaA(const SmtpPeer& peer, bool confiaCertificado = true)
    {
        ASSERT_TRUE(peer.iniciado());
        exec(QStringLiteral("UPDATE TA_USUARIOS SET email_Password = '") + Clave + u'\'');
        config("email_puerto", QString::number(peer.puerto()));
        envioIni(confiaCertificado ? peer.certificado() : QString());
    }

    // A sender filled as a caller fills it.
    void llena(FrmEnviar& f, const QString& para, const QString& adjunto = QString())
    {
        f.setTexto("Para", para);
        f.setTexto("Asunto", "Lista de precios");
        f.control<QLineEdit>("txtAttach")->setText(adjunto);
    }
};

// Each attachment goes whole and says what it is, so the recipient's mail program opens it with
// its program; a kernel file, which tells a size of 0 whatever it holds, is read to its end.
TEST_F(FrmEnviarPeer, mails_message_with_bodies_and_attachments_over_starttls_and_logs_it)
{
    SmtpPeer peer({ Cuenta, Clave, true });
    apuntaA(peer);
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    const struct
    {
        const char* nombre;
        const char* tipo;
    } tipos[] = {
        { "LISTA.PDF", "application/pdf" }, // the program's own exports end in capitals
        { "lista.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" },
        { "lista.html", "text/html" },
        { "lista.rtf", "application/rtf" },
        { "lista.zq9", "application/octet-stream" },
    };
    QStringList adjuntos { archivo("Lista ñandú.pdf", bytes), "/proc/version" };
    for (const auto& c : tipos)
        adjuntos << archivo(c.nombre, "contenido");
    FrmEnviar f;
    f.setTexto("De", "compras@example.com");
    f.setTexto("Mensaje", "Hola José\r\nVa la lista 'nueva' á");
    llena(f, "uno@example.com;;dos@example.com;", adjuntos.join(u';'));
    f.setTexto("Asunto", "Precios de café");

    f.cmdSend_Click();

    const QStringList recibidos = peer.mensajes();
    ASSERT_EQ(recibidos.size(), 1);
    EXPECT_EQ(SmtpPeer::sobre(recibidos[0]),
        QStringList({ QStringLiteral("MAIL FROM:") + Cuenta, "RCPT TO:uno@example.com",
            "RCPT TO:dos@example.com", QStringLiteral("AUTH:") + Cuenta, "TLS:SI" }));
    const QJsonObject eml = SmtpPeer::resumen(recibidos[0]);
    EXPECT_EQ(
        eml["From"].toString(), QStringLiteral("Administración El Progreso <") + Cuenta + u'>');
    EXPECT_EQ(eml["Reply-To"].toString(), "compras@example.com");
    EXPECT_EQ(eml["To"].toString(), "uno@example.com, dos@example.com");
    EXPECT_EQ(eml["Subject"].toString(), "Precios de café");
    const QJsonArray partes = eml["parts"].toArray();
    ASSERT_EQ(partes.size(), 4 + int(std::size(tipos)));
    EXPECT_EQ(partes[0]["text"].toString(), "Hola José\nVa la lista 'nueva' á");
    // The HTML body: CR as <BR>, the LF kept, accented small vowels plain.
    EXPECT_EQ(partes[1]["type"].toString(), "text/html");
    EXPECT_EQ(partes[1]["text"].toString(),
        "<HTML><BODY>Hola Jose<BR>\nVa la lista 'nueva' a</BODY></HTML>");
    const auto suma = [](const QByteArray& b) {
        return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
    };
    EXPECT_EQ(partes[2]["filename"].toString(), "Lista ñandú.pdf");
    EXPECT_EQ(partes[2]["sha256"].toString(), suma(bytes));
    const QByteArray kernel = testsupport::readFile("/proc/version");
    ASSERT_FALSE(kernel.isEmpty());
    EXPECT_EQ(partes[3]["sha256"].toString(), suma(kernel));
    for (int i = 0; i < int(std::size(tipos)); ++i) {
        EXPECT_EQ(partes[4 + i]["filename"].toString(), tipos[i].nombre);
        EXPECT_EQ(partes[4 + i]["type"].toString(), tipos[i].tipo);
    }

    EXPECT_EQ(registro(),
        QStringList({ QStringLiteral("OK|") + Cuenta
            + QStringLiteral("|E|uno@example.com;;dos@example.com;") }));
    EXPECT_EQ(m_modales.avisos, QStringList({ "Aviso del mail | Mensaje Enviado correctamente" }));
    EXPECT_TRUE(f.pSalir);
    EXPECT_EQ(eMailAux::gEmailPara, "uno@example.com;;dos@example.com;");
    EXPECT_TRUE(f.control<QPushButton>("cmdSend")->isEnabled());
}

// An event's send, here over a port that speaks TLS from its first byte, hides the form without
// a notice.
TEST_F(FrmEnviarPeer, implicit_tls_port_logs_in_from_the_first_byte_and_an_event_hides_the_form)
{
    SmtpPeer::Opciones o { Cuenta, Clave };
    o.tlsInmediato = true;
    SmtpPeer peer(o);
    apuntaA(peer);
    ConfiguracionEnvio c = ConfiguracionEnvio::lee();
    c.puertoTlsInmediato = peer.puerto();
    ASSERT_TRUE(c.guarda());
    FrmEnviar f;
    f.IdEvento = QStringLiteral("77");
    f.show();
    llena(f, "uno@example.com");

    f.cmdSend_Click();

    ASSERT_EQ(peer.mensajes().size(), 1);
    EXPECT_TRUE(SmtpPeer::sobre(peer.mensajes()[0]).contains(QStringLiteral("AUTH:") + Cuenta));
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(m_modales.avisos.isEmpty());
    EXPECT_EQ(registro().size(), 1);
}

// Each failure: the box the operator sees, the log rows, and the form left open or closed.
TEST_F(FrmEnviarPeer, failures_show_their_box_and_log_what_was_tried)
{
    struct Caso
    {
        const char* nombre;
        SmtpPeer::Opciones peer;
        QString clave; // the account's password
        bool puertoCerrado;
        bool confia; // the peer's certificate trusted
        QString titulo;
        QString textoInicio;
        QString estado; // start of the logged Status; empty: no row
    };
    const Caso casos[] = {
        { "wrong password", { Cuenta, Clave, true }, "otra", false, true, "Aviso al operador",
            "No se ha podido autenticar en el server SMTP", QString() },
        { "closed port", { Cuenta, Clave, true }, Clave, true, true, "Error al enviar correo",
            " No hay conexión a internet. Proceso cancelado.", QString() },
        // The peer's own certificate: in Spanish, with what the site can do about it.
        { "untrusted certificate", { Cuenta, Clave, true }, Clave, false, false,
            " No se envió el correo. ",
            QStringLiteral("No se pudo establecer una conexión segura: el certificado del "
                           "servidor no se pudo verificar (es propio del servidor, de una "
                           "autoridad que este equipo no conoce, está vencido o es de otro "
                           "nombre). Si el servidor usa un certificado del sitio, indique el "
                           "archivo de su autoridad (PEM) en CertificadosCA, sección [TLS] de ")
                + ConfiguracionEnvio::rutaPorDefecto() + u'.',
            QString() },
        // A password is never sent to a server that offers no encryption.
        { "no TLS offered", { Cuenta, Clave, false, false, true }, Clave, false, true,
            " No se envió el correo. ", "El servidor no ofrece conexión segura", QString() },
        { "refused recipient", { Cuenta, Clave, true, false, false, { "uno@example.com" } }, Clave,
            false, true, QString(), Fallo + CuentaMal + "550", CuentaMal + "550" },
        // A refusal after the message's data is the server's answer, not a lost connection.
        { "message refused", { Cuenta, Clave, true, false, false, {}, true }, Clave, false, true,
            QString(), Fallo + CuentaMal + "554",
            CuentaMal + "554 5.7.1 Mensaje rechazado por el servidor" },
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        exec("DELETE FROM v_ma_emailmov");
        messages().clear();
        SmtpPeer peer(c.peer);
        apuntaA(peer, c.confia);
        exec(QStringLiteral("UPDATE TA_USUARIOS SET email_Password = '") + c.clave + u'\'');
        if (c.puertoCerrado)
            config("email_puerto", QString::number(SmtpPeer::puertoCerrado()));
        FrmEnviar f;
        f.MostrarAntes = true;
        f.show();
        llena(f, "uno@example.com");
        messages().answer(Msg::Ok);

        f.cmdSend_Click();

        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].title, c.titulo);
        EXPECT_TRUE(messages().shown()[0].text.startsWith(c.textoInicio))
            << messages().shown()[0].text.toStdString();
        EXPECT_FALSE(messages().shown()[0].text.contains(QLatin1String("SSL")));
        const QStringList filas = registro();
        if (c.estado.isEmpty()) {
            EXPECT_TRUE(filas.isEmpty());
            EXPECT_TRUE(f.isVisible());
        } else {
            ASSERT_EQ(filas.size(), 1);
            EXPECT_TRUE(filas[0].startsWith(c.estado)) << filas[0].toStdString();
            EXPECT_TRUE(filas[0].contains(u'|' + Cuenta + QStringLiteral("|E|")));
        }
        EXPECT_TRUE(f.control<QPushButton>("cmdSend")->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(peer.mensajes().isEmpty());
    }
}

// Bad input stops before anything is sent, names the entry and leaves the form as it was.
TEST_F(FrmEnviarPeer, bad_sender_recipients_or_attachments_send_nothing_and_name_the_entry)
{
    struct Caso
    {
        const char* nombre;
        QString de;
        QString para;
        QString adjunto;
        QString emailDe; // the "email_de" setting
        QString texto;
    };
    const Caso casos[] = {
        { "no reply-to at all", "Ventas", "uno@example.com", QString(), QString(),
            "Por favor escriba el Email De, y vuelva a intentar" },
        { "two addresses in De", "a@b.com b@c.com", "uno@example.com", QString(), "x@example.com",
            "Por favor escriba el Email De, y vuelva a intentar\r\na@b.com b@c.com" },
        { "recipient with a line break", "a@b.com", "uno@example.com;dos@example.com\nBcc: x@y.com",
            QString(), QString(),
            "No se ha podido agregar los destinatarios el correo con los "
            "parametros indicados, verifiquelo y vuelva a intentarlo\r\n"
            "dos@example.com\nBcc: x@y.com" },
        { "missing attachment", "a@b.com", "uno@example.com", "/no/existe.pdf", QString(),
            "No se ha podido Adjuntar al correo con los parametros indicados, "
            "verifiquelo y vuelva a intentarlo\r\n/no/existe.pdf" },
    };
    SmtpPeer peer({ Cuenta, Clave, true });
    apuntaA(peer);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        messages().clear();
        config("email_de", c.emailDe);
        FrmEnviar f;
        f.show();
        llena(f, c.para, c.adjunto);
        f.setTexto("De", c.de);
        messages().answer(Msg::Ok);

        f.cmdSend_Click();

        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, c.texto);
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.control<QPushButton>("cmdSend")->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_TRUE(peer.mensajes().isEmpty());
    EXPECT_TRUE(registro().isEmpty());
}

// A subject and a recipient list far longer than a mail line are folded into lines the server
// takes; the reader gets them back whole. With the certificate check turned off the mails go,
// and the log says so once per run, never with the password.
TEST_F(FrmEnviarPeer, long_subject_and_many_recipients_are_folded_and_delivered)
{
    SmtpPeer peer({ Cuenta, Clave, true });
    apuntaA(peer);
    envioIni(QString(), false);
    // 2,000 UTF-16 units, a character beyond the basic plane included.
    const QString asunto = QStringLiteral("Lista de precios ñandú 𝄞").repeated(80);
    QStringList para;
    for (int i = 0; i < 60; ++i)
        para << QStringLiteral("destinatario%1@example.com").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 0; i < 2; ++i) {
        FrmEnviar f;
        llena(f, para.join(u';'));
        f.setTexto("Asunto", asunto);
        f.cmdSend_Click();
    }

    const QStringList recibidos = peer.mensajes();
    ASSERT_EQ(recibidos.size(), 2);
    const QJsonObject eml = SmtpPeer::resumen(recibidos[0]);
    EXPECT_EQ(eml["Subject"].toString(), asunto);
    EXPECT_EQ(eml["To"].toString(), para.join(", "));
    EXPECT_EQ(SmtpPeer::sobre(recibidos[0]).filter("RCPT TO:").size(), 60);
    for (const QByteArray& linea : testsupport::readFile(recibidos[0]).split('\n'))
        EXPECT_LE(linea.size(), 100) << linea.toStdString();
    const QStringList filas = registro();
    ASSERT_EQ(filas.size(), 2);
    EXPECT_TRUE(filas[0].startsWith("OK|"));
    const QString log = QString::fromLatin1(testsupport::readFile(archivoErroresPrograma()));
    EXPECT_EQ(log.count("VerificarCertificados=NO"), 1);
    EXPECT_FALSE(log.contains(Clave));
}

// The account's address comes from the database: a line break in it would have written a
// recipient of its own into the envelope.
TEST_F(FrmEnviarPeer, sender_address_with_a_line_break_never_reaches_the_server)
{
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());
    config("email_puerto", QString::number(peer.puerto()));
    exec(QStringLiteral("UPDATE TA_USUARIOS SET email_Password = '', email_usuario = '") + Cuenta
        + QStringLiteral(">\r\nRCPT TO:<espia@example.com'"));
    FrmEnviar f;
    llena(f, "uno@example.com");

    f.cmdSend_Click();

    EXPECT_TRUE(peer.mensajes().isEmpty());
    const QStringList filas = registro();
    ASSERT_EQ(filas.size(), 1);
    EXPECT_TRUE(filas[0].startsWith(CuentaMal + "Remitente no valido: " + Cuenta))
        << filas[0].toStdString();
}

// Silent: only the subject's box, and the send still logged; with no account anywhere the missing
// data is told even so.
TEST_F(FrmEnviarPeer, silent_mode_shows_only_the_subject_box_and_still_logs)
{
    SmtpPeer peer({ Cuenta, Clave, true });
    apuntaA(peer);
    FrmEnviar f;
    f.pSilencioso = true;
    llena(f, "uno@example.com");
    f.setTexto("Asunto", "   ");
    f.control<QCheckBox>("ChkAutomatico")->setChecked(true);
    messages().answer(Msg::Ok);

    f.cmdSend_Click();
    f.setTexto("Asunto", "Lista");
    f.cmdSend_Click();

    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, "Debe informar el asunto del mensaje");
    EXPECT_EQ(eMailAux::gResultadoEnvio, 1);
    EXPECT_TRUE(m_modales.avisos.isEmpty());
    EXPECT_EQ(registro().size(), 1);
    EXPECT_EQ(peer.mensajes().size(), 1);

    exec("DELETE FROM TA_USUARIOS");
    exec("DELETE FROM ta_configuracion WHERE CLAVE LIKE 'EMAIL%'");
    FrmEnviar sinCuenta;
    sinCuenta.pSilencioso = true;
    llena(sinCuenta, "uno@example.com");
    messages().answer(Msg::Ok);
    sinCuenta.cmdSend_Click();
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().shown()[1].text, "Faltan Datos. Verifique su Configuracion");
}

TEST_F(CorreoTest, answered_mail_is_marked_with_apostrophes_doubled)
{
    exec("INSERT INTO v_ma_emailmov (uidl, Status) VALUES ('id''1', 'NUEVO')");
    FrmEnviar f;

    f.ActualizaContestado(" D'Angelo ", "id'1", QString());
    f.ActualizaContestado("otro", "   ", QString());

    EXPECT_EQ(
        filas("select STATUS, contestadopor from v_ma_emailmov"), QStringList({ "HTML|D'Angelo" }));
}

TEST(FrmEnviar, url_piece_becomes_a_file_name_and_a_bad_escape_is_a_type_mismatch)
{
    FrmEnviar f;
    QString valor = QStringLiteral("Lista%20de+precios%2fa%2F100%25");

    EXPECT_EQ(f.GetStringFile(valor), "Lista_de_precios\\a\\100%");
    EXPECT_EQ(valor, "Lista de precios\\a\\100%");
    QString malo = QStringLiteral("a%zz");
    EXPECT_THROW(f.GetStringFile(malo), RuntimeError);
}

} // namespace

// A database another process holds: the send stops at its first wait before the mail goes, and a
// mail that went whose log row could not be written says so; neither waits twice nor asks.
TEST_F(FrmEnviarPeer, a_database_another_process_holds_stops_the_send_or_tells_the_missing_log_row)
{
    SmtpPeer peer({ Cuenta, Clave, true });
    apuntaA(peer);
    const QString bloqueada = QStringLiteral("La base de datos %1 está bloqueada por otro proceso: "
                                             "se esperó 30 s y no se liberó.")
                                  .arg(m_file);
    const struct
    {
        const char* nombre;
        std::function<void(FrmEnviar&)> accion;
        QString aviso;
    } casos[] = {
        { "a send", [](FrmEnviar& f) { f.cmdSend_Click(); },
            QStringLiteral("El correo no se envió: ") + bloqueada },
        { "the log row of a mail that went", [](FrmEnviar& f) { f.RegistrarEnvio(false); },
            QStringLiteral("El correo se envió, pero no quedó anotado en el registro de envíos: ")
                + bloqueada },
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        messages().clear();
        messages().answer(Msg::Ok);
        testsupport::EsperaCorta espera(m_dir.path(), m_file);
        espera.objects.gDB.gUsuario = QStringLiteral("ADMIN");
        FrmEnviar f;
        llena(f, "nuevo@example.com");
        {
            const testsupport::OtroProceso otro(m_file, "BEGIN IMMEDIATE");
            ASSERT_TRUE(otro.holds());

            caso.accion(f);
        }
        EXPECT_EQ(espera.objects.gDB.gCnn().timeoutCount(), 1);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, caso.aviso);
        EXPECT_TRUE(peer.mensajes().isEmpty());
        EXPECT_TRUE(registro().isEmpty());
    }
}
