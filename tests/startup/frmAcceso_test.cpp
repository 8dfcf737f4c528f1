/*
 * Tests the database-access dialog frmAcceso: key navigation, listing and applying BASES.TXT
 * registry entries, trial connections, registration, and the desktop launcher. The fixture builds
 * on AccesoPrueba, whose members dir (the data folder), proveedor (a fake connection provider),
 * inicio and datos the tests use. Tests queue the open strings proveedor accepts and read its
 * journal. Answers for the fake message boxes from testsupport::messages() must be queued before a
 * box appears. Each test writes any registry file before it builds its dialog, because the dialog
 * reads the registry while it is being constructed.
 */
#include "startup/frmAcceso.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/FileNames.h"
#include "platform/Utilidades.h"
#include "startup/LBM_Common.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestFiles.h"
#include "AccesoPrueba.h"

using testsupport::readFile;
using testsupport::writeFile;

namespace {

// Folder of the registry fixture files, fixed at build time by the STARTUP_FIXTURES macro.
const QString Fixtures = QStringLiteral(STARTUP_FIXTURES);

class frmAccesoTest : public AccesoPrueba
{
protected:
    void SetUp() override
    {
        // The base set-up runs first. The list of bases is cleared after it, so each test starts
        // with no entries left over from an earlier test.
        AccesoPrueba::SetUp();
        LBM_Common::gArchivoBases.clear();
    }
    // Cleared again so that entries loaded here do not reach tests that run later.
    void TearDown() override { LBM_Common::gArchivoBases.clear(); }

