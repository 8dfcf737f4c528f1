#include "platform/qt/CurlMail.h"

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/ExternalTools.h"
#include "support/SmtpPeer.h"
#include "support/TestFiles.h"

// Any control character in an envelope address would end the SMTP command or smuggle bytes into
// it, wherever the address came from: the recipient is refused before a session is opened.
TEST(CurlMail, an_envelope_address_with_a_control_character_is_refused)
{
    const struct
    {
        const char* caso;
        QString direccion;
        bool valida;
    } casos[] = {
        { "plain", QStringLiteral("uno@example.com"), true },
        { "blanks around it", QStringLiteral("  uno@example.com "), true },
        { "line break", QStringLiteral("uno@example.com\r\nRCPT TO:<otro@example.com>"), false },
        { "NUL", QStringLiteral("uno") + QChar(0) + QStringLiteral("@example.com"), false },
        { "ESC", QStringLiteral("uno\x1b@example.com"), false },
        { "DEL", QStringLiteral("uno\x7f@example.com"), false },
        { "two addresses", QStringLiteral("uno@example.com,otro@example.com"), false },
    };
    CurlMailFactory fabrica;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const std::unique_ptr<Mail> correo = fabrica.crear(MailSeguridad());
        ASSERT_TRUE(correo->Crear());

        const bool aceptada = correo->AgregarDestinatario(c.direccion);

        EXPECT_EQ(aceptada, c.valida);
        if (!c.valida) {
            EXPECT_EQ(correo->fallo(), MailFallo::Datos);
            EXPECT_EQ(correo->descripcionFallo(),
                QStringLiteral("Destinatario no valido: ") + c.direccion);
        }
    }
}

// Attachments as the recipients' readers take them: Python's parser and munpack each keep every
// file's name and bytes, CSV and HTML say they are UTF-8, and a name beyond ASCII goes both in
// the standard form and as the encoded words most mail programs read (munpack, which decodes
// neither, saves it under the encoded name rather than as a nameless part). A quote or a
// backslash in the sender's name stays inside the name.
TEST(CurlMail, attachments_keep_their_names_and_charsets_and_the_sender_s_name_its_quotes)
{
    QString missing;
    if (!testsupport::toolsInstalled({ QStringLiteral("munpack") }, {}, &missing))
        GTEST_SKIP() << missing.toStdString();
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());
    QTemporaryDir dir;
    const struct
    {
        const char* nombre;
        const char* tipo;
        const char* charset;
    } adjuntos[] = {
        { "Código de precios.csv", "text/csv", "utf-8" },
        { "lista.html", "text/html", "utf-8" },
        { "Lista de precios de ferretería, sucursal Córdoba, diciembre.html", "text/html",
            "utf-8" },
        { "Presupuesto Nº 12.pdf", "application/pdf", "" },
    };
    QHash<QString, QByteArray> contenidos;
    CurlMailFactory fabrica;
    const std::unique_ptr<Mail> correo = fabrica.crear(MailSeguridad());
    ASSERT_TRUE(correo->Conectar(QStringLiteral("127.0.0.1"), {}, {}, peer.puerto()))
        << correo->descripcionFallo().toStdString();
    ASSERT_TRUE(correo->Crear());
    correo->setRemitente(QStringLiteral("ventas@example.com"));
    correo->setNombreRemitente(QStringLiteral("Ventas \"Norte\" \\ Sur"));
    correo->setMotivo(QStringLiteral("Lista"));
    correo->setMensajeTexto(QStringLiteral("Adjunto"));
    ASSERT_TRUE(correo->AgregarDestinatario(QStringLiteral("uno@example.com")));
    for (const auto& a : adjuntos) {
        const QString ruta = dir.filePath(QString::fromUtf8(a.nombre));
        contenidos[QString::fromUtf8(a.nombre)]
            = QStringLiteral("Código;Ñandú %1").arg(QString::fromUtf8(a.nombre)).toUtf8();
        testsupport::writeFile(ruta, contenidos[QString::fromUtf8(a.nombre)]);
        ASSERT_TRUE(correo->Adjuntar(ruta));
    }

    ASSERT_TRUE(correo->Enviar()) << correo->descripcionFallo().toStdString();

    ASSERT_EQ(peer.mensajes().size(), 1);
    const QJsonObject eml = SmtpPeer::resumen(peer.mensajes().first());
    EXPECT_EQ(
        eml[QStringLiteral("from_name")].toString(), QStringLiteral("Ventas \"Norte\" \\ Sur"))
        << eml[QStringLiteral("From")].toString().toStdString();
    const QJsonArray partes = eml[QStringLiteral("parts")].toArray();
    ASSERT_EQ(partes.size(), 2 + qsizetype(std::size(adjuntos)));
    for (std::size_t i = 0; i < std::size(adjuntos); ++i) {
        const QJsonObject parte = partes[qsizetype(i) + 2].toObject();
        const QString nombre = QString::fromUtf8(adjuntos[i].nombre);
        SCOPED_TRACE(adjuntos[i].nombre);
        EXPECT_EQ(parte[QStringLiteral("filename")].toString(), nombre);
        EXPECT_EQ(parte[QStringLiteral("type")].toString(), QLatin1String(adjuntos[i].tipo));
        EXPECT_EQ(parte[QStringLiteral("charset")].toString(), QLatin1String(adjuntos[i].charset));
        EXPECT_EQ(parte[QStringLiteral("size")].toInt(), contenidos[nombre].size());
        EXPECT_EQ(parte[QStringLiteral("disposition_defects")].toArray(), QJsonArray());
        // The type's own name, for readers that look only there.
        if (nombre.toLatin1() != nombre.toUtf8()) {
            EXPECT_EQ(parte[QStringLiteral("name")].toString(), nombre);
        }
    }

    QTemporaryDir salida;
    QProcess munpack;
    munpack.setWorkingDirectory(salida.path());
    munpack.start(QStringLiteral("munpack"),
        { QStringLiteral("-q"), QStringLiteral("-C"), salida.path(), peer.mensajes().first() });
    ASSERT_TRUE(munpack.waitForFinished(60000));
    QSet<QString> guardados;
    for (const QFileInfo& f : QDir(salida.path()).entryInfoList(QDir::Files)) {
        if (f.suffix() == u"desc")
            continue;
        EXPECT_FALSE(f.fileName().startsWith(QStringLiteral("part"))) << f.fileName().toStdString();
        guardados << QString::fromLatin1(testsupport::readFile(f.filePath()));
    }
    QSet<QString> esperados;
    for (const QByteArray& c : std::as_const(contenidos))
        esperados << QString::fromLatin1(c);
    EXPECT_EQ(guardados, esperados);
    EXPECT_TRUE(QFile::exists(salida.filePath(QStringLiteral("lista.html"))));
}
