#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "reportengine/PdfTools.h"
#include "sending/CorreoTest.h"
#include "support/ToolProcess.h"

namespace {

class RpSend : public CorreoTest
{
protected:
    struct Corrida
    {
        int salida = -1;
        QString texto; // the standard output
        QByteArray errores;
    };

    // rp_send as ADMIN on the test's database (`conBase` false: with `argumentos` alone), TEMP
    // the test's own unless `entorno` names it.
    Corrida rpSend(const QStringList& argumentos, const QHash<QString, QString>& entorno = {},
        bool conBase = true)
    {
        QProcessEnvironment env = testsupport::toolEnvironment();
        env.insert("TEMP", temporal());
        for (auto it = entorno.begin(); it != entorno.end(); ++it)
            env.insert(it.key(), it.value());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(RP_SEND_EXE),
            (conBase ? QStringList { "--db", m_file, "--usuario", "ADMIN" } : QStringList())
                + argumentos);
        Corrida c;
        if (!p.waitForFinished(120000)) {
            ADD_FAILURE() << "rp_send did not end";
            return c;
        }
        c.salida = p.exitCode();
        c.texto = QString::fromUtf8(p.readAllStandardOutput());
        c.errores = p.readAllStandardError();
        return c;
    }

    static QStringList smtp(const SmtpPeer& peer)
    {
        return { "--smtp", QStringLiteral("127.0.0.1:") + QString::number(peer.puerto()) };
    }
};

TEST_F(RpSend, sends_as_an_automatic_caller_prints_the_log_row_and_exits_by_outcome)
{
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());
    const QString pdf = archivo("lista.pdf", "%PDF-1.4");
    const QStringList envio = smtp(peer)
        + QStringList { "enviar", "--para", "uno@example.com", "--asunto", "Lista", "--adjunto" };

    const Corrida primera = rpSend(envio + QStringList { pdf });
    const Corrida segunda = rpSend(envio + QStringList { "/no/existe.pdf" });
    const Corrida mal = rpSend({ "enviar" }, {}, false);

    EXPECT_TRUE(primera.texto.contains("Status=OK")) << primera.texto.toStdString();
    EXPECT_EQ(peer.mensajes().size(), 1);
    EXPECT_EQ(primera.salida, 0);
    // Nothing the user did not ask for: the sender's windows are built off screen unseen.
    EXPECT_EQ(primera.errores.toStdString(), "");
    EXPECT_EQ(segunda.salida, 1);
    EXPECT_TRUE(segunda.texto.contains("Aviso al operador | No se ha podido "
                                       "Adjuntar al correo"))
        << segunda.texto.toStdString();
    EXPECT_EQ(mal.salida, 2);
}

// A report mailed with no selection of the caller's carries the rows its definition selects
// (the sales lists of the articles not suspended), as rp_render prints it, not every row.
TEST_F(RpSend, a_report_mailed_without_a_selection_carries_the_definition_s_own)
{
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());
    const QString impreso = m_dir.filePath("impreso.pdf");
    QProcess p;
    p.setProcessEnvironment(testsupport::toolEnvironment());
    p.start(QStringLiteral(RP_RENDER_EXE),
        { "--definition", QStringLiteral(RP_SHARE_DIR "/reports/RP_ListaPreciosRubro.rpt"), "--db",
            m_file, "--format", "pdf", "--out", impreso });
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const Corrida r = rpSend(smtp(peer)
        + QStringList {
            "informe", "--reporte", "RP_ListaPreciosRubro", "--para", "uno@example.com" });

    EXPECT_EQ(r.salida, 0) << r.texto.toStdString();
    ASSERT_EQ(peer.mensajes().size(), 1);
    const QString adjunto = r.texto.section("Adjunto=", 1).section(u';', 0, 0);
    ASSERT_TRUE(adjunto.endsWith(".PDF")) << r.texto.toStdString();
    const int paginas = PdfTools::pageCount(impreso);
    EXPECT_GT(paginas, 1);
    EXPECT_EQ(PdfTools::pageCount(adjunto), paginas);
    // The two runs may fall on either side of a minute: the print time is no part of the rows.
    const auto sinHora = [](QString texto) {
        return texto.replace(QRegularExpression("Impreso a las \\d\\d:\\d\\d"), "Impreso a las");
    };
    EXPECT_EQ(sinHora(PdfTools::text(adjunto)), sinHora(PdfTools::text(impreso)));
}