    // Path of a file inside the test's data folder.
    QString enCarpeta(const QString& nombre) const { return dir.filePath(nombre); }
    // The registry the dialog reads: the data folder's once the program wrote one.
    static QString registro() { return FileNames::helperFileToRead(QStringLiteral("BASES.TXT")); }
    // Copies a fixture over the data folder's BASES.TXT; a copy that fails fails the test.
    void conFixture(const char* nombre)
    {
        ASSERT_TRUE(QFile::copy(
            Fixtures + u'/' + QString::fromLatin1(nombre), enCarpeta(QStringLiteral("BASES.TXT"))));
    }
    // Writes the registry text as given; an empty array leaves an empty registry file, which is
    // not the same as having no file.
    void escribeBases(const QByteArray& contenido)
    {
        writeFile(enCarpeta(QStringLiteral("BASES.TXT")), contenido);
    }
    // Finds a button by its object name; the result is null when no child has that name.
    static QPushButton* boton(const frmAcceso& form, const char* nombre)
    {
        return form.findChild<QPushButton*>(QString::fromLatin1(nombre));
    }
    static QLineEdit* caja(const frmAcceso& form, const char* nombre)
    {
        return form.findChild<QLineEdit*>(QString::fromLatin1(nombre));
    }
    // The record that registering Ventas on srv1:1450 appends. Its display name is upper-cased and
    // drops the port. Then come two "Ventas" fields, the Encripta output for "Ventas", and the
    // server with its port, ending in CRLF.
    QByteArray registroVentas() const
    {
        return "VENTAS / SRV1,Ventas,Ventas,"
            + gUtilidades().Encripta(QStringLiteral("Ventas")).toLatin1() + ",srv1:1450\r\n";
    }
    // The connection string a trial opens, with the database as user and password as well;
    // textoPrueba("SRV1", "VENTAS") gives "...Server=SRV1;Database
    // =VENTAS;UId=VENTAS;Pwd=VENTAS;".
    static QString textoPrueba(const char* servidor, const char* base)
    {
        return QStringLiteral("PROVIDER=SQLOLEDB;Server=%1;Database =%2;UId=%2;Pwd=%2;")
            .arg(QString::fromUtf8(servidor), QString::fromUtf8(base));
    }
    // Every message box shown so far, in the order they were shown.
    const QList<testsupport::ShownBox>& cajas() const { return testsupport::messages().shown(); }
};

TEST_F(frmAccesoTest, without_a_registry_keys_walk_the_boxes_empty_them_and_close_the_dialog)
{
    frmAcceso acceso;
    // The password box hides what is typed in it.
    EXPECT_EQ(acceso.TxtUserPassword()->echoMode(), QLineEdit::Password);
    // Enter walks the boxes to "Conectar" and connects nothing.
    const std::pair<const char*, const char*> pasos[]
        = { { "TxtUserId", "TxtUserPassword" }, { "TxtUserPassword", "TxtDbName" },
              { "TxtDbName", "TxtServidor" }, { "TxtServidor", "bcAceptar" } };
    for (const auto& [desde, hacia] : pasos) {
        QTest::keyClick(caja(acceso, desde), Qt::Key_Return);
        // Asserted so that a missing focus stops the test before it is dereferenced.
        ASSERT_NE(acceso.focusWidget(), nullptr);
        EXPECT_EQ(acceso.focusWidget()->objectName(), QString::fromLatin1(hacia));
    }
    // Return on the server box only moves focus to the button and does not press it, so nothing
    // was accepted and no connection was opened.
    EXPECT_FALSE(acceso.Aceptar);
    EXPECT_TRUE(proveedor.journal().isEmpty());
    // A key in the empty list empties the boxes.
    acceso.TxtDbName()->setText(QStringLiteral("Ventas"));
    acceso.TxtServidor()->setText(QStringLiteral("SRV"));
    acceso.TxtUserId()->setText(QStringLiteral("ANA"));
    // The list is empty, yet a key press in it still runs the entry-applying code, which clears
    // the boxes.
    QTest::keyClick(acceso.lstBases(), Qt::Key_Down);
    EXPECT_EQ(acceso.TxtDbName()->text(), QString());
    EXPECT_EQ(acceso.TxtServidor()->text(), QString());
    EXPECT_EQ(acceso.TxtUserId()->text(), QString());

    for (const bool escape : { false, true }) {
        // Set to true first so that the check below shows the cancel itself resetting it.
        acceso.Aceptar = true;
        // Shown so that isVisible afterwards proves the dialog closed.
        acceso.show();
        if (escape)
            QTest::keyClick(&acceso, Qt::Key_Escape);
        else
            boton(acceso, "bcCancelar")->click();
        EXPECT_FALSE(acceso.Aceptar) << escape;
        EXPECT_FALSE(acceso.isVisible());
    }
}

TEST_F(frmAccesoTest, a_box_showing_its_hint_reads_empty)
{
    // An empty registry file: the dialog gets a registry but no entries.
    escribeBases(QByteArray());
    frmAcceso acceso;
    // Typing the hint's own words, or blanks, leaves the box empty.
    caja(acceso, "TxtDbName")->setText(QStringLiteral("ingrese el nombre de la base de datos"));
    caja(acceso, "TxtServidor")->setText(QStringLiteral("   "));
    caja(acceso, "TxtUserId")->setText(QStringLiteral("ANA"));

    // With both database and server read as empty, accepting still succeeds and records only the
    // typed user.
    boton(acceso, "bcAceptar")->click();

    EXPECT_TRUE(acceso.Aceptar);
    EXPECT_EQ(acceso.BaseActual, QString());
    EXPECT_EQ(acceso.ServidorActual, QString());
    EXPECT_EQ(inicio.gUsuarioLogeado, QStringLiteral("ANA"));
}

TEST_F(frmAccesoTest, lists_the_registry_and_applies_the_chosen_entry)
{
    conFixture("BASES.TXT");

    frmAcceso acceso;

    const auto* lista = acceso.lstBases();
    // The fixture holds three entries. The first is selected on load and its values fill the
    // boxes.
    ASSERT_EQ(lista->count(), 3);
    EXPECT_EQ(lista->item(0)->text(), QStringLiteral("VENTAS / SRV1"));
    EXPECT_EQ(lista->item(1)->text(), QStringLiteral("AÑO / SRV2"));
    EXPECT_EQ(lista->currentRow(), 0);
    // "srv1:1450": the server upper-cased without its port, the port in its own box.
    EXPECT_EQ(acceso.TxtServidor()->text(), QStringLiteral("SRV1"));
    EXPECT_EQ(acceso.TxtPuerto()->text(), QStringLiteral("1450"));
    EXPECT_EQ(acceso.TxtDbName()->text(), QStringLiteral("Ventas"));
    EXPECT_EQ(acceso.TxtUserId()->text(), QString());

    // Another entry clears the user and keeps the port of before.
    acceso.TxtUserId()->setText(QStringLiteral("ANA"));
    acceso.TxtUserPassword()->setText(QStringLiteral("x"));
    acceso.lstBases()->setCurrentRow(1);

    EXPECT_EQ(acceso.TxtServidor()->text(), QStringLiteral("#SRV2"));
    EXPECT_EQ(acceso.TxtDbName()->text(), QStringLiteral("Año"));
    // The second entry carries no port, so the port box keeps 1450.
    EXPECT_EQ(acceso.TxtPuerto()->text(), QStringLiteral("1450"));
    EXPECT_EQ(acceso.TxtUserId()->text(), QString());
    EXPECT_EQ(acceso.TxtUserPassword()->text(), QString());

    // An entry is looked up by its display name trimmed, letter case counting; a name of none
    // leaves the values as they were.
    const std::pair<const char*, const char*> nombres[] = {
        { "  COMPRAS / SRV1 ", "SRV1" },
        { "compras / srv1", "antes" },
        { "VENTAS / SRV1", "srv1:1450" },
    };
    // ServidorActual is reset to "antes" before each lookup, so a name with no match shows as
    // unchanged. "  COMPRAS / SRV1 " trims to a match whose server is SRV1. "compras / srv1"
    // differs in case and leaves "antes". "VENTAS / SRV1" gives the stored "srv1:1450" with its
    // port, unlike the server box.
    for (const auto& [nombre, servidor] : nombres) {
        acceso.ServidorActual = QStringLiteral("antes");
        acceso.DatosBase(QString::fromUtf8(nombre));
        EXPECT_EQ(acceso.ServidorActual, QString::fromUtf8(servidor)) << nombre;
    }
}

TEST_F(frmAccesoTest, conectar_without_a_registry_registers_the_typed_connection)
{
    // The dialog trims the typed server and upper-cases the typed base. The trial uses the base as
    // user, not the typed ANA, so this is the only string the provider accepts.
    proveedor.acceptedOpens() << textoPrueba("srv1:1450", "VENTAS");
    frmAcceso acceso;
    acceso.TxtUserId()->setText(QStringLiteral("ANA"));
    acceso.TxtUserPassword()->setText(QStringLiteral("clave"));
    acceso.TxtDbName()->setText(QStringLiteral("Ventas"));
    acceso.TxtServidor()->setText(QStringLiteral(" srv1:1450 "));
    acceso.show();

    boton(acceso, "bcAceptar")->click();

    EXPECT_TRUE(acceso.Aceptar);
    EXPECT_FALSE(acceso.isVisible());
    // The typed user and password become the logged-in user's, even though the trial did not use
    // them.
    EXPECT_EQ(inicio.gUsuarioLogeado, QStringLiteral("ANA"));
    EXPECT_EQ(inicio.gClaveUsuario, QStringLiteral("clave"));
    // The registration refreshed the list, whose first entry is now the new connection.
    EXPECT_EQ(acceso.ServidorActual, QStringLiteral("SRV1"));
    EXPECT_EQ(acceso.TxtServidor()->text(), QStringLiteral("SRV1"));
    EXPECT_EQ(acceso.TxtUserId()->text(), QString());
    // With no registry before, the written file holds just the one new record.
    EXPECT_EQ(readFile(registro()), registroVentas());
    // The trial ran on a connection of its own and closed it.
    EXPECT_EQ(proveedor.journal(),
        QStringList({ QStringLiteral("#1 Open ") + textoPrueba("srv1:1450", "VENTAS"),
            QStringLiteral("#1 Close") }));
    // A successful connection shows no message box.
    EXPECT_TRUE(cajas().isEmpty());
}

TEST_F(frmAccesoTest, registration_port_duplicate_and_list_refresh)
{
    const QByteArray compras = "COMPRAS / SRV2,Compras,Compras,0A,SRV2\r\n";
    escribeBases(compras);
    proveedor.acceptedOpens() << textoPrueba("srv1:1450", "VENTAS");
    frmAcceso acceso;
    acceso.TxtDbName()->setText(QStringLiteral("Ventas"));
    acceso.TxtServidor()->setText(QStringLiteral("srv1:1450"));
    // A port typed as 0 is not stored; the record below has no port field of its own.
    acceso.TxtPuerto()->setText(QStringLiteral("0"));

    boton(acceso, "CmdRegistrar")->click();

    // The port is not part of the record; the refreshed list's first entry has none of its own.
    EXPECT_EQ(acceso.PuertoActual.toString(), QStringLiteral("1433"));
    EXPECT_EQ(acceso.TxtPuerto()->text(), QStringLiteral("1433"));
    // The new record is appended after the existing one, and the file is not rewritten in another
    // order.
    EXPECT_EQ(readFile(registro()), compras + registroVentas());
    ASSERT_EQ(acceso.lstBases()->count(), 2);
    // After the refresh the first entry, COMPRAS, is selected and applied, so the boxes no longer
    // show what was typed.
    EXPECT_EQ(acceso.TxtDbName()->text(), QStringLiteral("Compras"));

    // The same database and server in another letter case is the same connection.
    testsupport::messages().answer(Msg::Ok);
    acceso.TxtDbName()->setText(QStringLiteral("ventas"));
    acceso.TxtServidor()->setText(QStringLiteral("SRV1"));
    boton(acceso, "CmdRegistrar")->click();

    EXPECT_EQ(cajas(),
        (QList<testsupport::ShownBox> { { QStringLiteral("Atencion"),
            QStringLiteral("La conexion que intenta registrar ya existe "), Msg::Information } }));
    // The duplicate was refused, so the file is byte for byte what it was.
    EXPECT_EQ(readFile(registro()), compras + registroVentas());
}

TEST_F(frmAccesoTest, refuses_a_comma_before_any_trial_or_write)
{
    const std::tuple<const char*, const char*, const char*> casos[] = {
        { "Ven,tas", "SRV1", "El nombre de la base de datos" },
        { "Ventas", "SRV,1", "El nombre del servidor" },
    };
    for (const auto& [base, servidor, mensaje] : casos) {
        // Each case starts with a fresh box history and one queued answer for its single warning.
        testsupport::messages().clear();
        testsupport::messages().answer(Msg::Ok);
        frmAcceso acceso;
        acceso.TxtDbName()->setText(QString::fromUtf8(base));
        acceso.TxtServidor()->setText(QString::fromUtf8(servidor));

        boton(acceso, "CmdRegistrar")->click();

        EXPECT_EQ(cajas(),
            (QList<testsupport::ShownBox> { { QStringLiteral("Atencion"),
                QString::fromUtf8(mensaje)
                    + QStringLiteral(" no puede contener comas ni saltos de linea."),
                Msg::Exclamation } }));
    }
    // Neither case wrote a registry file or opened any connection, so the comma check runs before
    // both.
    EXPECT_FALSE(QFile::exists(registro()));
    EXPECT_TRUE(proveedor.journal().isEmpty());
}

TEST_F(frmAccesoTest, failed_trial_tries_the_typed_user_on_the_program_connection)
{
    // The program's own connection object, which the dialog falls back on when the trial fails.
    DB_Dll& db = datos.gDB;
    frmAcceso acceso;
    acceso.TxtDbName()->setText(QStringLiteral("Ventas"));
    acceso.TxtServidor()->setText(QStringLiteral("SRV9"));
    acceso.TxtUserId()->setText(QStringLiteral("ana"));
    acceso.TxtUserPassword()->setText(QStringLiteral("x"));
    // No open is accepted, so the trial fails and this answer serves the failure notice.
    testsupport::messages().answer(Msg::Ok);

    boton(acceso, "CmdRegistrar")->click();

    // The program connection takes the typed user and database even though it could not open.
    EXPECT_EQ(db.gUsuario, QStringLiteral("ana"));
    EXPECT_EQ(db.gDBName, QStringLiteral("Ventas"));
    EXPECT_FALSE(db.gOpenFlag);
    EXPECT_EQ(cajas(),
        (QList<testsupport::ShownBox> { { QStringLiteral("AVISO AL OPERADOR"),
            QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR SRV9 VERIFIQUE EL "
                           "NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
            Msg::Information } }));
    // A failed connection writes no record.
    EXPECT_FALSE(QFile::exists(registro()));

    // Now the server knows the user: the record is written and the connection stays open.
    proveedor.acceptedOpens() << QStringLiteral(
        "PROVIDER=SQLOLEDB;Server=SRV9;Database =Ventas;UId=ana;Pwd=x;");
    boton(acceso, "CmdRegistrar")->click();

    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gCnn().State(), adStateOpen);
    EXPECT_TRUE(QFile::exists(registro()));
}

