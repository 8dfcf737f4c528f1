/*
 * Exercises the contact handling of the send form on CorreoTest's demo database, which SetUp seeds
 * with three contacts, two of them linked to account C9. Each test fills "Para" and then drives
 * the form in one of several ways: focus events, key or mouse clicks, lookup dialogs answered
 * through m_modales.paso, or direct calls to VerificarContacto, GrabarContacto and cmdSend_Click.
 * It then reads the name, position and phone fields, the global recipient lists, or the
 * MA_CONTACTOS tables. contacto folds the three fields into one string, with a "*" for grey text,
 * so each case compares a single value.
 */
#include <functional>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "lookup/Lib_ClsCons3.h"
#include "lookup/Lib_FrmCons3.h"
#include "lookup/LookupGridModel.h"
#include "sending/CorreoTest.h"
#include "sending/FrmEnviar.h"

using testsupport::messages;

namespace {

QColor gris()
{
    // The disabled text colour of the application palette is taken as the grey the form uses for
    // placeholders. contacto compares each field's text colour against it.
    return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
}

class FrmEnviarContactos : public CorreoTest
{
protected:
    void SetUp() override
    {
        CorreoTest::SetUp();
        // Contact 9002 has a mobile of two blanks and 9003 has an empty email. The lookup test
        // needs the first, to show the telephone taking the mobile's place, and the
        // empty-recipient case needs the second.
        exec("INSERT INTO MA_CONTACTOS (IdContacto, Nombre_y_Apellido, Cargo, "
             "Telefono, CELULAR, email) VALUES "
             "(9001, 'Ana Paz', 'Compras', '4455-1122', '11 5555 0001', "
             "'ana@paz.example'), "
             "(9002, 'Luis Mar', '', '4455-3344', '  ', 'luis@mar.example'), "
             "(9003, 'Sin Correo', 'X', '1', '2', '')");
        // Only 9001 and 9002 are linked to C9, the account the lookup test gives the form.
        exec("INSERT INTO MA_CONTACTOS_CUENTAS (IDCONTACTO, CUENTA) VALUES "
             "(9001, 'C9'), (9002, 'C9')");
    }

    QLineEdit* campo(FrmEnviar& f, const char* nombre) { return f.control<QLineEdit>(nombre); }

    // "name|position|mobile", a "*" after each one shown grey.
    QString contacto(FrmEnviar& f)
    {
        QStringList partes;
        for (const char* n : { "TxtNombre", "TxtCargo", "TxtTelefono" }) {
            // The third field read is TxtTelefono. A known contact such as Ana Paz shows her
            // Telefono value there, 4455-1122.
            QLineEdit* c = campo(f, n);
            partes << c->text() + (c->palette().color(QPalette::Text) == gris() ? "*" : "");
        }
        return partes.join(u'|');
    }

    // A bare FocusOut event runs the form's leave handling without moving real focus, so the test
    // keeps control of which widget holds the focus.
    static void dejaCampo(QWidget* w)
    {
        QFocusEvent salida(QEvent::FocusOut);
        QApplication::sendEvent(w, &salida);
    }

    ConsultasPrograma m_consultas;
    ScopedService<ConsultasPrograma> m_consultasService { m_consultas };
};

TEST_F(FrmEnviarContactos, leaving_para_shows_the_contact_with_grey_placeholders)
{
    const struct
    {
        QString para;
        QString contacto;
    } casos[] = {
        { " ana@paz.example ", "Ana Paz|Compras|4455-1122" },
        { "luis@mar.example", "Luis Mar|Ingrese el Cargo*|4455-3344" },
        // Unknown: the name empty and ready to be typed, the rest grey.
        { "nadie@x.example", "|Ingrese el Cargo*|Ingrese el Celular*" },
        { "o'brien@x.example", "|Ingrese el Cargo*|Ingrese el Celular*" },
        { QString(), "|Ingrese el Cargo*|Ingrese el Celular*" },
    };
    // One form serves every case in turn, so each case also shows that the previous contact's
    // values are replaced. For example, Ana Paz's "Compras" gives way to the grey position
    // placeholder for Luis Mar.
    FrmEnviar f;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.para.toStdString());
        f.setTexto("Para", c.para);

        // txtfields(1) is the Para field, the one the focus test types into.
        dejaCampo(f.txtfields(1));

        EXPECT_EQ(contacto(f), c.contacto);
    }
}

