#include <stdexcept>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/DemoDatabaseFiles.h"
#include "support/ToolProcess.h"
#include "tools/UltimoRecurso.h"

namespace {

struct Corrida
{
    QProcess::ExitStatus estado = QProcess::CrashExit;
    int salida = -1;
    QString salidaTexto;
    QString errores;
};

Corrida corre(
    const QString& programa, const QStringList& argumentos, const QString& precarga = QString())
{
    static QTemporaryDir runtime;
    QProcessEnvironment entorno = testsupport::toolEnvironment();
    entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!precarga.isEmpty())
        entorno.insert(QStringLiteral("LD_PRELOAD"), precarga);
    QProcess proceso;
    proceso.setProcessEnvironment(entorno);
    proceso.start(programa, argumentos);
    Corrida corrida;
    if (!proceso.waitForFinished(120000)) {
        ADD_FAILURE() << programa.toStdString() << " did not end";
        proceso.kill();
        proceso.waitForFinished();
        return corrida;
    }
    corrida.estado = proceso.exitStatus();
    corrida.salida = proceso.exitCode();
    corrida.salidaTexto = QString::fromUtf8(proceso.readAllStandardOutput());
    corrida.errores = QString::fromUtf8(proceso.readAllStandardError());
    return corrida;
}

} // namespace

// An exception out of an event handler is told once, on the error output and in a critical box,
// and the program ends there with 3: also inside a dialog's loop before the main loop runs, where
// ending the loops alone would let the window load on. A run without one ends well, with no box.
TEST(AplicacionConUltimoRecurso, an_error_of_an_event_handler_is_told_and_ends_with_3)
{
    // case | the error's line (nullptr: no error)
    const std::pair<const char*, const char*> casos[] = {
        { "runtime", "Error no previsto: 5: Falla de prueba" },
        // Nothing to say of it but that it happened.
        { "ajena", "Error no previsto" },
        { "dialogo", "Error no previsto: 5: Falla de prueba" },
        { "nada", nullptr },
    };
    for (const auto& [caso, mensaje] : casos) {
        SCOPED_TRACE(caso);

        const Corrida r = corre(QStringLiteral(RP_APLICACION_PRUEBA_EXE), { caso });

        EXPECT_EQ(r.estado, QProcess::NormalExit);
        EXPECT_EQ(r.salida, mensaje ? 3 : 0);
        EXPECT_EQ(r.errores.contains(QStringLiteral("Error no previsto")), mensaje != nullptr)
            << r.errores.toStdString();
        if (!mensaje) {
            EXPECT_EQ(r.salidaTexto, QString());
            continue;
        }
        EXPECT_TRUE(r.errores.split(u'\n').contains(QString::fromUtf8(mensaje)))
            << r.errores.toStdString();
        EXPECT_EQ(r.salidaTexto, QStringLiteral("Caja: Rp_Tarifolio | %1 | 16\n").arg(mensaje));
    }
}

// A tool's dialog whose event handler throws ends the tool with 3 and its line, as an error that
// reaches the tool's main does, where the throw through the dialog's loop ended it with a signal.
TEST(AplicacionConUltimoRecurso, an_error_in_a_tools_dialog_ends_the_tool_with_3)
{
    QTemporaryDir carpeta;
    const QString base = testsupport::writeDemoDatabases(carpeta.path());
    ASSERT_FALSE(base.isEmpty());
    const std::pair<const char*, QStringList> casos[] = {
        { RP_VOUCHER_EXE,
            { QStringLiteral("buffer"), QStringLiteral("--db"), base, QStringLiteral("--tc"),
                QStringLiteral("FC"), QStringLiteral("--id"), QStringLiteral("000200001201A") } },
        { RP_SEND_EXE,
            { QStringLiteral("--db"), base, QStringLiteral("--usuario"), QStringLiteral("ANA"),
                QStringLiteral("contactos"), QStringLiteral("--tc"), QStringLiteral("FC"),
                QStringLiteral("--cuenta"), QStringLiteral("1") } },
    };
    for (const auto& [herramienta, argumentos] : casos) {
        SCOPED_TRACE(herramienta);

        const Corrida r = corre(QString::fromLocal8Bit(herramienta), argumentos,
            QStringLiteral(RP_FALLA_EN_DIALOGO_LIB));

        EXPECT_EQ(r.estado, QProcess::NormalExit);
        EXPECT_EQ(r.salida, 3) << r.errores.toStdString();
        EXPECT_TRUE(r.errores.split(u'\n').contains(
            QStringLiteral("Error no previsto: falla en un dialogo de prueba")))
            << r.errores.toStdString();
    }
}

// An error no step of a tool caught, out of the tool's main, ends the tool with 3 and its line,
// as one of an event handler does: a caller tells it from a failure the tool reported itself (1).
TEST(AplicacionConUltimoRecurso, an_error_that_reaches_a_tools_main_ends_it_with_3)
{
    const std::tuple<const char*, int (*)(), const char*> casos[] = {
        { "runtime", []() -> int { throw std::runtime_error("falla de prueba"); },
            "Error no previsto: falla de prueba\n" },
        { "ajena", []() -> int { throw 7; }, "Error no previsto\n" },
    };
    for (const auto& [caso, cuerpo, linea] : casos) {
        SCOPED_TRACE(caso);
        ::testing::internal::CaptureStderr();

        const int salida = conUltimoRecurso(cuerpo);

        const std::string errores = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(salida, 3);
        EXPECT_EQ(errores, linea);
    }
}
