/*
 * Runs the send dialog: it loads the mail account and the message template on first access to its
 * controls, checks and mails the typed message through a Mail object from the installed
 * MailFactory, and writes each outcome to the send log. Every control access goes through
 * controles(), which runs Form_Load once unless the form was already unloaded. Connecting and
 * sending each run on a worker thread while a local event loop keeps the window painting.
 * m_enviando counts nested busy sections; while it is above zero, keys, closing, method changes
 * and the buttons are ignored. Unload copies recipient, subject and message into eMailAux globals
 * for the caller.
 */
#include "sending/FrmEnviar.h"
#include "ui_FrmEnviar.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QThread>
#include <QUrl>

#include "formhelpers/Controles.h"
#include "formhelpers/EstadoFormulario.h"
#include "formhelpers/FormularioModal.h"
#include "formhelpers/FrmMsgBox.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/ErrorLog.h"
#include "platform/FileNames.h"
#include "platform/MessageDialog.h"
#include "platform/RuntimeError.h"
#include "platform/Steps.h"
#include "platform/Twips.h"
#include "platform/Utilidades.h"
#include "platform/Windows1252.h"
#include "reports/RT_Crystal2.h"
#include "sending/BloqueoBase.h"
#include "sending/ContactosEnvio.h"
#include "sending/MensajeCorreo.h"
#include "sending/RegistroEnvio.h"
#include "sending/eMailAux.h"
#include "services/Configuracion.h"
#include "services/ManejoErrores.h"
#include "services/VariablesInicio.h"

