/*
 * Runs the document commands of a command-line tool: `documento`, `especial`, `enlace` and
 * `exportar`. `uso`, `comandos`, `opciones` and `banderas` describe the commands to the caller,
 * `completo` checks that a command's required values are there, and `ejecuta` hands the parsed
 * values to one command. Every result and notice goes to one text stream. In `documento`, a
 * `ModalImpreso` answers the boxes that the sender raises, and `FormulariosContados` wraps the
 * installed voucher printing to count missing forms. Both feed the exit status: 0 means done, 1
 * means not done or incomplete.
 */
#include "tools/ComandosDocumento.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLineEdit>
#include <QTextStream>

#include "data/DataObjects.h"
#include "formhelpers/FormularioModal.h"
#include "formhelpers/FrmMsgBox.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/RuntimeError.h"
#include "platform/Utilidades.h"
#include "reports/RT_Crystal2.h"
#include "reports/ReportEngineControl.h"
#include "sending/ComprobantesEnvio.h"
#include "sending/FrmEnviar.h"
#include "sending/ReglaCorreo.h"
#include "services/ConfiguracionGlobal.h"
#include "services/Globales.h"

namespace ComandosDocumento {

namespace {

// The two-character Windows line end is replaced first, so "a\r\nb" becomes "a / b". Replacing
// "\n" alone first would leave "a\r / b".
QString unaLinea(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    texto.replace(u'\n', QStringLiteral(" / "));
    return texto;
}

// The message is flattened with `unaLinea`, so each sender prints as exactly one output line.
void imprimeCampos(FrmEnviar& f, QTextStream& salida)
{
    salida << "FrmEnviar | De=" << f.texto(QStringLiteral("De"))
           << "; Para=" << f.texto(QStringLiteral("Para"))
           << "; Asunto=" << f.texto(QStringLiteral("Asunto"))
           << "; Adjuntos=" << f.control<QLineEdit>("txtAttach")->text()
           << "; Mensaje=" << unaLinea(f.texto(QStringLiteral("Mensaje"))) << Qt::endl;
}

// Nobody is at the command line to send a shown sender: what it held is printed and it is left
// unsent. Timed notices are printed too.
class ModalImpreso final : public FormularioModal
{
public:
    // Only a reference to the stream is kept, so the stream must outlive this object.
    explicit ModalImpreso(QTextStream& salida)
        : m_salida(salida)
    {
    }
    // Every form is answered Rejected, so nothing shown is ever confirmed. Forms that are neither
    // a `FrmMsgBox` nor a `FrmEnviar` are rejected without printing anything.
    int muestra(QDialog& form) override
    {
        if (auto* aviso = qobject_cast<FrmMsgBox*>(&form))
            m_salida << unaLinea(aviso->Titulo) << " | " << unaLinea(aviso->Mensaje) << Qt::endl;
        else if (auto* emisor = qobject_cast<FrmEnviar*>(&form)) {
            imprimeCampos(*emisor, m_salida);
            m_emisorMostrado = true;
        }
        return QDialog::Rejected;
    }
    // The sender was shown to be confirmed, and so left unsent.
    bool emisorMostrado() const { return m_emisorMostrado; }

private:
    QTextStream& m_salida;
    bool m_emisorMostrado = false;
};

// Why a document was not mailed without --forzar, when the mail rule of its type held it back:
// none for the type, or one that has the operator confirm each mail. Empty otherwise (a box
// already told why).
QString motivoSinForzar(const QString& tc, bool emisorMostrado)
{
    // This is checked first because a shown sender means a rule did exist and held the mail for
    // confirmation.
    if (emisorMostrado)
        return QStringLiteral("No se envió: la regla de correo de %1 pide confirmar cada envío en "
                              "la ventana; --forzar lo envía sin la regla y sin preguntar")
            .arg(tc.trimmed());
    if (!ReglaCorreo::lee(tc))
        return QStringLiteral("No se envió: no hay una regla de correo (v_ma_email) para %1; "
                              "--forzar lo envía sin ella")
            .arg(tc.trimmed());
    return QString();
}

// The installed voucher printing, counting the forms its prints did not find.
class FormulariosContados final : public ComprobantesEnvio
{
public:
    // The wrapped printing is held by reference and must outlive this wrapper. Every call is
    // forwarded to it unchanged.
    explicit FormulariosContados(ComprobantesEnvio& impresion)
        : m_impresion(impresion)
    {
    }
    QString llenaComprobante(
        QString& tc, const QString& suc, const QString& nro, const QString& letra) override
    {
        return m_impresion.llenaComprobante(tc, suc, nro, letra);
    }
    bool llenaRecibo(const QString& tc, const QString& suc, const QString& nro,
        const QString& letra, const QString& cuenta, QStringList& formulas, int copias,
        int items) override
    {
        return m_impresion.llenaRecibo(tc, suc, nro, letra, cuenta, formulas, copias, items);
    }
    int imprime(const QString& tc, const QString& id, QString& reporte, QStringList& orden,
        QString& seleccion, const QStringList& formulas, int& destino, QString& formulario,
        bool& esContable) override
    {
        // Each call's count of missing forms is added to the running total, so `faltantes` covers
        // every print of the run.
        const int faltan = m_impresion.imprime(
            tc, id, reporte, orden, seleccion, formulas, destino, formulario, esContable);
        m_faltantes += faltan;
        return faltan;
    }
    QString importeEnLetras(const Currency& importe) override
    {
        return m_impresion.importeEnLetras(importe);
    }