// The odbc program registers the data source where it is installed; the program's own
// connection stays open through every registration.
TEST_F(frmAccesoTest, registrations_keep_the_program_connection_and_run_odbc_when_it_exists)
{
    DB_Dll& db = datos.gDB;
    const QString programa
        = QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV0;Database =Base0;UId=u;Pwd=p;");
    proveedor.acceptedOpens() << programa << textoPrueba("SRV1", "VENTAS")
                              << textoPrueba("SRV1", "VENTAS2");
    // The program connection is opened first and flagged the way the running program would have
    // done it.
    ASSERT_TRUE(db.gCnn().Open(programa));
    db.gOpenFlag = true;
    frmAcceso acceso;
    acceso.TxtDbName()->setText(QStringLiteral("Ventas"));
    acceso.TxtServidor()->setText(QStringLiteral("SRV1"));
    boton(acceso, "CmdRegistrar")->click();
    // No odbc.EXE in the data folder, so nothing is launched.
    EXPECT_TRUE(testsupport::launcher().started().isEmpty());

    // An empty file is enough for the dialog to count the odbc program as present.
    writeFile(enCarpeta(QStringLiteral("odbc.EXE")), QByteArray());
    // The odbc argument takes its database from gDBName, not from the typed Ventas2, as the
    // expected command shows.
    db.gDBName = QStringLiteral("BaseActual");
    acceso.TxtDbName()->setText(QStringLiteral("Ventas2"));
    boton(acceso, "CmdRegistrar")->click();

    ASSERT_EQ(testsupport::launcher().started().size(), 1);
    EXPECT_EQ(testsupport::launcher().started()[0],
        u'"' + enCarpeta(QStringLiteral("odbc.EXE"))
            + QStringLiteral("\" \"Server=SRV1;DB=BaseActual;\""));
    // Both registrations added a record.
    EXPECT_EQ(acceso.lstBases()->count(), 2);
    EXPECT_EQ(db.gCnn().State(), adStateOpen);
    EXPECT_TRUE(db.gOpenFlag);
    // Connection #1, the first one opened and here the program's, was never closed by either
    // registration.
    EXPECT_FALSE(proveedor.journal().contains(QStringLiteral("#1 Close")));
}

