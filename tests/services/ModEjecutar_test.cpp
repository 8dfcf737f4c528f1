/*
 * Checks how ModEjecutar turns a menu's program text into a command and starts it through the test
 * launcher, passing the session (server, database, user, password, additional parameter, logged
 * user and till) as one quoted argument. Each test points the program folder at a temporary
 * directory through RP_TARIFOLIO_HOME and installs a VariablesInicio with a known user, password
 * and till, so expected command lines can be written out in full. Other cases cover where server
 * and database come from when not given, opening files and links with the associated program,
 * full-path resolution and the message shown when a launch fails.
 */
#include "services/ModEjecutar.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "data/DataObjects.h"
#include "platform/MessageDialog.h"
#include "services/VariablesInicio.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

namespace {

// Members are built in declaration order, so inicio exists before inicioInstalado installs it, and
// it stays installed only while the fixture lives.
class ModEjecutarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // MenuExes and RutaCompletaArchivo resolve relative names against this folder, which is
        // why carpeta() starts most expected paths.
        testsupport::environment().setVariable(QStringLiteral("RP_TARIFOLIO_HOME"), dir.path());
        inicio.gUsuarioLogeado = QStringLiteral("ANA");
        inicio.gClaveUsuario = QStringLiteral("secreta");
        inicio.gCaja = QStringLiteral("2");
    }

    // The program folder with a trailing slash, the form the expected commands and paths are built
    // from.
    QString carpeta() const { return dir.path() + u'/'; }

    QTemporaryDir dir;
    VariablesInicio inicio;
    ScopedService<VariablesInicio> inicioInstalado { inicio };
};

TEST_F(ModEjecutarTest, starts_a_suite_program_with_the_session_as_one_argument)
{
    // The additional parameter keeps what follows its first blank.
    QString adicional = QStringLiteral("X 1");
    qint64 tarea = 0;

    // Server and database are given explicitly here; from "X 1" only "1" reaches the command, and
    // that trimmed value is written back into adicional.
    ModEjecutar::MenuExes(QStringLiteral("SHELL:V_MA_CLIENTES"), adicional, tarea,
        QStringLiteral("SRV1"), QStringLiteral("VENTAS"));

    EXPECT_EQ(adicional, QStringLiteral("1"));
    // The started program's task number comes back in tarea; the failing launch below leaves it at
    // 0.
    EXPECT_EQ(tarea, 4242);
    ASSERT_EQ(testsupport::launcher().started().size(), 1);
    EXPECT_EQ(testsupport::launcher().started().first(),
        u'"' + carpeta()
            + QStringLiteral("V_MA_CLIENTES\" \" ; @server=SRV1; @dbname=VENTAS; "
                             "@usuario=ANA; @Password=secreta; "
                             "@ParametroAdicional=1; orba@ ; "
                             "@UsuarioLogeado = ANA; @Caja=2;\""));
    // A successful start shows no message box.
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());

    // Without them, server and database come from the program's connection.
    DataObjects datos;
    // With DataObjects installed, a call without server and database takes them from its
    // connection; adicional still holds "1" from the first call.
    ScopedService<DataObjects> datosInstalados(datos);
    datos.gDB.gServidor = QStringLiteral("SRV2");
    datos.gDB.gDBName = QStringLiteral("COMPRAS");
    ModEjecutar::MenuExes(QStringLiteral("SHELL:V_TA_TABLAS"), adicional, tarea);
    ASSERT_EQ(testsupport::launcher().started().size(), 2);
    EXPECT_TRUE(testsupport::launcher().started().last().contains(
        QStringLiteral("@server=SRV2; @dbname=COMPRAS;")));

    // The associated program gets a path with blanks unquoted, and minimised when asked.
    ModEjecutar::AbreArchivoAsociado(QStringLiteral("/tmp/mi informe.pdf"), true);
    // A link goes through the same opener as a file path.
    ModEjecutar::AbreArchivoAsociado(QStringLiteral("https://example.org/a"), false);

    ASSERT_EQ(testsupport::launcher().opened().size(), 2);
    EXPECT_EQ(testsupport::launcher().opened()[0], QStringLiteral("/tmp/mi informe.pdf"));
    EXPECT_TRUE(testsupport::launcher().openedMinimized()[0]);
    EXPECT_EQ(testsupport::launcher().opened()[1], QStringLiteral("https://example.org/a"));
    EXPECT_FALSE(testsupport::launcher().openedMinimized()[1]);
}