// An unknown address left by the keyboard goes on to its name; a click on another field keeps
// the focus there, so what is typed next lands where the operator put it.
TEST_F(FrmEnviarContactos, an_unknown_recipient_moves_on_to_the_name_only_when_left_by_keyboard)
{
    const struct
    {
        const char* caso;
        // deja gets both Para and Asunto, so a case can leave Para by a key on it or by a click on
        // Asunto.
        std::function<void(QWidget* para, QWidget* asunto)> deja;
        const char* foco;
    } casos[] = {
        { "Tab", [](QWidget* para, QWidget*) { QTest::keyClick(para, Qt::Key_Tab); }, "TxtNombre" },
        { "Return", [](QWidget* para, QWidget*) { QTest::keyClick(para, Qt::Key_Return); },
            "TxtNombre" },
        { "Shift+Tab",
            [](QWidget* para, QWidget*) {
                QTest::keyClick(para, Qt::Key_Backtab, Qt::ShiftModifier);
            },
            "TxtNombre" },
        { "click on Asunto",
            [](QWidget*, QWidget* asunto) { QTest::mouseClick(asunto, Qt::LeftButton); },
            "txtfields_2" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case uses a new form that is shown. Real key and mouse focus changes need an
        // exposed window, which qWaitForWindowExposed waits for.
        FrmEnviar f;
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        QWidget* para = f.txtfields(1);
        para->setFocus();
        QTest::keyClicks(para, "nuevo@x.example");

        c.deja(para, f.txtfields(2));

        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // Focus is checked by object name. "txtfields_2" is the name of the Asunto field clicked
        // in the last case.
        EXPECT_EQ(QApplication::focusWidget()->objectName().toStdString(), c.foco);
        // However Para was left, the unknown address clears the name and shows the grey
        // placeholders.
        EXPECT_EQ(contacto(f), "|Ingrese el Cargo*|Ingrese el Celular*");
    }
}

TEST_F(FrmEnviarContactos, placeholders_clear_on_entry_come_back_when_left_empty_and_up_goes_back)
{
    FrmEnviar f;
    f.show();
    QLineEdit* cargo = campo(f, "TxtCargo");
    QLineEdit* celular = campo(f, "TxtTelefono");

    QFocusEvent entrada(QEvent::FocusIn);
    QApplication::sendEvent(cargo, &entrada);
    // On entry the position placeholder is gone, an empty text with no star. The phone field has
    // not been entered yet, so it keeps its grey text.
    const QString alEntrar = contacto(f);
    dejaCampo(cargo);
    const QString alSalirVacio = contacto(f);
    QApplication::sendEvent(celular, &entrada);
    // Two blanks count as a value, so leaving the field must not bring its placeholder back.
    celular->setText("  ");
    dejaCampo(celular);
    celular->setFocus();
    // Up in the phone field sends the focus back to the position field, which the last expectation
    // checks.
    QTest::keyClick(celular, Qt::Key_Up);

    EXPECT_EQ(alEntrar, "||Ingrese el Celular*");
    EXPECT_EQ(alSalirVacio, "|Ingrese el Cargo*|Ingrese el Celular*");
    // Blanks are a value: they stay.
    EXPECT_EQ(celular->text(), "  ");
    EXPECT_EQ(QApplication::focusWidget(), cargo);
}

TEST_F(FrmEnviarContactos, test_mail_parameter_replaces_subject_and_message)
{
    // With the additional parameter "email_prueba", VerificarContacto overwrites the typed subject
    // and message with fixed test texts.
    m_inicio.gParametroAdicional = QStringLiteral("email_prueba");
    FrmEnviar f;
    f.setTexto("Asunto", "Lista");

    f.VerificarContacto();

    EXPECT_EQ(f.texto("Asunto"), "MENSAJE DE PRUEBA ORBA LIS");
    EXPECT_EQ(f.texto("Mensaje"),
        "Este es un mensaje de prueba para ajustar el envio de e-mail, si lo "
        "recibe le agradecira responder. \r\nMuchas gracias\r\n\r\nADMIN\r\n"
        "Progracion Orba Lis");
}

TEST_F(FrmEnviarContactos, lookups_fill_para_recipients_and_the_whatsapp_number)
{
    struct Caso
    {
        const char* nombre;
        bool whatsapp;
        QStringList elegidos; // e-mail addresses checked, or the contact chosen; empty: cancel
        QString resultado; // Para, or the WhatsApp number
        QStringList destinatarios;
    };
    // The cases share one form and run in order. "cancelled" expects the recipients of the case
    // before it, because a cancelled lookup leaves eMailAux::gDestinatarios as it was.
    const Caso casos[] = {
        { "one address", false, { "ana@paz.example" }, "ana@paz.example",
            { QString(), "ana@paz.example" } },
        { "two addresses", false, { "ana@paz.example", "luis@mar.example" }, "Seleccion Multiple",
            { QString(), "ana@paz.example", "luis@mar.example" } },
        // The recipients of the last choice stay.
        { "cancelled", false, {}, QString(), { QString(), "ana@paz.example", "luis@mar.example" } },
        { "mobile", true, { "Ana Paz" }, "11 5555 0001", {} },
        { "blank mobile gives the telephone", true, { "Luis Mar" }, "4455-3344", {} },
        { "cancelled number", true, {}, QString(), {} },
    };
    FrmEnviar f;
    f.Cuenta = QStringLiteral("C9");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Para is reset to a non-empty address each time. The cancelled case expects it empty
        // afterwards, not at this value.
        f.setTexto("Para", "antes@x.example");
        // This handler plays the operator on the modal lookup. With nothing to choose, it cancels.
        // Otherwise it finds rows by column text, checks each match for mail or selects it for
        // WhatsApp, and accepts.
        m_modales.paso = [&](QDialog& d) {
            auto& dlg = dynamic_cast<Lib_FrmCons3&>(d);
            LookupGridModel& m = dlg.modelo();
            if (c.elegidos.isEmpty()) {
                dlg.CmdCancelar_Click();
                return;
            }
            const int col
                = m.IndiceColumna(QLatin1String(c.whatsapp ? "nombre_y_apellido" : "email")) - 1;
            for (int fila = 0; fila < m.rowCount(); ++fila) {
                if (!c.elegidos.contains(m.texto(fila, col)))
                    continue;
                if (c.whatsapp)
                    dlg.seleccionarFila(fila);
                else
                    m.setChecked(fila, true);
            }
            dlg.CmdAceptar_Click();
        };

        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        // F5 opens the lookup for the checked sending method. Mail fills Para and the recipient
        // list; WhatsApp fills txtParaWhatsapp.
        f.control<QRadioButton>(c.whatsapp ? "optMetodoEnvio_1" : "optMetodoEnvio_0")
            ->setChecked(true);
        QApplication::sendEvent(&f, &f5);

        if (c.whatsapp) {
            // Worked: Luis Mar's mobile is two blanks, so the number he gets is his telephone,
            // 4455-3344.
            EXPECT_EQ(f.control<QLineEdit>("txtParaWhatsapp")->text(), c.resultado);
        } else {
            // A single chosen address goes into Para as it is. Two addresses leave "Seleccion
            // Multiple" there, and the addresses themselves go to gDestinatarios after an empty
            // first entry.
            EXPECT_EQ(f.texto("Para"), c.resultado);
            EXPECT_EQ(eMailAux::gDestinatarios, c.destinatarios);
        }
    }
}

