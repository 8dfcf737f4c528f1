/*
 * These tests drive the send form's WhatsApp side and its guards against overlapping work. The
 * fixture installs a Qt launcher as the Launcher service for every test. CorreoRetenido is a
 * MailFactory whose first Conectar posts a callback to the window's event loop and then blocks on
 * a semaphore until that callback releases it. This lets a test act on the form while a mail send
 * is stuck in its connection. The other tests check the three-attachment upload and link, adding
 * and opening attachments, and the panel sizes, copy and Escape.
 */
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include "platform/qt/QtLauncher.h"
#include "sending/CorreoTest.h"
#include "sending/FrmEnviar.h"
#include "sending/XdgOpenGrabador.h"
#include "sending/eMailAux.h"
#include "support/TestEnvironment.h"

using testsupport::messages;

namespace {

class FrmEnviarWhatsapp : public DocumentosTest
{
protected:
    QtLauncher m_lanzador;
    // Members are built in declaration order and destroyed in reverse, so this service is built
    // from a launcher that already exists and is gone before the launcher is destroyed.
    ScopedService<Launcher> m_lanzadorService { m_lanzador };
};

// A mail server whose first connection runs `mientras` on the window's thread and waits until the
// test lets it go; later ones connect at once. Every message is taken.
class CorreoRetenido final : public MailFactory
{
public:
    // Must be set before the send starts, as the first test does before clicking cmdSend, because
    // the first Conectar posts `mientras` to this object.
    QObject* ventana = nullptr;
    std::function<void()> mientras;
    // Starts at zero, so acquire in Conectar blocks until `mientras` releases it.
    QSemaphore suelta;
    // Atomic because Conectar may run off the window's thread. It counts every Conectar call,
    // including held ones.
    std::atomic<int> conexiones = 0;

    std::unique_ptr<Mail> crear(const MailSeguridad&) override
    {
        // Each session keeps a reference to this factory, so the factory must outlive the form
        // that sends. In the tests, `correo` is declared before `f`, so it is destroyed after it.
        return std::make_unique<Sesion>(*this);
    }

private:
    class Sesion final : public Mail
    {
    public:
        explicit Sesion(CorreoRetenido& servidor)
            : m_servidor(servidor)
        {
        }
        bool Conectar(const QString&, const QString&, const QString&, int) override
        {
            // fetch_add returns the old value. The first call sees 0 and is held, and a second
            // call sees 1 and returns at once.
            if (m_servidor.conexiones.fetch_add(1) == 0) {
                QMetaObject::invokeMethod(
                    m_servidor.ventana, m_servidor.mientras, Qt::QueuedConnection);
                // Blocks this connection until the posted callback has run to its last line.
                m_servidor.suelta.acquire();
            }
            return true;
        }
        bool Crear() override { return true; }
        void setRemitente(const QString&) override { }
        void setNombreRemitente(const QString&) override { }
        void setResponderA(const QString&) override { }
        void setMotivo(const QString&) override { }
        void setMensajeTexto(const QString&) override { }
        void setMensajeHTML(const QString&) override { }
        bool AgregarDestinatario(const QString&) override { return true; }
        bool Adjuntar(const QString&) override { return true; }
        bool Enviar() override { return true; }
        MailFallo fallo() const override { return MailFallo::Ninguno; }
        QString descripcionFallo() const override { return QString(); }
        QString respuestaServidor() const override { return QString(); }