namespace {

// The small round picture beside a sending method: its colour and a letter.
QIcon iconoMetodo(const QColor& color, QChar letra)
{
    // Drawn on a transparent 48-pixel square: a 44-pixel circle inset by 2 pixels so the
    // antialiased edge is not clipped, then a bold white 28-pixel letter centred on the whole
    // image.
    QPixmap imagen(48, 48);
    imagen.fill(Qt::transparent);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(2, 2, 44, 44);
    QFont letraFont = p.font();
    letraFont.setPixelSize(28);
    letraFont.setBold(true);
    p.setFont(letraFont);
    p.setPen(Qt::white);
    p.drawText(imagen.rect(), Qt::AlignCenter, QString(letra));
    return QIcon(imagen);
}

const QString AvisoOperador = QStringLiteral("Aviso al operador");

QString noSeEnvio(const BloqueoBase& bloqueo)
{
    return QStringLiteral("El correo no se envió: ") + bloqueo.mensaje();
}

// The program names under which the sender behaves differently in the suite.
const char* const SinPlantilla = "v_OreriraruriDideruziru";
const char* const VistaAmplia = "VezuzOroziv";

// The hexadecimal codes go through qint32 first, so each becomes the negative value a signed
// 32-bit code holds rather than a large positive qint64.
constexpr qint64 ErrorCuenta = 3749;
constexpr qint64 ErrorSinConexion = qint64(qint32(0x80040213));
constexpr qint64 ErrorFaltanDatos = qint64(qint32(0x8004020D));
constexpr qint64 ErrorClave = qint64(qint32(0x80040211));

// Compares against the executable name, ignoring case and surrounding blanks.
bool esPrograma(const char* nombre)
{
    return executableName().trimmed().compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

// Empty when no VariablesInicio service is installed; clavePlantilla then keys on the program name
// alone.
QString usuarioLogeado()
{
    const VariablesInicio* inicio = Service<VariablesInicio>::tryGet();
    return inicio ? inicio->gUsuarioLogeado : QString();
}

// The template is kept per user and per program: user "U1" in program "P1" gives the key
// "UM_U1P1".
QString clavePlantilla()
{
    return QStringLiteral("UM_") + usuarioLogeado().trimmed() + executableName().trimmed();
}

// A local HTML file as the preview shows it: a page that names no charset is Windows-1252.
QString leeHtml(const QString& ruta)
{
    // An unreadable file gives an empty page, not an error. The bytes are read as UTF-8 when they
    // contain the word "charset" anywhere, whatever charset it names, or when they begin with a
    // UTF-8 byte-order mark.
    QFile f(FileNames::resolve(ruta));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll();
    if (bytes.contains("charset") || bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    return Windows1252::decode(bytes);
}

} // namespace

FrmEnviar::FrmEnviar(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::FrmEnviar>())
{
    ui->setupUi(this);
    // The order of this list is the index order Controles().IndiceControl uses to map field names
    // to widgets.
    m_txtfields
        = { ui->txtfields_0, ui->txtfields_1, ui->txtfields_2, ui->txtfields_3, ui->txtfields_4 };

    connect(ui->cmdSend, &QPushButton::clicked, this, &FrmEnviar::cmdSend_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &FrmEnviar::cmdExit_Click);
    connect(ui->cmdSalir, &QPushButton::clicked, this, &FrmEnviar::cmdSalir_Click);
    connect(ui->CmdConsultar, &QPushButton::clicked, this, &FrmEnviar::CmdConsultar_Click);
    connect(ui->cmdConsultarContacto, &QPushButton::clicked, this,
        &FrmEnviar::cmdConsultarContacto_Click);
    // The method cannot change under a transfer: a choice made meanwhile is put back.
    const auto eligeMetodo = [this](int indice) {
        // Signals are blocked on both buttons, so checking the other index's button puts the
        // method back without running optMetodoEnvio_Click again.
        if (m_enviando) {
            const QSignalBlocker b0(ui->optMetodoEnvio_0), b1(ui->optMetodoEnvio_1);
            (indice == 1 ? ui->optMetodoEnvio_0 : ui->optMetodoEnvio_1)->setChecked(true);
            return;
        }
        optMetodoEnvio_Click(indice);
    };
    // A toggle also fires for the button being unchecked, so only the checked one counts.
    connect(ui->optMetodoEnvio_0, &QRadioButton::toggled, this, [eligeMetodo](bool marcado) {
        if (marcado)
            eligeMetodo(0);
    });
    connect(ui->optMetodoEnvio_1, &QRadioButton::toggled, this, [eligeMetodo](bool marcado) {
        if (marcado)
            eligeMetodo(1);
    });
    ui->Image1->setIcon(iconoMetodo(QColor(0x25, 0xd3, 0x66), u'W'));
    ui->Image2->setIcon(iconoMetodo(QColor(0x1e, 0x6f, 0xc8), u'@'));
    connect(ui->Image1, &QToolButton::clicked, this, &FrmEnviar::Image1_Click);
    connect(ui->Image2, &QToolButton::clicked, this, &FrmEnviar::Image2_Click);
    connect(
        ui->cmdEnviarWhatsapp, &QPushButton::clicked, this, &FrmEnviar::cmdEnviarWhatsapp_Click);
    connect(ui->CmdCopiar, &QPushButton::clicked, this, &FrmEnviar::CmdCopiar_Click);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &FrmEnviar::cmdBrowse_Click);
    connect(ui->CmdAbrir, &QPushButton::clicked, this, &FrmEnviar::CmdAbrir_Click);
    connect(ui->CmdBuscar, &QPushButton::clicked, this, &FrmEnviar::CmdBuscar_Click);
    connect(ui->cmdPegar, &QPushButton::clicked, this, &FrmEnviar::cmdPegar_Click);
    connect(ui->cmdAbrirImg, &QPushButton::clicked, this, &FrmEnviar::cmdAbrirImg_Click);
    for (QWidget* w : std::initializer_list<QWidget*> { ui->TxtNombre, ui->TxtCargo,
             ui->TxtTelefono, ui->txtfields_1, ui->imglogo, ui->PicLogo })
        w->installEventFilter(this);
}

// Drops the wait cursor if the form is destroyed while it is still marked busy.
FrmEnviar::~FrmEnviar()
{
    ocupado(false);
}

Ui::FrmEnviar& FrmEnviar::controles()
{
    // Loads once, on first access. A form that was unloaded never reloads, so whatever callers set
    // before the first access is what Form_Load sees.
    if (!m_cargado && !m_descargado) {
        m_cargado = true;
        Form_Load();
    }
    return *ui;
}

QWidget* FrmEnviar::txtfields(int index)
{
    controles();
    return m_txtfields.value(index);
}

QString FrmEnviar::texto(const QString& campo)
{
    controles();
    // An index outside the list gives a null widget, and the text is then empty.
    QWidget* w = m_txtfields.value(Controles().IndiceControl(campo, m_txtfields));
    if (auto* linea = qobject_cast<QLineEdit*>(w))
        return linea->text();
    if (auto* caja = qobject_cast<QPlainTextEdit*>(w))
        return caja->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    return QString();
}

void FrmEnviar::setTexto(const QString& campo, const QString& valor)
{
    controles();
    QWidget* w = m_txtfields.value(Controles().IndiceControl(campo, m_txtfields));
    if (auto* linea = qobject_cast<QLineEdit*>(w))
        linea->setText(valor);
    else if (auto* caja = qobject_cast<QPlainTextEdit*>(w))
        caja->setPlainText(QString(valor).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QString FrmEnviar::mensaje()
{
    return texto(QStringLiteral("Mensaje"));
}

void FrmEnviar::Form_Load()
{
    // Order matters: the sender fallback needs the account that CargarCuentaCorreo loads, and
    // VerificarContacto runs last, on the filled fields.
    Steps pasos = Steps::silent();
    pasos.run([&] {
        if (pSilencioso)
            setWindowState(windowState() | Qt::WindowMinimized);
    });
    pasos.run([&] {
        // An attachment whose name contains ".RPT" in any case is exported to a temporary PDF with
        // code 31, the PDF export code. archAdjunto and the attachment box then both point at the
        // PDF.
        if (!archAdjunto.contains(QLatin1String(".RPT"), Qt::CaseInsensitive))
            return;
        QString extension = QStringLiteral("PDF");
        const QString pdf = RT_Crystal2::ArchivoTemporal(QString(), extension);
        RT_Crystal2::ExportarArchivoReporte(archAdjunto, pdf, 31);
        archAdjunto = pdf;
        ui->txtAttach->setText(pdf);
    });
    pasos.run([&] {
        ui->frameWhatsapp->move(Twips::toPixels(120), Twips::toPixels(960));
        ui->frmEspera->move(Twips::toPixels(120), Twips::toPixels(1920));
    });
    pasos.run([&] {
        m_generaLinkPresupuesto = Configuracion::Cfg(QStringLiteral("GeneralinkPrespuesto"));
    });
    pasos.run([&] { CargarCuentaCorreo(); });
    pasos.run([&] { CargaMensaje(); });
    pasos.run([&] {
        if (texto(QStringLiteral("De")).trimmed().isEmpty())
            setTexto(QStringLiteral("De"), m_cuenta.CuentaDe);
    });
    pasos.run([&] { ui->txtfields_3->setVisible(true); });
    pasos.run([&] { VerificarContacto(); });
}

void FrmEnviar::CargarCuentaCorreo()
{
    Steps pasos = Steps::silent();
    pasos.run([&] {
        // An empty m_rutaConfiguracion reads Envio.ini from the program folder.
        m_envio = m_rutaConfiguracion.isEmpty() ? ConfiguracionEnvio::lee()
                                                : ConfiguracionEnvio::lee(m_rutaConfiguracion);
    });
    // When the account fails to load, the form stops here, with no form state, no recipient reset
    // and no preview.
    if (!pasos.run([&] { m_cuenta.CargarCuentaCorreo(usuarioLogeado(), m_envio); }))
        return;
    pasos.run([&] {
        if (EstadoFormulario* estado = Service<EstadoFormulario>::tryGet())
            estado->PreparaFormulario(this, false);
    });
    // The recipient list starts with one empty entry and the chosen addresses follow it. That is
    // why EnviarPyMail joins from index 1 and InformarEnvioCorrecto subtracts one from the size.
    eMailAux::gDestinatarios = QStringList { QString() };
    pasos.run([&] { muestraVistaPrevia(); });
}

void FrmEnviar::muestraVistaPrevia()
{
    QTextBrowser* vista = ui->WebBrowser1;
    vista->setAcceptDrops(false);
    const bool muestra = !ArchivoWeb.isEmpty() && MostrarAntes && !EnvioManual;
    if (muestra) {
        vista->setHtml(leeHtml(ArchivoWeb));
        vista->setVisible(true);
    } else {
        vista->setVisible(false);
    }
    ui->txtfields_3->setVisible(true);
    // Under the VistaAmplia program the message box keeps its height and only a shown preview is
    // enlarged. Elsewhere the message box shrinks to 1260 twips beside a preview and takes the
    // full 5460 without one.
    if (esPrograma(VistaAmplia)) {
        if (muestra)
            vista->setFixedHeight(Twips::toPixels(5460));
        return;
    }
    ui->txtfields_3->setFixedHeight(Twips::toPixels(muestra ? 1260 : 5460));
}

void FrmEnviar::navegaVistaPrevia(const QString& ruta)
{
    ui->WebBrowser1->setHtml(leeHtml(ruta));
}

void FrmEnviar::CargaMensaje()
{
    // A message the caller already gave is kept; the stored template and the signature apply only
    // to an empty one.
    if (!mensaje().trimmed().isEmpty())
        return;
    QString plantilla;
    if (!esPrograma(SinPlantilla)) {
        Configuracion::Cfg(clavePlantilla(), plantilla);
        // A stored message with a link would carry one customer's budget link to the next one.
        if (plantilla.contains(QLatin1String("http:"), Qt::CaseInsensitive)
            || plantilla.contains(QLatin1String("https:"), Qt::CaseInsensitive))
            plantilla.clear();
    }
    setTexto(QStringLiteral("Mensaje"), plantilla);
    // With no usable template, the message is two blank lines followed by the configured Nombre.
    if (mensaje().trimmed().isEmpty())
        setTexto(QStringLiteral("Mensaje"),
            QStringLiteral("\r\n\r\n") + Configuracion::Cfg(QStringLiteral("Nombre")).trimmed());
}

void FrmEnviar::cmdSend_Click()
{
    controles();
    if (m_enviando)
        return;
    // Set before any check, so a send that stops early still leaves 1 or 0 here; cmdExit_Click
    // sets 2.
    eMailAux::gResultadoEnvio = ui->ChkAutomatico->isChecked() ? 1 : 0;
    if (texto(QStringLiteral("Asunto")).trimmed().isEmpty()) {
        aviso(QStringLiteral("Debe informar el asunto del mensaje"), Msg::Information,
            QStringLiteral("Aviso al operador!"), true);
        ui->txtfields_2->setFocus();
        return;
    }
    EnviarPyMail();
}

void FrmEnviar::cmdExit_Click()
{
    if (m_enviando)
        return;
    eMailAux::gResultadoEnvio = 2;
    EnvioManual = false;
    pSalir = true;
    Unload();
}

void FrmEnviar::cmdSalir_Click()
{
    if (m_enviando)
        return;
    pSalir = true;
    // SalirSinLimpiar makes Form_Unload skip its cleanup, and the send result is left as it was.
    SalirSinLimpiar = true;
    EnvioManual = false;
    Unload();
}

void FrmEnviar::Unload()
{
    // Guarded so that the buttons, closeEvent and reject unload only once. Form_Unload runs only
    // when the controls were loaded, so unloading never triggers Form_Load.
    if (m_descargado)
        return;
    if (m_cargado)
        Form_Unload();
    m_descargado = true;
    ocupado(false);
    // done ends a running exec with Rejected; hide covers a form that was shown without it.
    if (isVisible())
        done(QDialog::Rejected);
    hide();
}

void FrmEnviar::Form_Unload()
{
    // The fields are copied out so the caller can read what was typed, even after a cancelled
    // send.
    eMailAux::gEmailPara = texto(QStringLiteral("para"));
    eMailAux::gEmailAsunto = texto(QStringLiteral("Asunto"));
    eMailAux::gEmailMensaje = mensaje();
    pSalir = true;
    if (!SalirSinLimpiar) {
        Rtf_Html_EliminarTemp(ArchivoWeb);
        EnvioManual = false;
    }
}

void FrmEnviar::Rtf_Html_EliminarTemp(const QString& ruta)
{
    // The preview file belongs to whoever wrote it; the sender leaves it where it is.
    Q_UNUSED(ruta);
}

void FrmEnviar::setServidorForzado(const QString& host, int puerto)
{
    m_hostForzado = host;
    m_puertoForzado = puerto;
}

// Null when no MailFactory is installed. Building the mail object goes through seguridad, which
// logs each opt-out once per run.
std::unique_ptr<Mail> FrmEnviar::getPyMail()
{
    MailFactory* fabrica = Service<MailFactory>::tryGet();
    return fabrica ? fabrica->crear(m_envio.seguridad()) : nullptr;
}

int FrmEnviar::aviso(
    const QString& texto, int estilo, const QString& titulo, bool tambienSilencioso)
{
    // In silent mode the box is skipped and answered Ok, unless the caller forces it, as the
    // missing-subject and missing-data notices do.
    if (pSilencioso && !tambienSilencioso)
        return Msg::Ok;
    return MsgBox(texto, estilo, titulo);
}

void FrmEnviar::ocupado(bool si)
{
    // Its own flag makes repeated calls push or pop QApplication's override-cursor stack only once
    // per change.
    if (si == m_cursorOcupado)
        return;
    m_cursorOcupado = si;
    if (si)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool FrmEnviar::enSegundoPlano(const std::function<bool()>& trabajo)
{
    // The window keeps painting while the network is waited on; the operator's keys and the
    // close button are ignored until the transfer is over.
    bool resultado = false;
    // A counter rather than a flag, so this can nest inside EnviarPyMail's busy section. The send
    // button stays disabled on return; each caller turns it back on.
    ++m_enviando;
    ui->cmdSend->setEnabled(false);
    QEventLoop espera;
    // The worker writes resultado through a reference into this frame, so the thread is joined
    // with wait before the function returns. The loop only keeps events flowing meanwhile.
    QThread* hilo = QThread::create([&] { resultado = trabajo(); });
    connect(hilo, &QThread::finished, &espera, &QEventLoop::quit);
    hilo->start();
    if (!hilo->isFinished())
        espera.exec();
    hilo->wait();
    delete hilo;
    --m_enviando;
    return resultado;
}

bool FrmEnviar::EnviarPyMail()
{
    controles();
    // The database calls before and after the transfer let window events run too: the whole send
    // keeps the form busy, not only the transfer.
    ++m_enviando;
    // Undoes the increment on every return path, the early ones included.
    const auto libre = qScopeGuard([this] { --m_enviando; });
    // A database another process holds would keep the send out of the log too: nothing goes.
    const BloqueoBase bloqueo;
    // The typed message is saved as the template before the lock message is looked at.
    if (!esPrograma(SinPlantilla))
        Configuracion::GrabaDfg(
            clavePlantilla(), QString(), mensaje(), false, QStringLiteral("DATOS"));
    if (!bloqueo.mensaje().isEmpty()) {
        aviso(noSeEnvio(bloqueo), Msg::Critical, AvisoOperador);
        return false;
    }
    // A multiple choice mails each chosen address; "Para" and the log then name them all, and
    // none of them is kept as a contact.
    const bool seleccionMultiple
        = texto(QStringLiteral("Para"))
              .trimmed()
              .compare(ContactosEnvio::SeleccionMultiple, Qt::CaseInsensitive)
        == 0;
    // With a multiple choice, "Para" is rebuilt from the entries after the empty first one: "",
    // "a@x", "b@y" gives "a@x;b@y".
    if (seleccionMultiple && eMailAux::gDestinatarios.size() > 1)
        setTexto(QStringLiteral("Para"), eMailAux::gDestinatarios.mid(1).join(u';'));

    // A host forced through setServidorForzado replaces both the host and the port of the
    // configured server, even when the forced port is zero.
    const CuentaCorreo::Servidor servidor
        = m_cuenta.servidor(Configuracion::Cfg(QStringLiteral("email_puerto")).trimmed(), m_envio);
    const QString host = m_hostForzado.isEmpty() ? servidor.host : m_hostForzado;
    const int puerto = m_hostForzado.isEmpty() ? servidor.puerto : m_puertoForzado;
    // An empty account or host is reported as missing data, a notice shown even in silent mode.
    if (m_cuenta.vacia() || host.isEmpty()) {
        errorDeEnvio(ErrorFaltanDatos, QString());
        return false;
    }

    std::unique_ptr<Mail> mail = getPyMail();
    if (!mail) {
        aviso(QStringLiteral("No se encuentra la biblioteca DoVivaz.DLL o la misma no esta "
                             "registrada correctamente, verifiquelo y vuelva a intentarlo"),
            Msg::Critical, AvisoOperador);
        return false;
    }

    ocupado(true);
    Mail& m = *mail;
    // The worker gets a copy of the account, so it reads no member of the form from the other
    // thread.
    const CuentaCorreo cuenta = m_cuenta;
    const bool conectado = enSegundoPlano(
        [&] { return m.Conectar(host, cuenta.CuentaUsuario, cuenta.CuentaClave, puerto); });
    if (!conectado) {
        ui->cmdSend->setEnabled(true);
        ocupado(false);
        // Each connection failure gets its own notice. A certificate failure adds the sentence
        // that names CertificadosCA, and any other failure shows the library's description.
        switch (m.fallo()) {
        case MailFallo::Autenticacion:
            aviso(QStringLiteral("No se ha podido autenticar en el server SMTP con los parametros "
                                 "indicados")
                    + QStringLiteral("\r\n")
                    + QStringLiteral("Verifique los puertos habituales son: 587 465 25 ")
                    + QStringLiteral("verifique tambien usuario y contraseña")
                    + QStringLiteral("\r\n") + QStringLiteral("y vuelva a intentarlo"),
                Msg::Critical, AvisoOperador);
            break;
        case MailFallo::SinConexion:
            errorDeEnvio(ErrorSinConexion, m.descripcionFallo());
            break;
        case MailFallo::Seguridad:
            errorDeEnvio(0,
                m.descripcionFallo() + QStringLiteral(". ")
                    + ConfiguracionEnvio::ayudaCertificado());
            break;
        default:
            errorDeEnvio(0, m.descripcionFallo());
            break;
        }
        return false;
    }

    // False keeps the form open for correction. Past this point the form unloads, whether the mail
    // went or not.
    if (!secuenciaMensaje(m, !seleccionMultiple))
        return false;

    EnvioManual = false;
    ui->cmdSend->setEnabled(true);
    pSalir = true;
    const QString de = texto(QStringLiteral("De")).trimmed();
    // The typed sender becomes the default email_de only when the preview was shown, the lock
    // message is empty and no sender is configured yet.
    if (MostrarAntes && !de.isEmpty() && bloqueo.mensaje().isEmpty()
        && Configuracion::Cfg(QStringLiteral("email_de")).trimmed().isEmpty())
        Configuracion::GrabaDfg(
            QStringLiteral("email_de"), de, QString(), false, QStringLiteral("DATOS"));
    ocupado(false);
    Unload();
    return false;
}

// False when the send stopped with the form to stay open (bad sender, recipients or
// attachments, no connection); true when it ran to its end, sent or refused.
bool FrmEnviar::secuenciaMensaje(Mail& m, bool guardaContactos)
{
    ui->cmdSend->setEnabled(false);
    ui->lstStatus->clear();
    ocupado(true);
    // Always answers false, so returning its result keeps the form open with the send button
    // enabled and the normal cursor back.
    const auto detiene = [&](const QString& texto, int estilo) {
        aviso(texto, estilo, AvisoOperador);
        ui->cmdSend->setEnabled(true);
        ocupado(false);
        return false;
    };

    // A mail that cannot be created counts as ended: true makes the caller unload the form, and
    // nothing is logged.
    if (!m.Crear()) {
        aviso(QStringLiteral("No se ha podido crear el correo con los parametros indicados, "
                             "verifiquelo y vuelva a intentarlo"),
            Msg::Critical, AvisoOperador);
        return true;
    }

    const MensajeCorreo::Revision revision = MensajeCorreo::revisa(texto(QStringLiteral("De")),
        Configuracion::Cfg(QStringLiteral("email_de")), texto(QStringLiteral("Para")),
        ui->txtAttach->text());
    switch (revision.problema) {
    case MensajeCorreo::Problema::Remitente:
        detiene(QStringLiteral("Por favor escriba el Email De, y vuelva a intentar")
                + MensajeCorreo::nombraItem(revision.item),
            Msg::Information);
        // Only the sender problem moves the focus, to the From field.
        ui->txtfields_0->setFocus();
        return false;
    case MensajeCorreo::Problema::Destinatarios:
        return detiene(QStringLiteral("No se ha podido agregar los destinatarios el correo con "
                                      "los parametros indicados, verifiquelo y vuelva a "
                                      "intentarlo")
                + MensajeCorreo::nombraItem(revision.item),
            Msg::Critical);
    case MensajeCorreo::Problema::Adjuntos:
        return detiene(QStringLiteral("No se ha podido Adjuntar al correo con los parametros "
                                      "indicados, verifiquelo y vuelva a intentarlo")
                + MensajeCorreo::nombraItem(revision.item),
            Msg::Critical);
    case MensajeCorreo::Problema::Ninguno:
        break;
    }

    // Only addresses that passed the check are kept, each on its own; the contact fields beside
    // "Para" belong to a single recipient.
    if (guardaContactos) {
        // A new lock check covers the contact saves. A lock seen after any save stops the send
        // before the mail goes, with the earlier contacts already saved.
        const BloqueoBase bloqueo;
        for (const QString& d : revision.destinatarios) {
            grabaContacto(d, QString(), QString(), revision.destinatarios.size() == 1);
            if (!bloqueo.mensaje().isEmpty())
                return detiene(noSeEnvio(bloqueo), Msg::Critical);
        }
    }

    m.setRemitente(m_cuenta.CuentaUsuario);
    m.setNombreRemitente(m_cuenta.CuentaNombre);
    m.setResponderA(revision.responderA);
    for (const QString& d : revision.destinatarios)
        m.AgregarDestinatario(d);
    m.setMotivo(texto(QStringLiteral("Asunto")));

    const QString original = mensaje();
    MensajeCorreo::Cuerpos cuerpos;
    // A hidden message box takes its bodies from cuerposOcultos, which can point to uploaded
    // documents through LinkDocumento. The uploads run first, and only for server types
    // enlazaAdjuntos accepts.
    if (ui->txtfields_3->isHidden()) {
        if (MensajeCorreo::enlazaAdjuntos(m_cuenta.ServidorTipo))
            pasoEnlace();
        cuerpos = MensajeCorreo::cuerposOcultos(original, m_cuenta.ServidorTipo, LinkDocumento);
    } else {
        cuerpos = MensajeCorreo::cuerpos(original);
    }
    m.setMensajeTexto(cuerpos.texto);
    m.setMensajeHTML(cuerpos.html);
    for (const QString& a : revision.adjuntos)
        m.Adjuntar(a);

    // Only a lost connection keeps the form open. Any other refusal is logged with the server's
    // reply, or the library's description when there is no reply, and the form closes.
    const bool enviado = enSegundoPlano([&] { return m.Enviar(); });
    if (enviado) {
        InformarEnvioCorrecto();
    } else if (m.fallo() == MailFallo::SinConexion) {
        ui->cmdSend->setEnabled(true);
        ocupado(false);
        errorDeEnvio(ErrorSinConexion, m.descripcionFallo());
        return false;
    } else {
        InformarEnvioFallido(
            m.respuestaServidor().isEmpty() ? m.descripcionFallo() : m.respuestaServidor());
    }
    return true;
}

void FrmEnviar::pasoEnlace()
{
    // The second file goes up first under its own name, then the first one under today's date;
    // with a single file there is nothing to link and the bodies stay as typed.
    const QStringList archivos = ui->txtAttach->text().trimmed().split(u';');
    // For "a.pdf;b.xls", b.xls goes up first, named up to its first dot; then a.pdf goes up named
    // by the date in yyyyMMdd form, with the extension pdf.
    if (archivos.size() < 2)
        return;
    QString carpeta, nombre, extension, base;
    gUtilidades().DescomponeRuta(archivos.at(1), carpeta, nombre, extension, base);
    uploadAdjuntoWeb(archivos.at(1), nombre.section(u'.', 0, 0), extension, true);
    const QString primero = archivos.at(0);
    uploadAdjuntoWeb(
        primero, Today().toString(QStringLiteral("yyyyMMdd")), primero.section(u'.', 1), false);
}

void FrmEnviar::InformarEnvioCorrecto()
{
    Steps pasos = Steps::silent();
    pasos.run([&] { RegistrarEnvio(false); });
    // A send tied to an event hides the window quietly once it is logged.
    if (!IdEvento.isEmpty()) {
        ui->lblProgress->clear();
        hide();
        return;
    }
    // The size counts the empty first entry, so two chosen addresses give 3 - 1 = 2 and no notice
    // is shown.
    if (eMailAux::gDestinatarios.size() - 1 >= 2) {
        ui->lblProgress->clear();
        return;
    }
    if (!pSilencioso) {
        pasos.run([&] {
            FrmMsgBox aviso(this);
            aviso.Mensaje = QStringLiteral("Mensaje Enviado correctamente");
            aviso.Titulo = QStringLiteral("Aviso del mail");
            aviso.Espera = 2;
            MuestraModal(aviso);
        });
    }
    ui->lblProgress->clear();
}

void FrmEnviar::InformarEnvioFallido(const QString& respuesta)
{
    QString texto = QStringLiteral("No se pudo enviar el correo, verifique la configuracion de "
                                   "la cuenta");
    if (!respuesta.trimmed().isEmpty())
        texto += QStringLiteral("\r\n") + respuesta.trimmed();
    MostrarErrorEnvio(texto);
}

void FrmEnviar::MostrarErrorEnvio(const QString& texto)
{
    // The box appears only when MostrarAntes is set; the failure text goes to the log either way.
    if (MostrarAntes)
        aviso(QStringLiteral("El envío del Email falló por las posibles razones:: ")
                + QStringLiteral("\r\n") + texto,
            Msg::OkOnly, QString());
    ui->lblProgress->clear();
    ocupado(false);
    ui->cmdSend->setEnabled(true);
    RegistrarEnvio(true, texto);
}

void FrmEnviar::MostrarProgreso(long valor)
{
    ui->lblProgress->setText(QString::number(valor) + u'%');
}

void FrmEnviar::MostrarUltimoEstado(const QString& texto)
{
    ui->lstStatus->addItem(texto);
    // Selects the newest line so the list scrolls to it, then clears the selection so no row stays
    // highlighted.
    ui->lstStatus->setCurrentRow(ui->lstStatus->count() - 1);
    ui->lstStatus->clearSelection();
}

void FrmEnviar::errorDeEnvio(qint64 numero, const QString& descripcion)
{
    // The cursor and the send button come back first, so every notice leaves the form ready for
    // another try.
    ocupado(false);
    ui->cmdSend->setEnabled(true);
    switch (numero) {
    case ErrorCuenta:
        aviso(QStringLiteral("Los datos de cuenta no son correctos. Por favor verifique la "
                             "configuración de su Cuenta"),
            Msg::Critical, QStringLiteral("Aviso al Operador"));
        break;
    case ErrorSinConexion:
        aviso(QStringLiteral(" No hay conexión a internet. Proceso cancelado."), Msg::Critical,
            QStringLiteral("Error al enviar correo"));
        break;
    case ErrorFaltanDatos:
        aviso(QStringLiteral("Faltan Datos. Verifique su Configuracion"), Msg::Critical,
            QStringLiteral("Error al enviar correo"), true);
        break;
    case ErrorClave:
        aviso(QStringLiteral("La dirección de correo y/o la contraseña") + QStringLiteral("\r\n")
                + QStringLiteral("no son correctas."),
            Msg::Critical, QStringLiteral(" No se envió el correo "));
        break;
    default:
        aviso(descripcion, Msg::Critical, QStringLiteral(" No se envió el correo. "));
        break;
    }
}

void FrmEnviar::RegistrarEnvio(
    bool HayError, const QString& TextoError, const QString& CodigoActivador, bool esWhatsapp)
{
    RegistroEnvio::Fila fila;
    // A WhatsApp row takes the phone number with spaces, dashes and slashes removed, plus a fixed
    // subject. A mail row takes the form's fields and the account user.
    if (esWhatsapp) {
        fila.De = usuarioLogeado();
        fila.Para = gUtilidades().LimpiaTexto(
            gUtilidades().QuitaCaracteres(ui->txtParaWhatsapp->text(), QStringLiteral(" -/")));
        fila.Asunto = QStringLiteral("Enviado Via Whatsapp");
        fila.Mensaje = ui->txtMensajeWhatsapp->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        fila.CuentaEmail = QStringLiteral("Whatsapp");
    } else {
        fila.De = texto(QStringLiteral("De"));
        fila.Para = texto(QStringLiteral("Para"));
        fila.Asunto = texto(QStringLiteral("Asunto"));
        fila.Mensaje = mensaje();
        fila.Adjunto = ui->txtAttach->text();
        fila.CuentaEmail = m_cuenta.CuentaUsuario;
    }
    fila.CodigoActivador = CodigoActivador;
    fila.Usuario = usuarioLogeado();
    fila.TC = TC;
    fila.IdComprobante = IdComprobante;
    fila.Status = HayError ? TextoError : QStringLiteral("OK");
    fila.Cuenta = Cuenta;
    QString motivo;
    // When the row cannot be written, the reason goes to the program's error log in silent mode
    // and to a box otherwise; the send itself stands.
    if (RegistroEnvio::graba(fila, &motivo))
        return;
    // The message went (or failed) all the same: the operator must know it is not in the log.
    const QString que = esWhatsapp ? QStringLiteral("El mensaje por WhatsApp no quedó anotado")
        : HayError                 ? QStringLiteral("El envío fallido no quedó anotado")
                                   : QStringLiteral("El correo se envió, pero no quedó anotado");
    const QString texto = que + QStringLiteral(" en el registro de envíos: ") + motivo;
    if (pSilencioso)
        ErrorLog::append(archivoErroresPrograma(),
            ErrorLog::line(Now(), QStringLiteral("RegistrarEnvio"), texto, 0));
    else
        MsgBox(texto, Msg::Exclamation, AvisoOperador);
}

void FrmEnviar::ActualizaContestado(
    const QString& Usuario, const QString& UIDL, const QString& CuentaEmail)
{
    Q_UNUSED(CuentaEmail);
    RegistroEnvio::ActualizaContestado(Usuario, UIDL);
}

QString FrmEnviar::GetStringFile(QString& Value, bool Force)
{
    // Decodes percent escapes in Value in place, turning plus signs into spaces only with Force,
    // and turns slashes into backslashes; only the returned copy also has spaces as underscores.
    // "%25" is parked as a NUL first, so the percent it stands for is not read as another escape.
    // Example: "a%20b%25c/d" becomes "a b\0c/d", then "a b%c\d", and the result is "a_b%c\d". A
    // percent not followed by two hex digits throws a type-mismatch error.
    if (Force)
        Value.replace(u'+', u' ');
    Value.replace(QStringLiteral("%25"), QString(QChar(0)));
    qsizetype por;
    while ((por = Value.indexOf(u'%')) >= 0) {
        bool ok = false;
        const QString hex = Value.mid(por + 1, 2);
        const int codigo = hex.size() == 2 ? hex.toInt(&ok, 16) : 0;
        if (!ok)
            throw RuntimeError(
                RuntimeError::TypeMismatch, QStringLiteral("No coinciden los tipos"));
        Value.replace(u'%' + hex, QString(QChar(codigo)), Qt::CaseInsensitive);
    }
    Value.replace(QChar(0), u'%');
    Value.replace(u'/', u'\\');
    return QString(Value).replace(u' ', u'_');
}

void FrmEnviar::keyPressEvent(QKeyEvent* event)
{
    if (m_enviando) {
        event->accept();
        return;
    }
    // F2, Esc and F5 act on the panel the method buttons select: mail when the first is checked,
    // WhatsApp otherwise.
    const bool correo = ui->optMetodoEnvio_0->isChecked();
    switch (event->key()) {
    case Qt::Key_F2:
        if (correo)
            cmdSend_Click();
        else
            cmdEnviarWhatsapp_Click();
        return;
    case Qt::Key_Escape:
        // Each panel's "[ESC] Salir" is what Esc presses.
        if (correo)
            cmdExit_Click();
        else
            cmdSalir_Click();
        return;
    case Qt::Key_F5:
        if (correo)
            CmdConsultar_Click();
        else
            cmdConsultarContacto_Click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void FrmEnviar::closeEvent(QCloseEvent* event)
{
    // A close during a send is refused. Otherwise the form unloads like the exit buttons, without
    // setting a send result.
    if (m_enviando) {
        event->ignore();
        return;
    }
    Unload();
    event->accept();
}

void FrmEnviar::reject()
{
    // Cancelling goes through Unload too, so the fields are copied out; during a send it does
    // nothing.
    if (m_enviando)
        return;
    Unload();
}