TEST_F(FrmEnviarContactos, recipients_are_kept_as_contacts)
{
    struct Caso
    {
        const char* nombre;
        QString para;
        QString nombreTipeado; // empty: the name field left as VerificarContacto leaves it
        QString cuenta;
        QString nombreCuenta;
        QStringList contactos; // MA_CONTACTOS rows of the address afterwards
        QStringList enlaces; // MA_CONTACTOS_CUENTAS rows of the address afterwards
        int nuevos; // rows added to MA_CONTACTOS
    };
    // The cases run in order on one database: a later one may find what an earlier one kept.
    const Caso casos[] = {
        { "new address with only the name typed", "nuevo@x.example", "Nuevo Uno", QString(),
            QString(), { "Nuevo Uno|||nuevo@x.example" }, {}, 1 },
        { "known address, no account name: nothing", "ana@paz.example", "Otro Nombre", QString(),
            QString(), { "Ana Paz|Compras|11 5555 0001|ana@paz.example" }, { "C9" }, 0 },
        { "known address with an account name is updated", "luis@mar.example", QString(), QString(),
            "Mar SA", { "Luis Mar||4455-3344|luis@mar.example" }, { "C9" }, 0 },
        // The name loses its apostrophe; the address keeps it, so it is found the next time.
        { "address with an apostrophe, linked", "o'brien@x.example", "Pat O'Brien", " C7 ",
            QString(), { "Pat OBrien|||o'brien@x.example" }, { "C7" }, 1 },
        { "the same address again", "o'brien@x.example", "Pat O'Brien", "C7", QString(),
            { "Pat OBrien|||o'brien@x.example" }, { "C7" }, 0 },
        { "the same address without an account", "o'brien@x.example", QString(), QString(),
            QString(), { "Pat OBrien|||o'brien@x.example" }, { "C7" }, 0 },
        // The contact stored without an address is left as it was.
        { "empty recipient", QString(), "Nadie", QString(), QString(), { "Sin Correo|X|2|" }, {},
            0 },
        { "multiple choice", "Seleccion Multiple", "Varios", QString(), QString(), {}, {}, 0 },
    };
    // Each case builds a form and runs VerificarContacto as leaving Para would. It may then
    // overwrite the name, and counts the rows before GrabarContacto so the rows added can be
    // measured.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        FrmEnviar f;
        f.setTexto("Para", c.para);
        f.VerificarContacto();
        if (!c.nombreTipeado.isEmpty())
            campo(f, "TxtNombre")->setText(c.nombreTipeado);
        const int antes = filas("SELECT IdContacto FROM MA_CONTACTOS").size();

        // Worked: the account " C7 " is linked as "C7". The later o'brien cases, with "C7" or no
        // account, add neither a row nor a second link.
        f.GrabarContacto(QString(), c.cuenta, c.nombreCuenta);

        const QString direccion = QString(c.para).replace(u'\'', "''");
        const QString donde = QStringLiteral(" WHERE m.email = '") + direccion + u'\'';
        EXPECT_EQ(filas(QStringLiteral("SELECT Nombre_y_Apellido, Cargo, CELULAR, email FROM "
                                       "MA_CONTACTOS m")
                      + donde),
            c.contactos);
        EXPECT_EQ(filas(QStringLiteral("SELECT r.CUENTA FROM MA_CONTACTOS_CUENTAS r JOIN "
                                       "MA_CONTACTOS m ON m.IdContacto = r.IDCONTACTO")
                      + donde),
            c.enlaces);
        EXPECT_EQ(filas("SELECT IdContacto FROM MA_CONTACTOS").size(), antes + c.nuevos);
    }
    // No case may show a message box, not even the unknown or empty recipients.
    EXPECT_TRUE(messages().shown().isEmpty());
}