    private:
        CorreoRetenido& m_servidor;
    };
};

// One send is held in its connection while the operator switches method and presses F2. Neither a
// second connection nor a WhatsApp upload may start, e-mail stays chosen, and exactly one log row
// is written.
TEST_F(FrmEnviarWhatsapp, no_second_send_or_upload_starts_while_a_send_is_under_way)
{
    HttpsPeer peer;
    apunta(peer);
    CorreoRetenido correo;
    const ScopedService<MailFactory> correoService(correo);
    FrmEnviar f;
    f.setTexto("Para", "uno@example.com");
    f.setTexto("Asunto", "Lista");
    f.control<QLineEdit>("txtAttach")->setText(archivo("a.pdf", "1"));
    f.show();
    // While the connection waits, the operator picks WhatsApp, goes back to e-mail and sends.
    correo.ventana = &f;
    correo.mientras = [&] {
        f.control<QRadioButton>("optMetodoEnvio_1")->click();
        f.control<QRadioButton>("optMetodoEnvio_0")->click();
        QTest::keyClick(&f, Qt::Key_F2);
        // Released last so the clicks and F2 all happen while the first connection is still held.
        correo.suelta.release();
    };

    f.control<QPushButton>("cmdSend")->click();

    // A count of 1 shows the F2 press opened no second session.
    EXPECT_EQ(correo.conexiones, 1);
    // No HTTPS request reached the peer, so no attachment upload started.
    EXPECT_TRUE(peer.peticiones(false).isEmpty());
    EXPECT_TRUE(f.control<QRadioButton>("optMetodoEnvio_0")->isChecked());
    EXPECT_EQ(registro().size(), 1);
}

TEST_F(FrmEnviarWhatsapp, three_attachments_are_uploaded_linked_last_first_opened_and_logged)
{
    HttpsPeer peer;
    apunta(peer, "wa.example");
    XdgOpenGrabador xdg;
    FrmEnviar f;
    f.setTexto("Asunto", "Lista");
    f.setTexto("Mensaje", "Hola");
    f.control<QLineEdit>("txtAttach")
        ->setText(
            archivo("a.pdf", "1") + u';' + archivo("b.pdf", "2") + u';' + archivo("c.pdf", "3"));
    f.show();

    // Chosen by its picture: the attachments go up once, not once for the picture and once for
    // the option it selects.
    f.control<QToolButton>("Image1")->click();
    const QString texto = f.control<QPlainTextEdit>("txtMensajeWhatsapp")->toPlainText();
    f.control<QLineEdit>("txtParaWhatsapp")->setText("11 5555-0001");
    f.control<QPushButton>("cmdEnviarWhatsapp")->click();

    ASSERT_EQ(peer.peticiones().size(), 3);
    const QString carpeta = QStringLiteral("https://") + peer.servidor()
        + QStringLiteral("/Clientes/DEMO0001/202403/20240315_");
    // Uploaded names end in _0, _1, _2. The message must list _2 before _1 before _0, that is, the
    // last attachment first.
    const qsizetype tercero = texto.indexOf(carpeta + u'2');
    const qsizetype primero = texto.indexOf(carpeta + u'0');
    EXPECT_TRUE(texto.startsWith("Hola\n \n\nLista\n\nLink del documento : "))
        << texto.toStdString();
    EXPECT_GT(tercero, 0);
    EXPECT_GT(texto.indexOf(carpeta + u'1'), tercero);
    EXPECT_GT(primero, texto.indexOf(carpeta + u'1'));
    const QStringList abiertos = xdg.abiertos(1);
    ASSERT_EQ(abiertos.size(), 1);
    // "11 5555-0001" reaches the link as +5491155550001: the blank and hyphen are dropped and +549
    // is put in front. The log keeps 1155550001.
    EXPECT_TRUE(abiertos[0].startsWith(
        "https://wa.example/send?phone=+5491155550001&text=Hola%0A%20%0A%0ALista%0A%0ALink"))
        << abiertos[0].toStdString();
    EXPECT_EQ(registro(), QStringList({ "OK|Whatsapp|E|1155550001" }));
    EXPECT_TRUE(f.pSalir);
    // The wait panel is hidden again once the send ends.
    EXPECT_FALSE(f.control<QWidget>("frmEspera")->isVisible());
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Agregar appends the chosen files and a cancel says so; Abrir opens each attachment, a blank in
// its name kept.
TEST_F(FrmEnviarWhatsapp, agregar_appends_the_chosen_files_and_abrir_opens_each_attachment)
{
    XdgOpenGrabador xdg;
    const QString lista = archivo("lista.pdf", "1");
    FrmEnviar f;
    f.control<QLineEdit>("txtAttach")->setText(lista);
    // Two queued dialog answers: the first Agregar gets two files, one with a blank, and the
    // second gets nullopt, a cancel.
    testsupport::fileDialogs().answerSeveral(QStringList { "/d/a b.pdf", "/d/c.pdf" });
    testsupport::fileDialogs().answerSeveral(std::nullopt);
    // Answers the error box the cancel raises.
    messages().answer(Msg::Ok);

    f.control<QPushButton>("cmdBrowse")->click();
    f.control<QPushButton>("cmdBrowse")->click();
    f.control<QPushButton>("CmdAbrir")->click();

    EXPECT_EQ(f.control<QLineEdit>("txtAttach")->text(), lista + ";/d/a b.pdf;/d/c.pdf");
    ASSERT_EQ(testsupport::fileDialogs().requests().size(), 2);
    EXPECT_EQ(testsupport::fileDialogs().requests()[0].title, "Select File Attachment(s)");
    EXPECT_EQ(testsupport::fileDialogs().requests()[0].filter,
        "All Files (*.*)|*.*|HTML Files (*.htm;*.html;*.shtml)|*.htm;*.html;*.shtml|"
        "Images (*.bmp;*.jpg;*.gif)|*.bmp;*.jpg;*.gif");
    EXPECT_EQ(testsupport::fileDialogs().requests()[0].filterIndex, 1);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].title, "Error");
    EXPECT_EQ(messages().shown()[0].style, Msg::Critical);
    EXPECT_EQ(messages().shown()[0].text, "Se canceló la selección de archivos.");
    QStringList abiertos = xdg.abiertos(3);
    // Sorted so the check holds whatever order the three opens happen in.
    abiertos.sort();
    EXPECT_EQ(abiertos, QStringList({ "/d/a b.pdf", "/d/c.pdf", lista }));
}

} // namespace