// The password is never written into the launcher; a folder no account may write a file in,
// root included, is said and nothing more.
TEST_F(frmAccesoTest, desktop_shortcut_once_without_password_or_says_why_it_cannot)
{
    QTemporaryDir escritorio;
    frmAcceso acceso;
    acceso.CarpetaEscritorio = escritorio.path();
    acceso.TxtServidor()->setText(QStringLiteral("SRV1"));
    acceso.TxtDbName()->setText(QStringLiteral("Ventas"));
    acceso.TxtUserId()->setText(QStringLiteral("ANA"));
    acceso.TxtUserPassword()->setText(QStringLiteral("secreta"));
    // Three answers, one for each box shown by the three clicks.
    for (int i = 0; i < 3; ++i)
        testsupport::messages().answer(Msg::Ok);

    boton(acceso, "CmdLineaComando")->click();
    // The second click finds the launcher already there and leaves it as it was.
    boton(acceso, "CmdLineaComando")->click();
    // A folder no account can create files in, which gives the error path.
    acceso.CarpetaEscritorio = QStringLiteral("/proc");
    boton(acceso, "CmdLineaComando")->click();

    const QString nombre = QGuiApplication::applicationDisplayName();
    const QString archivo = escritorio.filePath(nombre + QStringLiteral(".desktop"));
    // The launcher's content is checked byte for byte. The typed password "secreta" does not
    // appear in it: @Password is left empty.
    const QByteArray contenido = readFile(archivo);
    // The program folder is not the executable's: the launcher carries it.
    EXPECT_EQ(contenido,
        ("[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + nombre
            + "\nExec=env RP_TARIFOLIO_HOME=\"" + dir.path() + "\" \""
            + testsupport::environment().executableFolder()
            + "/Rp_Tarifolio\" \" ; @server=SRV1; @dbname=Ventas; @usuario=ANA; @Password=; "
              "@ParametroAdicional=; orba@ ; @UsuarioLogeado = ; @Caja=;\"\nTerminal=false\n")
            .toUtf8());
    // The launcher is made executable by its owner.
    EXPECT_TRUE(QFile::permissions(archivo) & QFileDevice::ExeOwner);
    const QString titulo = QStringLiteral("Acceso Directo");
    ASSERT_EQ(cajas().size(), 3);
    EXPECT_EQ(cajas().mid(0, 2),
        (QList<testsupport::ShownBox> {
            { titulo, QStringLiteral("Acceso directo creado correctamente en el escritorio."),
                Msg::Information },
            { titulo, QStringLiteral("El acceso directo ya existe."), Msg::Information } }));
    // Only the start of the error text is fixed; the file name and reason that follow are not
    // checked.
    EXPECT_TRUE(cajas()[2].text.startsWith(
        QStringLiteral("Se ha producido un error: no se puede escribir el archivo /proc/")))
        << cajas()[2].text.toStdString();
    EXPECT_EQ(cajas()[2].title, QStringLiteral("Error"));
    EXPECT_EQ(cajas()[2].style, Msg::Critical);
}

