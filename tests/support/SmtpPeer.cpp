/*
 * Starts a Python SMTP peer script in the background, with the options turned into its
 * command-line flags, and reads the port it reports on its first output line. The peer saves each
 * message as a .eml file in the object's "out" folder; mensajes() lists them, resumen() hands one
 * to another Python script for a JSON summary, and sobre() reads the envelope file beside it. When
 * TLS is asked for, a certificate and key are made with openssl in the same folder before the peer
 * starts.
 */
#include "support/SmtpPeer.h"

#include <QDir>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

#include "support/TestFiles.h"

namespace {

const QString Python = QStringLiteral("/usr/bin/python3");

// True only for a normal exit with code 0 within 60 seconds.
bool ejecuta(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

SmtpPeer::SmtpPeer(const Opciones& o)
{
    QStringList args = { QStringLiteral(RP_SMTP_PEER), QStringLiteral("--out"),
        m_dir.filePath(QStringLiteral("out")) };
    if (!o.usuario.isEmpty())
        args << QStringLiteral("--user") << o.usuario << QStringLiteral("--password") << o.clave;
    if (o.tls || o.tlsInmediato) {
        const bool hecho = ejecuta(QStringLiteral("openssl"),
            QStringLiteral(
                "req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days "
                "2 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1")
                    .split(u' ')
                + QStringList { QStringLiteral("-keyout"),
                    m_dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                    certificado() });
        EXPECT_TRUE(hecho) << "openssl req";
        args << QStringLiteral("--cert") << certificado() << QStringLiteral("--key")
             << m_dir.filePath(QStringLiteral("key.pem"));
        if (o.tlsInmediato)
            args << QStringLiteral("--implicit-tls");
    }
    if (o.authSinTls)
        args << QStringLiteral("--no-auth-tls");
    for (const QString& r : o.rechaza)
        args << QStringLiteral("--refuse") << r;
    if (o.rechazaMensajes)
        args << QStringLiteral("--refuse-data");
    m_proceso.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_proceso.start(Python, args);
    if (!m_proceso.waitForStarted(30000))
        return;
    // Waits until a whole line is there or 30 seconds pass with nothing new; that first line is
    // the port, and text that is not a number gives 0, which fails the expectation.
    while (!m_proceso.canReadLine() && m_proceso.waitForReadyRead(30000)) { }
    m_puerto = m_proceso.readLine().trimmed().toInt();
    EXPECT_GT(m_puerto, 0) << "smtp_peer.py did not start";
}

SmtpPeer::~SmtpPeer()
{
    // Closing its input first gives the peer a chance to end by itself; it is killed only after 10
    // seconds, then reaped.
    m_proceso.closeWriteChannel();
    if (!m_proceso.waitForFinished(10000))
        m_proceso.kill();
    m_proceso.waitForFinished(10000);
}

QString SmtpPeer::certificado() const
{
    return m_dir.filePath(QStringLiteral("cert.pem"));
}

QStringList SmtpPeer::mensajes() const
{
    QDir out(m_dir.filePath(QStringLiteral("out")));
    QStringList lista;
    // Sorted by name, so the order is the same on every run.
    for (const QString& n : out.entryList({ QStringLiteral("*.eml") }, QDir::Files, QDir::Name))
        lista << out.filePath(n);
    return lista;
}

QJsonObject SmtpPeer::resumen(const QString& eml)
{
    QProcess p;
    p.start(Python, { QStringLiteral(RP_EML_SUMMARY), eml });
    // A timeout or output that is not JSON gives an empty object.
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QStringList SmtpPeer::sobre(const QString& eml)
{
    QString env = eml;
    // Drops the last four characters, the ".eml" of a name from mensajes(): "out/1.eml" reads
    // "out/1.env", one entry per nonempty line.
    env.chop(4);
    return QString::fromUtf8(testsupport::readFile(env + QStringLiteral(".env")))
        .split(u'\n', Qt::SkipEmptyParts);
}

int SmtpPeer::puertoCerrado()
{
    // Bound and closed again: nothing listens there afterwards.
    QTcpServer s;
    // Port 0 asks the system for a free port, which serverPort() then reports.
    s.listen(QHostAddress::LocalHost, 0);
    const int puerto = s.serverPort();
    s.close();
    return puerto;
}
