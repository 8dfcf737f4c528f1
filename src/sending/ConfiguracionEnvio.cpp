/*
 * Reads and writes the sender's INI settings and turns them into transport settings for mail and
 * HTTPS requests. lee starts from the struct's defaults and replaces a field only when the file
 * holds a usable value. guarda empties the file with owner-only rights before IniFile writes it. A
 * set of note keys, shared by lee, seguridad and olvidaAvisos for the whole process, lets each
 * warning reach the error log at most once until it is cleared.
 */
#include "sending/ConfiguracionEnvio.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "platform/Clock.h"
#include "platform/ErrorLog.h"
#include "platform/FileNames.h"
#include "platform/IniFile.h"
#include "platform/Utilidades.h"
#include "services/ManejoErrores.h"

namespace {

const QString Correo = QStringLiteral("Correo");
const QString Tls = QStringLiteral("TLS");
const QString Documentos = QStringLiteral("Documentos");
const QString Whatsapp = QStringLiteral("Whatsapp");
const QString Servidor = QStringLiteral("Servidor");

// Built on first use and shared by every call for the rest of the process.
QSet<QString>& avisados()
{
    static QSet<QString> yaAvisados;
    return yaAvisados;
}

// One line per run for each kind of note, so the log tells without filling up.
void avisaUnaVez(const QString& clave, const QString& texto)
{
    // The key decides, not the text: a later permissions note naming another file under the same
    // key "permisos" is dropped.
    if (avisados().contains(clave))
        return;
    avisados().insert(clave);
    ErrorLog::append(
        archivoErroresPrograma(), ErrorLog::line(Now(), QStringLiteral("Envio.ini"), texto, 0));
}

// Blank text gives the caller's default. Any other text is true only for SI, S, 1 or TRUE, in any
// case, so "NO", "N" or any other word reads as false. Example: " si " is trimmed and upper-cased
// to "SI", which gives true.
bool esSi(const QString& valor, bool porDefecto)
{
    const QString v = valor.trimmed().toUpper();
    if (v.isEmpty())
        return porDefecto;
    return v == QLatin1String("SI") || v == QLatin1String("S") || v == QLatin1String("1")
        || v == QLatin1String("TRUE");
}

} // namespace

QString ConfiguracionEnvio::rutaPorDefecto()
{
    return FileNames::inProgramFolder(QStringLiteral("Envio.ini"));
}

ConfiguracionEnvio ConfiguracionEnvio::lee(const QString& ruta)
{
    ConfiguracionEnvio c;
    IniFile ini;
    // A file that fails to load gives the untouched defaults with no log line, so the permissions
    // check runs only on a file that loaded.
    const QString archivo = FileNames::resolve(ruta);
    if (!ini.load(archivo))
        return c;
    const QFile::Permissions permisos = QFileInfo(archivo).permissions();
    if (permisos & (QFile::ReadGroup | QFile::ReadOther))
        avisaUnaVez(QStringLiteral("permisos"),
            QStringLiteral("Envio.ini puede ser leido por otros usuarios: ") + archivo);

    // The provider hosts and the messaging server fall back to the struct's current values; the
    // account and document fields fall back to empty.
    c.servidorGmail = ini.value(Correo, QStringLiteral("ServidorGmail"), c.servidorGmail).trimmed();
    c.servidorHotmail
        = ini.value(Correo, QStringLiteral("ServidorHotmail"), c.servidorHotmail).trimmed();
    c.cuentaDireccion = ini.value(Correo, QStringLiteral("CuentaDireccion")).trimmed();
    c.cuentaServidor = ini.value(Correo, QStringLiteral("CuentaServidor")).trimmed();
    bool ok = false;
    // A port that is missing, not a number, zero or negative leaves 465 in place. The same `ok` is
    // reused for the TLS port below.
    const int puerto = ini.value(Correo, QStringLiteral("CuentaPuerto")).trimmed().toInt(&ok);
    if (ok && puerto > 0)
        c.cuentaPuerto = puerto;
    c.cuentaClave = gUtilidades().Desencripta(ini.value(Correo, QStringLiteral("CuentaClave")));
    c.verificarCertificados = esSi(ini.value(Tls, QStringLiteral("VerificarCertificados")), true);
    c.certificadosCA = ini.value(Tls, QStringLiteral("CertificadosCA")).trimmed();
    c.permitirSinTls = esSi(ini.value(Tls, QStringLiteral("PermitirSinTLS")), false);
    const int tlsInmediato
        = ini.value(Tls, QStringLiteral("PuertoTLSInmediato")).trimmed().toInt(&ok);
    if (ok && tlsInmediato > 0)
        c.puertoTlsInmediato = tlsInmediato;
    c.servidorDocumentos = ini.value(Documentos, Servidor).trimmed();
    c.sitioPresupuestos = ini.value(Documentos, QStringLiteral("SitioPresupuestos")).trimmed();
    c.servidorWhatsapp = ini.value(Whatsapp, Servidor, c.servidorWhatsapp).trimmed();
    return c;
}

