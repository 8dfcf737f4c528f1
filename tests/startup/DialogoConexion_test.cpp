/*
 * Drives the login-exchange dialog through a scripted modal runner: a test queues steps in
 * modal.pasos that fill or cancel the frmAcceso form, then calls loginExchange, OpenServerADODB or
 * retryAfterFailure on the DB_Dll that AccesoPrueba provides. It then checks the connection fields
 * stored back, the message boxes the fake dialogs recorded and what the fake provider journaled.
 * For the fixture's lifetime the scripted modal and the DialogoConexion are installed as services,
 * so every dialog the code under test opens runs the next queued step. Message answers are queued
 * before the call that shows their box.
 */
#include "startup/DialogoConexion.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "formhelpers/FormularioModalGuionado.h"
#include "startup/frmAcceso.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "AccesoPrueba.h"

namespace {

class DialogoConexionTest : public AccesoPrueba
{
protected:
    void SetUp() override
    {
        // The base SetUp runs first because dir and inicio, used just below, are prepared there.
        AccesoPrueba::SetUp();
        // A registry exists: "Conectar" registers nothing.
        QFile bases(dir.filePath(QStringLiteral("BASES.TXT")));
        // The file is only created and left empty; its existence alone stops a confirmed dialog
        // from adding a record.
        ASSERT_TRUE(bases.open(QIODevice::WriteOnly));
        // These two values come back as the pre-filled user and password, as the first check of
        // the login-exchange test shows.
        inicio.gUsuarioLogeado = QStringLiteral("ANA");
        inicio.gClaveUsuario = QStringLiteral("* *");
    }

    // The operator types a database and a server, picks a platform and confirms.
    void confirma(const char* base, const char* servidor, int plataforma)
    {
        // The lambda copies the two pointers, and it runs later, when the dialog is shown; callers
        // pass string literals, which outlive the queued step.
        modal.pasos.push_back([=](QDialog& form) {
            auto& acceso = static_cast<frmAcceso&>(form);
            acceso.TxtDbName()->setText(QString::fromUtf8(base));
            acceso.TxtServidor()->setText(QString::fromUtf8(servidor));
            acceso.CboPlataformaDB()->setCurrentIndex(plataforma);
            // Accepting closes the modal as confirmed, which loginExchange reports as true; the
            // cancel step below makes it report false.
            acceso.findChild<QPushButton*>(QStringLiteral("bcAceptar"))->click();
        });
    }
    void cancela()
    {
        modal.pasos.push_back([](QDialog& form) {
            form.findChild<QPushButton*>(QStringLiteral("bcCancelar"))->click();
        });
    }

