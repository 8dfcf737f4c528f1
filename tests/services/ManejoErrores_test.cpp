/*
 * Tests ManejoErrores, which shows a RuntimeError in a message box titled with the error's source
 * and optional routine and returns the operator's answer. It also appends a line to KZQERR.LOG in
 * the folder chosen by archivoErroresPrograma: TEMP, then TMP, then the system temp folder.
 * reportAs builds Steps whose thrown errors get the same report, with Retry running the step
 * again. The fixture points TEMP at a private temporary folder so the log can be read back.
 */
#include "services/ManejoErrores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/MessageDialog.h"
#include "platform/RuntimeError.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

namespace {

class ManejoErroresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::environment().setVariable(QStringLiteral("TEMP"), m_dir.path());
    }

    // Returns empty when the file cannot be opened, so logExists is what tells a missing log from
    // an empty one.
    QByteArray log() const
    {
        QFile file(m_dir.filePath(QStringLiteral("KZQERR.LOG")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    bool logExists() const { return QFile::exists(m_dir.filePath(QStringLiteral("KZQERR.LOG"))); }

    QTemporaryDir m_dir;
    const RuntimeError m_error { 53, QStringLiteral(" No se ha encontrado el archivo "),
        QStringLiteral("Rp_Tarifolio") };
};

} // namespace

TEST_F(ManejoErroresTest, shows_the_error_and_logs_the_answer_byte_for_byte)
{
    // buttons | answer | routine (nullptr: none) | the answer's word in the log
    const std::tuple<std::optional<int>, int, const char*, const char*> casos[] = {
        { std::nullopt, Msg::Retry, "Cfg", "Reintentar" },
        { 18, Msg::Ignore, "X", "Ignorar" },
        { 18, Msg::Abort, "X", "Abortar" },
        { 1, Msg::Cancel, "X", "Cancelar" },
        { 4, Msg::Yes, "X", "S\xed" },
        { 4, Msg::No, "X", "No" },
        { 0, Msg::Ok, "X", "" },
        // Without a routine the labels meet.
        { std::nullopt, Msg::Abort, nullptr, "Abortar" },
    };
    // Accumulates over all cases because each call appends to the same log file.
    QByteArray esperado;
    for (const auto& [botones, respuesta, nombre, palabra] : casos) {
        SCOPED_TRACE(palabra);
        testsupport::messages().clear();
        testsupport::messages().answer(respuesta);
        const QString rutina = nombre ? QStringLiteral(" - ") + QLatin1String(nombre) : QString();

        EXPECT_EQ(ManejoErrores(m_error, botones,
                      nombre ? std::optional(QString::fromLatin1(nombre)) : std::nullopt),
            respuesta);

        ASSERT_EQ(testsupport::messages().shown().size(), 1);
        const testsupport::ShownBox& box = testsupport::messages().shown()[0];
        EXPECT_EQ(box.text,
            QStringLiteral("Ha ocurrido el Siguiente Error (53) No se ha encontrado el archivo"));
        EXPECT_EQ(box.title,
            QStringLiteral("Rp_Tarifolio") + rutina + QStringLiteral(" Aviso al operador!!! - 2 "));
        // No buttons given means style 18.
        EXPECT_EQ(box.style, botones.value_or(18));
        // Month first, one byte for "ó", CR LF.
        esperado += "03-15-2024 10:30:45 Rutina: " + rutina.mid(1).toLatin1()
            + " Mensaje Ha ocurrido el Siguiente Error (53) No se ha encontrado el archivo "
              "Respondi\xf3 : "
            + palabra + "\r\n";
    }
    EXPECT_EQ(log(), esperado);
}

// Error number zero shows nothing and returns zero; an unwritable log still shows the box.
TEST_F(ManejoErroresTest, error_zero_shows_nothing_and_an_unwritable_log_still_shows_the_box)
{
    // Error number 0 shows no box, writes no log and returns 0.
    EXPECT_EQ(ManejoErrores(RuntimeError(0, QString()), QStringLiteral("Cfg")), 0);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    EXPECT_FALSE(logExists());

    // A TEMP folder that does not exist makes the log unwritable, but the box is still shown and
    // the answer returned.
    testsupport::environment().setVariable(
        QStringLiteral("TEMP"), m_dir.filePath(QStringLiteral("no/existe")));
    testsupport::messages().answer(Msg::Ignore);
    EXPECT_EQ(ManejoErrores(m_error, QStringLiteral("Cfg")), Msg::Ignore);
    EXPECT_EQ(testsupport::messages().shown().size(), 1);
}

TEST_F(ManejoErroresTest, the_log_goes_to_TMP_then_to_the_system_folder)
{
    QTemporaryDir tmp;
    QTemporaryDir system;
    testsupport::FixedEnvironment& env = testsupport::environment();
    // An empty TEMP falls through to TMP; its trailing slash does not end up in the path. An empty
    // TMP falls through to the system folder.
    env.setVariable(QStringLiteral("TEMP"), QString());
    env.setVariable(QStringLiteral("TMP"), tmp.path() + u'/');
    env.setSystemTempFolder(system.path());

    EXPECT_EQ(archivoErroresPrograma(), tmp.filePath(QStringLiteral("KZQERR.LOG")));
    env.setVariable(QStringLiteral("TMP"), QString());
    EXPECT_EQ(archivoErroresPrograma(), system.filePath(QStringLiteral("KZQERR.LOG")));
}

TEST_F(ManejoErroresTest, reportAs_drives_the_steps_with_the_operators_answers)
{
    // Retry runs the throwing step a second time. Ignore then moves on to the next step, so
    // attempts is 2 and runAll reports completion.
    testsupport::messages().answer(Msg::Retry);
    testsupport::messages().answer(Msg::Ignore);
    int attempts = 0;
    bool lastStepRan = false;
    Steps steps = reportAs(QStringLiteral("MenuExes"));

    const bool completed = steps.runAll({
        [&] {
            ++attempts;
            throw RuntimeError(53, QStringLiteral("No se ha encontrado el archivo"));
        },
        [&] { lastStepRan = true; },
    });

    EXPECT_TRUE(completed);
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(lastStepRan);
    // The error has no source, so the title starts with the routine.
    EXPECT_EQ(testsupport::messages().shown()[1].title,
        QStringLiteral(" - MenuExes Aviso al operador!!! - 2 "));
}