bool ConfiguracionEnvio::guarda(const QString& ruta) const
{
    const QString archivo = FileNames::resolve(ruta);
    // An existing file gets owner-only rights before it is opened, and a new file is created with
    // those rights. If either step fails, false comes back before any setting is written.
    const QFile::Permissions soloDueno = QFile::ReadOwner | QFile::WriteOwner;
    QFile f(archivo);
    if (f.exists() && !f.setPermissions(soloDueno))
        return false;
    // Truncation empties the file here, and a fresh IniFile holds only the keys set below, so
    // after save the file has just these keys.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate, soloDueno))
        return false;
    f.close();
    IniFile ini;
    ini.setValue(Correo, QStringLiteral("ServidorGmail"), servidorGmail);
    ini.setValue(Correo, QStringLiteral("ServidorHotmail"), servidorHotmail);
    ini.setValue(Correo, QStringLiteral("CuentaDireccion"), cuentaDireccion);
    ini.setValue(Correo, QStringLiteral("CuentaServidor"), cuentaServidor);
    ini.setValue(Correo, QStringLiteral("CuentaPuerto"), QString::number(cuentaPuerto));
    ini.setValue(Correo, QStringLiteral("CuentaClave"), gUtilidades().Encripta(cuentaClave));
    ini.setValue(Tls, QStringLiteral("VerificarCertificados"),
        verificarCertificados ? QStringLiteral("SI") : QStringLiteral("NO"));
    ini.setValue(Tls, QStringLiteral("CertificadosCA"), certificadosCA);
    ini.setValue(Tls, QStringLiteral("PermitirSinTLS"),
        permitirSinTls ? QStringLiteral("SI") : QStringLiteral("NO"));
    ini.setValue(Tls, QStringLiteral("PuertoTLSInmediato"), QString::number(puertoTlsInmediato));
    ini.setValue(Documentos, Servidor, servidorDocumentos);
    ini.setValue(Documentos, QStringLiteral("SitioPresupuestos"), sitioPresupuestos);
    ini.setValue(Whatsapp, Servidor, servidorWhatsapp);
    return ini.save(archivo);
}

// An opt-out is noted on the first call that sees it, not when the file is read, so a setting
// never used to send never reaches the log.
MailSeguridad ConfiguracionEnvio::seguridad() const
{
    if (!verificarCertificados)
        avisaUnaVez(QStringLiteral("verificar"),
            QStringLiteral("Envio.ini: VerificarCertificados=NO, los certificados de los "
                           "servidores de correo no se verifican"));
    if (permitirSinTls)
        avisaUnaVez(QStringLiteral("sintls"),
            QStringLiteral("Envio.ini: PermitirSinTLS=SI, la clave puede viajar sin cifrar"));
    MailSeguridad s;
    s.verificarCertificados = verificarCertificados;
    s.certificadosCA = certificadosCA;
    s.permitirSinTls = permitirSinTls;
    s.puertoTlsInmediato = puertoTlsInmediato;
    return s;
}

// Goes through seguridad, so an HTTPS request logs the same opt-outs. The two timeouts are
// whatever MailSeguridad holds by default, because seguridad does not set them.
HttpSeguridad ConfiguracionEnvio::seguridadHttp() const
{
    const MailSeguridad correo = seguridad();
    HttpSeguridad s;
    s.verificarCertificados = correo.verificarCertificados;
    s.certificadosCA = correo.certificadosCA;
    s.segundosConexion = correo.segundosConexion;
    s.segundosDetenido = correo.segundosDetenido;
    return s;
}

void ConfiguracionEnvio::olvidaAvisos()
{
    avisados().clear();
}

// The sentence always names the default path, even when the settings came from another file.
QString ConfiguracionEnvio::ayudaCertificado()
{
    return QStringLiteral("Si el servidor usa un certificado del sitio, indique el archivo de su "
                          "autoridad (PEM) en CertificadosCA, sección [TLS] de %1.")
        .arg(rutaPorDefecto());
}