// A mail keeps its recipients as contacts only once they passed the address check, one row per
// address of the list; a multiple choice mails each address chosen and keeps no contact of its
// own.
TEST_F(FrmEnviarContactos, only_checked_recipients_are_kept_one_row_each)
{
    // A local SMTP peer receives the mails, and its port goes into the configuration before any
    // form sends.
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());
    config("email_puerto", QString::number(peer.puerto()));
    const struct
    {
        QString para;
        QString enviado; // the addresses mailed; empty: nothing sent
        QStringList contactos; // MA_CONTACTOS rows of these addresses afterwards
    } casos[] = {
        { "no es direccion", QString(), {} },
        { "a@example.com;b@example.com", "a@example.com;b@example.com",
            { "a@example.com", "b@example.com" } },
        { "Seleccion Multiple", "ana@paz.example;luis@mar.example",
            { "a@example.com", "b@example.com" } },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.para.toStdString());
        messages().clear();
        FrmEnviar f;
        f.setTexto("Para", c.para);
        f.setTexto("Asunto", "Lista");
        // Before each send, gDestinatarios is set to a list like the one a multiple choice leaves.
        // This is how the "Seleccion Multiple" case ends up mailing ana and luis.
        eMailAux::gDestinatarios = { QString(), "ana@paz.example", "luis@mar.example" };
        if (c.enviado.isEmpty())
            messages().answer(Msg::Ok);
        const QStringList antes = peer.mensajes();

        f.cmdSend_Click();

        EXPECT_EQ(peer.mensajes().size() - antes.size(), c.enviado.isEmpty() ? 0 : 1);
        // The query covers every address any case might store, the joined string and "Seleccion
        // Multiple" included. It shows that only the two separate addresses are kept, and that the
        // third case adds none.
        EXPECT_EQ(filas("SELECT email FROM MA_CONTACTOS WHERE email IN ('no es direccion', "
                        "'a@example.com', 'b@example.com', 'a@example.com;b@example.com', "
                        "'Seleccion Multiple') ORDER BY email"),
            c.contactos);
        if (c.enviado.isEmpty())
            continue;
        // sobre returns the envelope lines, so each address mailed must appear as a RCPT TO of its
        // own.
        const QStringList sobre = SmtpPeer::sobre(peer.mensajes().last());
        for (const QString& direccion : c.enviado.split(u';'))
            EXPECT_TRUE(sobre.contains("RCPT TO:" + direccion)) << direccion.toStdString();
        EXPECT_EQ(eMailAux::gEmailPara, c.enviado);
        // The log's last line ends with "|" and the addresses mailed, joined by ";".
        EXPECT_TRUE(registro().last().endsWith(u'|' + c.enviado));
    }
}

} // namespace