    int faltantes() const { return m_faltantes; }

private:
    ComprobantesEnvio& m_impresion;
    int m_faltantes = 0;
};

// This gives the first value given for the option. It is an empty string when the option is absent
// or was given no value.
QString valor(const QHash<QString, QStringList>& valores, const char* nombre)
{
    return valores.value(QString::fromLatin1(nombre)).value(0);
}

// Only presence is checked, so a flag counts even without a value. An option given with an empty
// value also counts as present.
bool bandera(const QHash<QString, QStringList>& valores, const char* nombre)
{
    return valores.contains(QString::fromLatin1(nombre));
}

// What voucher printing needs of the program's start-up.
void preparaImpresion()
{
    // Amounts follow the user's region; one that names none writes them as the program's home
    // region does.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    // Voucher printing reads the database through the program's connection text.
    gGlobales().gCadenaODBC = QStringLiteral("DSN=%1; UID=; PWD=").arg(gDB().gDBName);
    // The configuration is read from the program folder, passed with a trailing slash.
    CargaConfiguracionGlobal(programFolder() + u'/');
}

int documento(const QHash<QString, QStringList>& valores,
    const std::function<void(FrmEnviar&)>& prepara, const std::function<bool()>& registro,
    QTextStream& salida)
{
    preparaImpresion();
    ModalImpreso modal(salida);
    // The printing modal stays in force until `modalServicio` goes out of scope at the end of
    // `documento`.
    const ScopedService<FormularioModal> modalServicio(modal);

    // The screen's previews are written as PDF files into a folder of their own.
    const bool pantalla = bandera(valores, "--pantalla");
    // Capture needs the report control to be a `ReportEngineControl`. With any other control,
    // --pantalla still reaches `VerificaeMail`, but no capture folder is made or listed.
    auto* control = dynamic_cast<ReportEngineControl*>(Service<ReportControl>::tryGet());
    QString capturas;
    if (pantalla && control) {
        // The folder name carries the time to the second, so two runs within the same second share
        // a folder.
        capturas = gUtilidades().RutaConBarra(temporaryFolder()) + QStringLiteral("PANTALLA-")
            + Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        QDir().mkpath(capturas);
        control->capturaEn(capturas);
    }

    // The currently installed printing is wrapped, and the wrapper is put in its place for this
    // run, so every voucher print is counted.
    FormulariosContados impresion(Service<ComprobantesEnvio>::get());
    const ScopedService<ComprobantesEnvio> impresionServicio(impresion);
    FrmEnviar f;
    prepara(f);
    QString cuenta = valor(valores, "--cuenta");
    f.VerificaeMail(cuenta, valor(valores, "--tc"), valor(valores, "--id"), pantalla,
        bandera(valores, "--forzar"), valor(valores, "--para"));

    salida << "carpeta: " << f.carpetaDocumento() << Qt::endl;
    salida << "adjuntos: " << f.archAdjunto << Qt::endl;
    if (!capturas.isEmpty()) {
        salida << "pantalla: " << capturas << Qt::endl;
        // Tabs in a capture entry become spaces, which keeps each entry to one readable line.
        // Capturing is then switched off with an empty folder.
        for (const QString& c : control->capturas())
            salida << "  " << QString(c).replace(u'\t', u' ') << Qt::endl;
        control->capturaEn(QString());
    }
    // The caller's `registro` runs only after the folder, the attachments and any captures have
    // been printed.
    const bool ok = registro();
    // A reason is printed only for a plain run. With --pantalla or --forzar, a document that was
    // not sent needs no explanation.
    if (!ok && !pantalla && !bandera(valores, "--forzar")) {
        const QString motivo = motivoSinForzar(valor(valores, "--tc"), modal.emisorMostrado());
        if (!motivo.isEmpty())
            salida << motivo << Qt::endl;
    }
    // A form not found leaves its part of the document unwritten, on the screen as well; a
    // document not rendered at all (no such voucher, no rule for its type) was told by its box.
    if (impresion.faltantes() > 0 || (pantalla && f.carpetaDocumento().isEmpty()))
        return 1;
    // This reads as `(ok || pantalla) ? 0 : 1`, so a screen run that was not registered still
    // counts as done.
    return ok || pantalla ? 0 : 1;
}

int especial(const QHash<QString, QStringList>& valores,
    const std::function<void(FrmEnviar&)>& prepara, QTextStream& salida)
{
    FrmEnviar f;
    prepara(f);
    try {
        // An error is printed as "Error number | description" and gives status 1. The sender's
        // fields are printed only after success.
        f.EnviarMail_Especial(valor(valores, "--cuenta"), valor(valores, "--archivo"));
    } catch (const RuntimeError& error) {
        salida << "Error " << error.number() << " | " << error.description() << Qt::endl;
        return 1;
    }
    imprimeCampos(f, salida);
    return 0;
}

int enlace(const QHash<QString, QStringList>& valores,
    const std::function<void(FrmEnviar&)>& prepara, QTextStream& salida)
{
    preparaImpresion();
    FrmEnviar f;
    prepara(f);
    // The presence check means that leaving out --documentos keeps the sender's own server, rather
    // than setting it to an empty one.
    if (bandera(valores, "--documentos"))
        f.setServidorDocumentos(valor(valores, "--documentos"));
    const QString id = valor(valores, "--id");
    f.TC = valor(valores, "--tc");
    f.IdComprobante = id;
    f.Cuenta = valor(valores, "--cuenta");
    if (bandera(valores, "--para"))
        f.setTexto(QStringLiteral("Para"), valor(valores, "--para"));
    const bool cambiar = bandera(valores, "--cambiar");
    try {
        // The id is split by position: "0001000012345" gives "0001", "00001234" and "5". A shorter
        // id yields empty pieces.
        f.ObtenerLink(id.mid(0, 4), id.mid(4, 8), id.mid(12, 1), cambiar);
    } catch (const RuntimeError& error) {
        salida << "Error " << error.number() << " | " << error.description() << Qt::endl;
        return 1;
    }
    salida << "mensaje: " << unaLinea(f.texto(QStringLiteral("Mensaje"))) << Qt::endl;
    // With --cambiar, only the message is printed; there is no attachment or upload link to
    // report.
    if (!cambiar) {
        salida << "adjuntos: " << f.control<QLineEdit>("txtAttach")->text() << Qt::endl;
        salida << "subida: " << f.LinkDocumento << Qt::endl;
    }
    return cambiar || f.LinkDocumento.startsWith(QLatin1String("https://")) ? 0 : 1;
}

int exportar(const QStringList& posicionales, QTextStream& salida)
{
    const QString destino = posicionales.at(1);
    // The destination is removed first, so finding a file afterwards proves this run wrote it, not
    // an earlier one.
    QFile::remove(destino);
    // The third positional value was already checked as an integer by `completo`.
    RT_Crystal2::ExportarArchivo(posicionales.at(0), destino, posicionales.at(2).toInt());
    const bool escrito = QFileInfo(destino).isFile();
    salida << (escrito ? "escrito: " : "no escrito: ") << destino << Qt::endl;
    return escrito ? 0 : 1;
}

} // namespace

const char* uso()
{
    return "       documento --tc TC --id ID [--cuenta CUENTA] [--forzar] [--para DIRECCIONES] "
           "[--pantalla] | especial --cuenta CUENTA --archivo ARCHIVO | "
           "exportar ORIGEN DESTINO CODIGO | enlace --tc PR --id ID --cuenta CUENTA [--para A] "
           "[--cambiar] [--documentos SERVIDOR:PUERTO]";
}

const QStringList& comandos()
{
    static const QStringList lista = { QStringLiteral("documento"), QStringLiteral("especial"),
        QStringLiteral("exportar"), QStringLiteral("enlace") };
    return lista;
}

const QStringList& opciones()
{
    static const QStringList lista = { QStringLiteral("--id"), QStringLiteral("--archivo") };
    return lista;
}

const QStringList& banderas()
{
    static const QStringList lista
        = { QStringLiteral("--forzar"), QStringLiteral("--pantalla"), QStringLiteral("--cambiar") };
    return lista;
}

// Each named option must have a non-empty value. Any command not named here passes.
bool completo(const QString& comando, const QHash<QString, QStringList>& valores,
    const QStringList& posicionales)
{
    const auto hay = [&](const char* nombre) { return !valor(valores, nombre).isEmpty(); };
    if (comando == u"documento")
        return hay("--tc") && hay("--id");
    if (comando == u"enlace")
        return hay("--tc") && hay("--id") && hay("--cuenta");
    if (comando == u"especial")
        return hay("--cuenta") && hay("--archivo");
    if (comando == u"exportar") {
        bool numero = false;
        // The comma operator runs `toInt` first, which sets `numero`; `numero` then decides the
        // result. So "12" passes and "x" fails.
        return posicionales.size() == 3 && (posicionales.at(2).toInt(&numero), numero);
    }
    return true;
}

// Any command that is not one of the first three goes to `exportar`. Callers must first check that
// `comando` is in `comandos()` and that `completo` holds, or `exportar` may read positions that
// are not there.
int ejecuta(const QString& comando, const QHash<QString, QStringList>& valores,
    const QStringList& posicionales, const std::function<void(FrmEnviar&)>& prepara,
    const std::function<bool()>& registro, QTextStream& salida)
{
    if (comando == u"documento")
        return documento(valores, prepara, registro, salida);
    if (comando == u"especial")
        return especial(valores, prepara, salida);
    if (comando == u"enlace")
        return enlace(valores, prepara, salida);
    return exportar(posicionales, salida);
}

} // namespace ComandosDocumento