    // The runner is declared before the service that installs it, so it is built first and, in
    // reverse order, uninstalled before it is destroyed; the same holds for dialogo and
    // dialogoInstalado.
    FormularioModalGuionado modal;
    ScopedService<FormularioModal> modalInstalado { modal };
    DialogoConexion dialogo;
    ScopedService<ConnectionDialog> dialogoInstalado { dialogo };
};

// The database typed becomes the login: user and password take its name. With platform 1, "ORA1"
// is kept as "#ORA1" under provider OraOLEDB.Oracle.1, while "grupo/#ORA1" already holds a "#" and
// is kept unchanged.
TEST_F(DialogoConexionTest, login_exchange_prefills_and_takes_the_database_as_login)
{
    DB_Dll& db = datos.gDB;
    db.gDBName = QStringLiteral("Viejo");
    db.gServidor = QStringLiteral("SRVX");
    modal.pasos.push_back([](QDialog& form) {
        auto& acceso = static_cast<frmAcceso&>(form);
        EXPECT_EQ(acceso.TxtDbName()->text(), QStringLiteral("Viejo"));
        EXPECT_EQ(acceso.TxtServidor()->text(), QStringLiteral("SRVX"));
        EXPECT_EQ(acceso.TxtUserId()->text(), QStringLiteral("ANA"));
        EXPECT_EQ(acceso.TxtUserPassword()->text(), QStringLiteral("* *"));
        EXPECT_EQ(acceso.CboPlataformaDB()->currentIndex(), 0);
        acceso.findChild<QPushButton*>(QStringLiteral("bcCancelar"))->click();
    });

    // The first queued step checks the pre-fill and cancels, so the exchange reports nothing
    // accepted.
    EXPECT_FALSE(dialogo.loginExchange(db));

    // server typed | platform | server kept | provider
    const std::tuple<const char*, int, const char*, const char*> casos[] = {
        { "SRV1", 0, "SRV1", "SQLOLEDB" },
        { "ORA1", 1, "#ORA1", "OraOLEDB.Oracle.1" },
        // A "#" anywhere already marks the server.
        { "grupo/#ORA1", 1, "grupo/#ORA1", "OraOLEDB.Oracle.1" },
        // An SQLite file is no Oracle one.
        { "SQLITE", 2, "SQLITE", "SQLOLEDB" },
    };
    // Each case queues one step and the loginExchange call right after consumes it, so the queue
    // is empty when the next case starts.
    for (const auto& [servidor, plataforma, guardado, proveedorEsperado] : casos) {
        confirma("Ventas", servidor, plataforma);
        ASSERT_TRUE(dialogo.loginExchange(db));
        EXPECT_EQ(db.gDBName, QStringLiteral("Ventas"));
        EXPECT_EQ(db.gUsuario, QStringLiteral("Ventas"));
        EXPECT_EQ(db.gUserPassWord, QStringLiteral("Ventas"));
        EXPECT_EQ(db.gServidor, QString::fromUtf8(guardado));
        EXPECT_EQ(db.gProveedor, QString::fromUtf8(proveedorEsperado));
    }
}

// PrecargaIngreso picks the platform from the server and the connection text: a Provider=OraOLEDB
// connection selects 1, the server "sqlite" selects 2 and hides the port field, anything else
// stays at 0.
TEST_F(DialogoConexionTest, the_dialog_shows_the_platform_of_the_connection_it_edits)
{
    DB_Dll& db = datos.gDB;
    // server | connection | platform | port shown
    const std::tuple<const char*, const char*, int, bool> casos[] = {
        { "SRV1", "", 0, true }, { "ORA1", "Provider=OraOLEDB.Oracle.1;Data Source=V;", 1, true },
        { "sqlite", "", 2, false }, // a file: no port
    };
    for (const auto& [servidor, conexion, plataforma, puerto] : casos) {
        db.gServidor = QString::fromUtf8(servidor);
        db.gConnString = QString::fromUtf8(conexion);
        // A new form for each case, so a platform chosen in one case cannot carry into the next.
        frmAcceso acceso;

        acceso.PrecargaIngreso(db);

        EXPECT_EQ(acceso.CboPlataformaDB()->currentIndex(), plataforma) << servidor;
        EXPECT_EQ(!acceso.TxtPuerto()->isHidden(), puerto) << servidor;
    }
}

// Only the SRV2/Compras connection text is accepted, so the first open with SRV1 fails; the box is
// answered Yes, the dialog runs again and confirms Compras on SRV2, and the second open succeeds.
TEST_F(DialogoConexionTest, failed_open_asks_and_yes_runs_the_dialog_again)
{
    DB_Dll& db = datos.gDB;
    db.gServidor = QStringLiteral("SRV1");
    db.gDBName = db.gUsuario = db.gUserPassWord = QStringLiteral("Ventas");
    // The text must match the one DB_Dll builds character for character, including the blank in
    // "Database =".
    proveedor.acceptedOpens() << QStringLiteral(
        "PROVIDER=SQLOLEDB;Server=SRV2;Database =Compras;UId=Compras;Pwd=Compras;");
    testsupport::messages().answer(Msg::Yes);
    confirma("Compras", "SRV2", 0);

    // These are the same arguments that, in the administrator test, skip the user-table check.
    db.OpenServerADODB(false, adUseClient, QString(), false);

    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gServidor, QStringLiteral("SRV2"));
    // The single box describes the first failed attempt: its instance example uses the server SRV1
    // and its user hint names Ventas, both from before the dialog changed them.
    EXPECT_EQ(testsupport::messages().shown(),
        (QList<testsupport::ShownBox> { { QStringLiteral(" Error de Conexion a Base de Datos"),
            QStringLiteral(" Estado de Sql: 28000\rNumero de Error: -2147467259\r"
                           "Descripcion: Login failed for user\rCodigo Nativo: 18456\r\r\n"
                           "Nombre de Proceso: Rp_Tarifolio\r\r\n\r\n"
                           "1. Verifique el Usuario, contraseña y base de datos\r\n"
                           "2. Verifique el nombre del servidor, quizas necesite agregarle el "
                           "nombre de la instancia, por ejemplo : SRV1\\ORBALIS\r\n"
                           "3. Verifique si el inicio de sesion para el usuario Ventas existe"
                           "\r\n\r\n\r\n - Desea Intentarlo Nuevamente??? "),
            Msg::YesNo + Msg::Critical } }));
}

// Three ways to stay closed: cancelling the dialog shown up front, answering No after a failed
// open, and answering Yes and then cancelling the dialog that follows.
TEST_F(DialogoConexionTest, answering_no_or_cancelling_leaves_it_closed)
{
    DB_Dll& db = datos.gDB;
    cancela();
    // With true as first argument the dialog comes before any open; since it is cancelled, the
    // provider journal stays empty.
    db.OpenServerADODB(true);
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_TRUE(proveedor.journal().isEmpty());

    db.gServidor = QStringLiteral("SRV1");
    testsupport::messages().answer(Msg::No);

    // No open is accepted here, so it fails; the No answer means no dialog, and the count stays at
    // the one from the cancel above.
    db.OpenServerADODB();

    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(modal.mostrados, 1);

    testsupport::messages().answer(Msg::Yes);
    cancela();
    db.OpenServerADODB();

    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(modal.mostrados, 2);
}