// The document commands: a payment order with its certificates rendered and mailed by its rule,
// one of its saved reports exported again, a text file shown to an account, a wrong call refused.
TEST_F(RpSend, renders_and_mails_a_document_exports_a_saved_report_and_shows_a_text_file)
{
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());
    const QString texto = archivo("aviso.txt", "Uno\r\nDos\r\n");
    const auto corre = [&](const QStringList& comando) { return rpSend(smtp(peer) + comando); };

    const Corrida documento
        = corre({ "documento", "--tc", "PG", "--id", "000200000930X", "--cuenta", "2110001" });
    const QString carpeta = documento.texto.section("carpeta: ", 1).section(u'\n', 0, 0);
    const QString exportado = m_dir.filePath("iva.pdf");
    const Corrida exportar
        = corre({ "exportar", carpeta + QStringLiteral("/2110001_IVA1.RPT"), exportado, "31" });
    const QString especial = corre({ "especial", "--cuenta", "1120002", "--archivo", texto }).texto;
    const Corrida mal = corre({ "exportar", exportado });

    EXPECT_EQ(documento.salida, 0) << documento.texto.toStdString();
    EXPECT_TRUE(documento.texto.contains("Status=OK"));
    ASSERT_EQ(peer.mensajes().size(), 1);
    QStringList adjuntos;
    for (const QJsonValue& parte : SmtpPeer::resumen(peer.mensajes().first())["parts"].toArray())
        adjuntos << parte["filename"].toString();
    EXPECT_EQ(adjuntos,
        QStringList({ QString(), QString(), "2110001_PG1.PDF", "2110001_IBR1.PDF",
            "2110001_GAN1.PDF", "2110001_IVA1.PDF" }));
    EXPECT_EQ(exportar.salida, 0);
    EXPECT_TRUE(PdfTools::text(exportado).contains("12.000,00"));
    EXPECT_TRUE(especial.contains("Para=info@constructoralosa.example")) << especial.toStdString();
    EXPECT_TRUE(especial.contains("Mensaje=UnoDos"));
    EXPECT_EQ(mal.salida, 2);

    // A payment order typed OPG goes with the certificates of its withholdings, as a PG does.
    exec("UPDATE MV_ASIENTOS SET LIVA_Ret_IBtos = 5000, LIVA_Ret_Ganancias = 8000, "
         "LIVA_Ret_Perc = 12000 WHERE TC = 'OPG' AND NUMERO = '00000910' AND "
         "CUENTA = '2110001'");
    const Corrida r = corre(
        { "documento", "--tc", "OPG", "--id", "000200000910X", "--cuenta", "2110001", "--forzar" });
    const QString& orden = r.texto;
    EXPECT_EQ(r.salida, 0) << orden.toStdString();
    EXPECT_FALSE(orden.contains("No se encuentra el Formulario"));
    EXPECT_TRUE(orden.contains("2110001_OPG1.PDF;")) << orden.toStdString();
    for (const char* certificado : { "2110001_IBR1.PDF", "2110001_GAN1.PDF", "2110001_IVA1.PDF" })
        EXPECT_TRUE(orden.contains(certificado)) << certificado;
}