TEST_F(ModEjecutarTest, command_for_each_kind_of_program_text_and_full_paths)
{
    // Each pair is a program text and the program path the command should run.
    const std::pair<QString, QString> casos[] = {
        { QStringLiteral("SHELL:V_TA_TABLAS"), carpeta() + QStringLiteral("V_TA_TABLAS") },
        { QStringLiteral("shell:x"), carpeta() + QStringLiteral("x") },
        { QStringLiteral("SHELL:/opt/suite/V_MA_CLIENTES"),
            QStringLiteral("/opt/suite/V_MA_CLIENTES") },
        // A full path without the prefix loses its first six characters, as the suite's menus do.
        { QStringLiteral("/opt/suite/prog"), QStringLiteral("uite/prog") },
        { QStringLiteral("Calculadora"), carpeta() + QStringLiteral("Calculadora") },
    };

    // Only the program part is compared; the argument text is checked in the first test.
    for (const auto& [programa, esperado] : casos)
        EXPECT_EQ(ModEjecutar::ArmaComandoPrograma(programa, QString()).programa, esperado)
            << programa.toStdString();
    // Quotes inside the parameter string survive the command line.
    EXPECT_EQ(ModEjecutar::citaArgumento(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"\"b\""));

    // Full paths of files and folders.
    const std::pair<QString, QString> rutas[] = {
        { QStringLiteral("ab"), QString() },
        { QStringLiteral("datos.txt"), carpeta() + QStringLiteral("datos.txt") },
        { QStringLiteral("C:\\x\\datos.txt"), QStringLiteral("C:\\x\\datos.txt") },
        { QStringLiteral("\\\\srv\\c\\datos.txt"), QStringLiteral("\\\\srv\\c\\datos.txt") },
        { QStringLiteral("/srv/datos.txt"), QStringLiteral("/srv/datos.txt") },
        { QStringLiteral("Informes"), carpeta() + QStringLiteral("Informes/") },
        { QStringLiteral("/srv/informes"), QStringLiteral("/srv/informes/") },
        // A leading "." alone makes a folder name.
        { QStringLiteral(".config"), carpeta() + QStringLiteral(".config/") },
    };

    // As the cases show, a name of two characters gives an empty path, a name with an extension is
    // a file, and a name without one is a folder ending in a slash.
    for (const auto& [ruta, esperado] : rutas)
        EXPECT_EQ(ModEjecutar::RutaCompletaArchivo(ruta), esperado) << ruta.toStdString();
}

TEST_F(ModEjecutarTest, a_program_that_does_not_start_gives_opcion_no_implementada)
{
    // Every launch fails, sending MenuExes down its error path; the queued Ok answers the one box
    // it shows.
    testsupport::launcher().setSucceeds(false);
    testsupport::messages().answer(Msg::Ok);
    QString adicional;
    qint64 tarea = 0;

    ModEjecutar::MenuExes(
        QStringLiteral("SHELL:V_MA_CLIENTES"), adicional, tarea, QString(), QString());

    // A failed start leaves tarea as it was passed in.
    EXPECT_EQ(tarea, 0);
    EXPECT_EQ(testsupport::messages().shown(),
        (QList<testsupport::ShownBox> { { QStringLiteral("Atención"),
            QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"),
            Msg::Critical } }));
}

} // namespace