// A RuntimeError with no provider errors attached is shown as its description alone, in an OK box
// without a title, and no retry is offered.
TEST_F(DialogoConexionTest, failure_without_provider_errors_shows_its_description)
{
    DB_Dll& db = datos.gDB;
    testsupport::messages().answer(Msg::Ok);

    EXPECT_FALSE(dialogo.retryAfterFailure(
        db, RuntimeError(3706, QStringLiteral("No se encuentra el proveedor."))));

    EXPECT_EQ(testsupport::messages().shown(),
        (QList<testsupport::ShownBox> {
            { QString(), QStringLiteral("No se encuentra el proveedor."), Msg::OkOnly } }));
}

// Whether the user counts as administrator depends on the user table: without the table the flag
// keeps its value, without the check it is set, and otherwise it comes from the Administrador
// column.
TEST_F(DialogoConexionTest, administrator_from_the_user_table_or_without_check_or_table)
{
    DB_Dll& db = datos.gDB;
    db.gServidor = QStringLiteral("SRV1");
    db.gDBName = db.gUsuario = db.gUserPassWord = QStringLiteral("Ventas");
    // Accepting the text DB_Dll builds from its own members makes every open in this test succeed.
    proveedor.acceptedOpens() << db.connectionTextFromMembers();
    inicio.gUsuarioLogeado = QStringLiteral("NADIE");
    // No user table: the flag keeps its value.
    db.gEsAdmin = false;
    // The schema lists no ta_usuarios yet, so the check has nothing to read and gEsAdmin stays
    // false.
    db.OpenServerADODB();
    EXPECT_FALSE(db.gEsAdmin);
    db.gCnn().Close();
    // No check asked: administrator.
    db.OpenServerADODB(false, adUseClient, QString(), false);
    EXPECT_TRUE(db.gEsAdmin);
    db.gCnn().Close();

    // From here on the schema reports ta_usuarios, so each open queries the logged user's row.
    conexion().script(QStringLiteral("OpenSchema"), tablas({ QStringLiteral("ta_usuarios") }));
    // The read of a user finds the row whose Administrador column holds the value; the read of
    // a user not listed (no value) finds none.
    const std::tuple<const char*, std::optional<Value>, bool> casos[] = {
        { "UNO", Value(QStringLiteral("1")), true },
        { "BLANCOS", Value(QStringLiteral(" 1 ")), true },
        { "DECIMAL", Value(QStringLiteral("1.0")), true },
        { "CERO", Value(QStringLiteral("0")), false },
        { "MENOS", Value(QStringLiteral("-1")), false },
        { "NULO", Value::null(), false },
        { "NADIE", std::nullopt, false },
    };
    // Each case scripts a one-column result for the query ending in ='USER', with one row only
    // when a value is given; gEsAdmin starts opposite to the expected value to prove the open
    // writes it. " 1 " and "1.0" count as 1; "0", "-1", null and no row do not.
    for (const auto& [usuario, administrador, esAdmin] : casos) {
        testsupport::FakeAdoConnection::Result fila {
            { { QStringLiteral("Administrador"), adVarChar, 10 } }, {}
        };
        if (administrador)
            fila.rows.append({ *administrador });
        conexion().script(QStringLiteral("='%1'").arg(QLatin1String(usuario)), fila);
        inicio.gUsuarioLogeado = QString::fromUtf8(usuario);
        db.gEsAdmin = !esAdmin;

        db.OpenServerADODB();

        EXPECT_TRUE(db.gOpenFlag) << usuario;
        EXPECT_EQ(db.gEsAdmin, esAdmin) << usuario;
        db.gCnn().Close();
    }
    // The name is compared trimmed on both sides of the SQL, and only the first matching row is
    // read.
    EXPECT_TRUE(proveedor.journal().contains(
        QStringLiteral("#1 Query SELECT TOP 1 * FROM ta_usuarios with(nolock)  WHERE "
                       "LTRIM(RTRIM(nombre)) ='NADIE' ")));

    // A caller that wants no messages is not asked about the user.
    db.gEsAdmin = false;
    // The fifth argument false skips the user query, so the flag is set as in the unchecked case
    // above.
    db.OpenServerADODB(false, adUseClient, QString(), true, false);
    EXPECT_TRUE(db.gEsAdmin);
    EXPECT_EQ(db.gCnn().DefaultDatabase(), QStringLiteral("Ventas"));
}

} // namespace