// The launcher goes where the user's desktop is, found as the desktop itself finds it.
TEST_F(frmAccesoTest, the_shortcut_goes_to_the_users_desktop_or_says_there_is_none)
{
    // case | XDG_DESKTOP_DIR relative to HOME (empty: unset) | user-dirs.dirs in HOME/.config
    // (empty: none) | the folder made under HOME, where the launcher goes (empty: none, nowhere)
    const std::tuple<const char*, const char*, const char*, const char*> casos[] = {
        { "variable", "Mesa", "", "Mesa" },
        { "user-dirs", "", "XDG_DESKTOP_DIR=\"$HOME/Escritorio\"\n", "Escritorio" },
        { "Escritorio", "", "", "Escritorio" },
        { "none", "", "", "" },
    };
    for (const auto& [caso, xdgDesktopDir, userDirs, escritorio] : casos) {
        SCOPED_TRACE(caso);
        QTemporaryDir casa;
        // A fresh temporary HOME for each case. XDG_CONFIG_HOME is cleared so that user-dirs.dirs
        // is looked for under HOME/.config.
        testsupport::environment().setVariable(QStringLiteral("HOME"), casa.path());
        testsupport::environment().setVariable(QStringLiteral("XDG_CONFIG_HOME"), QString());
        // The relative name from the table is made absolute under the temporary HOME.
        testsupport::environment().setVariable(QStringLiteral("XDG_DESKTOP_DIR"),
            *xdgDesktopDir ? casa.filePath(QLatin1String(xdgDesktopDir)) : QString());
        if (*userDirs) {
            QDir(casa.path()).mkdir(QStringLiteral(".config"));
            writeFile(casa.filePath(QStringLiteral(".config/user-dirs.dirs")), userDirs);
        }
        // Only the folder the launcher should land in is created. In the "Escritorio" case neither
        // the variable nor the file names it, yet the launcher still goes there.
        if (*escritorio)
            QDir(casa.path()).mkdir(QLatin1String(escritorio));
        testsupport::messages().clear();
        testsupport::messages().answer(Msg::Ok);
        frmAcceso acceso;

        boton(acceso, "CmdLineaComando")->click();

        ASSERT_EQ(cajas().size(), 1);
        const QString lanzador = QGuiApplication::applicationDisplayName() + ".desktop";
        if (*escritorio) {
            EXPECT_TRUE(
                QFileInfo::exists(casa.filePath(QLatin1String(escritorio) + u'/' + lanzador)));
            EXPECT_EQ(cajas()[0].text,
                QStringLiteral("Acceso directo creado correctamente en el escritorio."));
        } else {
            // When no desktop is found the message names HOME/Desktop, and the launcher is written
            // nowhere.
            EXPECT_EQ(cajas()[0].text,
                QStringLiteral("No se pudo crear el acceso directo: no se encuentra la carpeta "
                               "del escritorio (%1/Desktop).")
                    .arg(casa.path()));
            // The home folder stays empty, so no desktop folder is created as a fallback.
            EXPECT_EQ(QDir(casa.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                QStringList());
        }
    }
    // HOME and XDG_DESKTOP_DIR are cleared so that later tests do not see this test's temporary
    // HOME.
    testsupport::environment().setVariable(QStringLiteral("HOME"), QString());
    testsupport::environment().setVariable(QStringLiteral("XDG_DESKTOP_DIR"), QString());
}

TEST_F(frmAccesoTest, broken_registry_is_reported_and_the_whole_records_listed)
{
    conFixture("BASES_corto.TXT");
    // The reply to the load-error box decides the selection. After Ignore the complete record is
    // selected; after Abort it is listed but nothing is selected.
    const std::pair<int, int> casos[] = { { Msg::Ignore, 0 }, { Msg::Abort, -1 } };
    for (const auto& [respuesta, seleccion] : casos) {
        testsupport::messages().clear();
        testsupport::messages().answer(respuesta);

        frmAcceso acceso;

        // The error box appears while the dialog is being constructed, so it is already recorded
        // here.
        ASSERT_EQ(cajas().size(), 1);
        EXPECT_TRUE(
            cajas()[0].title.contains(QStringLiteral(" - FormLoad Aviso al operador!!! - 2")))
            << cajas()[0].title.toStdString();
        EXPECT_TRUE(
            cajas()[0].text.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (62)")));
        // Only the complete record is listed; the broken one is dropped.
        ASSERT_EQ(acceso.lstBases()->count(), 1);
        EXPECT_EQ(acceso.lstBases()->item(0)->text(), QStringLiteral("A / B"));
        EXPECT_EQ(acceso.lstBases()->currentRow(), seleccion);
    }
}

} // namespace