// Either panel fits a laptop's screen. Both panels read "[ESC] Salir": with WhatsApp chosen, Esc
// leaves through the messaging panel's button, which keeps the mail result the caller had.
TEST_F(FrmEnviarWhatsapp, either_method_fits_a_laptop_screen_copies_and_leaves_by_escape)
{
    // A 768-pixel screen keeps about 740 for a window under its title bar.
    constexpr int AltoDisponible = 740;
    FrmEnviar f;
    f.show();
    // Taken while the e-mail panel is shown, before switching to WhatsApp.
    const int altoCorreo = f.height();

    f.control<QRadioButton>("optMetodoEnvio_1")->setChecked(true);

    EXPECT_LE(altoCorreo, AltoDisponible);
    EXPECT_LE(f.height(), AltoDisponible);
    EXPECT_EQ(f.control<QPushButton>("cmdEnviarWhatsapp")->text(), "[F2] Enviar Mensaje");
    EXPECT_EQ(f.control<QPushButton>("CmdCopiar")->text(), "Copiar mensaje");
    QStringList textos;
    for (const QLabel* etiqueta : f.findChildren<QLabel*>()) {
        if (etiqueta->isVisible())
            textos << etiqueta->text();
    }
    EXPECT_TRUE(textos.contains("Si lo desea, puede pegar una imagen."));
    EXPECT_TRUE(
        textos.contains("Al pegar o buscar una imagen, se adjuntara automáticamente al mensaje."));
    f.control<QRadioButton>("optMetodoEnvio_0")->setChecked(true);
    EXPECT_LE(f.height(), AltoDisponible);
    // Makes the form active so focusWidget below returns the focused text edit.
    QApplication::setActiveWindow(&f);
    f.control<QRadioButton>("optMetodoEnvio_1")->click();
    f.control<QPlainTextEdit>("txtMensajeWhatsapp")->setPlainText("Hola\nfin");
    f.control<QPushButton>("CmdCopiar")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Hola\nfin");
    EXPECT_TRUE(f.control<QLabel>("lblAviso")->isVisible());
    f.control<QPlainTextEdit>("txtMensajeWhatsapp")->setFocus();
    // Set first so the check after Escape shows that leaving through the messaging panel keeps the
    // caller's result.
    eMailAux::gResultadoEnvio = 1;

    // The key goes to the text edit, yet the form still closes. This shows Escape works even with
    // focus inside the message.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(f.pSalir);
    EXPECT_EQ(eMailAux::gResultadoEnvio, 1);
}