// Without --forzar a document goes by the mail rule of its type: none for the type, or one that
// has the operator confirm each mail, holds it back, said in one line. A table order, which
// prints on the kitchen printer, is mailed with its form. A document shown on the screen that was
// not rendered whole ends with a failure and its box: the voucher is not in the database, or a
// form its print looked for is missing.
TEST_F(RpSend, a_document_held_back_or_not_rendered_says_why_and_a_table_order_goes_with_its_form)
{
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());
    const QString programa = m_dir.filePath("programa");
    QDir().mkpath(programa + QStringLiteral("/reports"));
    QDirIterator formularios(QStringLiteral(RP_SHARE_DIR "/reports"), { "*.rpt" });
    while (formularios.hasNext()) {
        formularios.next();
        if (formularios.fileName() != u"FC-A.rpt" && formularios.fileName() != u"FC.rpt")
            QFile::copy(formularios.filePath(),
                programa + QStringLiteral("/reports/") + formularios.fileName());
    }
    const struct
    {
        const char* tc;
        const char* id;
        const char* cuenta;
        bool forzar;
        QString linea; // the reason printed, or the attachment's name
        const char* impreso; // in the attachment
        bool pantalla = false;
    } casos[] = {
        { "FC", "000200001201A", "1120002", false,
            "No se envió: la regla de correo de FC pide confirmar cada envío en la "
            "ventana; --forzar lo envía sin la regla y sin preguntar",
            nullptr },
        { "RM", "000200000300R", "1120002", false,
            "No se envió: no hay una regla de correo (v_ma_email) para RM; "
            "--forzar lo envía sin ella",
            nullptr },
        // The demo's counter customer has no address of its own.
        { "PE", "000300000101X", "1120001", true, "1120001_PE1.PDF", "Pizza muzzarella grande" },
        { "FC", "000200099999A", "1120002", false,
            "Aviso al Operador | No se encontró el comprobante FC 000200099999A", nullptr, true },
        { "FC", "000200001201A", "1120002", false,
            QStringLiteral("Atención | No se encuentra el Formulario %1/reports/FC-A.rpt")
                .arg(programa),
            nullptr, true },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tc) + " " + c.id);
        const QStringList forzado { "--forzar", "--para", "mesa@example.com" };
        const qsizetype antes = peer.mensajes().size();

        const Corrida r = rpSend(smtp(peer)
                + QStringList { "documento", "--tc", c.tc, "--id", c.id, "--cuenta", c.cuenta }
                + (c.forzar ? forzado : QStringList())
                + (c.pantalla ? QStringList { "--pantalla" } : QStringList()),
            // Only the screen's rows run from the program folder without the invoice's forms.
            c.pantalla ? QHash<QString, QString> { { "RP_TARIFOLIO_HOME", programa } }
                       : QHash<QString, QString>());

        const QString& salida = r.texto;
        EXPECT_EQ(r.salida, c.impreso ? 0 : 1) << salida.toStdString();
        EXPECT_EQ(peer.mensajes().size(), antes + (c.impreso ? 1 : 0));
        if (!c.impreso) {
            EXPECT_TRUE(salida.split(u'\n').contains(c.linea)) << salida.toStdString();
            continue;
        }
        const QString carpeta = salida.section("carpeta: ", 1).section(u'\n', 0, 0);
        EXPECT_TRUE(PdfTools::text(carpeta + u'/' + c.linea).contains(c.impreso))
            << salida.toStdString();
        EXPECT_TRUE(PdfTools::text(carpeta + u'/' + c.linea).contains("PEDIDO"));
    }
}

// In a folder every account writes (1777, as /tmp), the run's TEMP and TMPDIR, another account
// (uid 1235) made first, open to all, the names the program would use there: "Rp_Tarifolio-<uid>"
// (its own folder), "E-MAILS" (the mail's) and "Rp_Tarifolio" (the report engine's). The mailed
// document goes whole, and its files, scratch files too, are made only in a folder of the sender's
// own.
TEST_F(RpSend, a_mailed_document_is_written_only_into_a_folder_of_the_sender_s_own)
{
    if (!testsupport::mayPlayAnotherAccount()) {
        ASSERT_NE(qEnvironmentVariable("CI"), "true") << "CI runs as root";
        GTEST_SKIP() << "the planting side runs as uid 1235, which needs root and setpriv";
    }
    QTemporaryDir compartida;
    ASSERT_EQ(::chmod(QFile::encodeName(compartida.path()).constData(), 01777), 0);
    const QStringList plantadas { compartida.filePath(
                                      QStringLiteral("Rp_Tarifolio-%1").arg(::geteuid())),
        compartida.filePath("E-MAILS"), compartida.filePath("Rp_Tarifolio") };
    ASSERT_TRUE(testsupport::runAsAnotherAccount("mkdir -m 777 \"$@\"", plantadas));
    // A file made in theirs and removed at once leaves no trace but the notice.
    const int avisos = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(avisos, 0);
    const auto cierra = qScopeGuard([&] { ::close(avisos); });
    for (const QString& plantada : plantadas)
        ASSERT_GE(::inotify_add_watch(
                      avisos, QFile::encodeName(plantada).constData(), IN_CREATE | IN_MOVED_TO),
            0);
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());

    const Corrida r = rpSend(smtp(peer)
            + QStringList { "documento", "--tc", "OPG", "--id", "000200000910X", "--cuenta",
                "2110001", "--forzar" },
        { { "TEMP", compartida.path() }, { "TMPDIR", compartida.path() } });
    const QString& salida = r.texto;
    const QString carpeta = salida.section("carpeta: ", 1).section(u'\n', 0, 0);

    EXPECT_EQ(r.salida, 0) << salida.toStdString();
    EXPECT_EQ(peer.mensajes().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/2110001_OPG1.PDF")))
        << salida.toStdString();
    // The folder it went to is under one of the sender's alone, none of theirs.
    const QString propia
        = compartida.filePath(carpeta.mid(compartida.path().size() + 1).section(u'/', 0, 0));
    EXPECT_TRUE(carpeta.startsWith(propia + u'/')) << carpeta.toStdString();
    EXPECT_FALSE(plantadas.contains(propia)) << propia.toStdString();
    const QFileInfo suya(propia);
    EXPECT_TRUE(suya.isDir() && !suya.isSymLink());
    EXPECT_EQ(suya.ownerId(), ::geteuid());
    EXPECT_EQ(suya.permissions() & 0x0077, QFile::Permissions());
    for (const QString& plantada : plantadas)
        EXPECT_TRUE(QDir(plantada).isEmpty()) << plantada.toStdString();
    char notados[4096];
    EXPECT_EQ(::read(avisos, notados, sizeof notados), -1);
}

// The sender's other commands, each printing what it did.
TEST_F(RpSend, uploads_keeps_a_contact_and_prints_the_messaging_link)
{
    HttpsPeer peer;
    ASSERT_TRUE(peer.iniciado());
    ConfiguracionEnvio c;
    c.certificadosCA = peer.certificado();
    const QString ini = m_dir.filePath("Envio.ini");
    ASSERT_TRUE(c.guarda(ini));
    const QString pdf = archivo("lista.pdf", "%PDF-1.4");
    const auto corre = [&](const QStringList& args) {
        const Corrida r = rpSend(QStringList { "--config", ini } + args,
            { { "XDG_DATA_HOME", m_dir.filePath("datos") } });
        return QString::number(r.salida) + u' ' + r.texto;
    };

    const QString subida = corre({ "subir", "--archivo", pdf, "--nombre", "P1", "--presupuesto",
        "--mantener", "--documentos", peer.servidor() });
    const QString contacto
        = corre({ "contacto", "--para", "nuevo@x.example", "--nombre", "Nuevo", "--cuenta", "C1" });
    const QString whatsapp = corre({ "whatsapp", "--numero", "351 400", "--texto", "Hola" });

    EXPECT_EQ(subida,
        QStringLiteral("0 https://") + peer.servidor()
            + QStringLiteral("/Clientes/DEMO0001/PRESUPUESTOS/P1.pdf\n"));
    EXPECT_EQ(peer.peticiones().size(), 1);
    EXPECT_TRUE(contacto.startsWith("0 Contacto:  | Ingrese el Cargo | Ingrese el "
                                    "Celular ("));
    EXPECT_TRUE(contacto.contains("Nombre_y_Apellido=Nuevo; Cargo=; CELULAR=; "
                                  "email=nuevo@x.example; CUENTA=C1\n"))
        << contacto.toStdString();
    EXPECT_TRUE(whatsapp.startsWith(
        "0 Abrir | https://web.whatsapp.com/send?phone=+549351400&text=Hola\nv_ma_emailmov: "))
        << whatsapp.toStdString();
    EXPECT_TRUE(whatsapp.contains("CuentaEmail=Whatsapp; Tipo=E; Status=OK"));
}

} // namespace
