/*
 * Checks the action log, the script runner and the account lookup against a database opened
 * through the BaseInicio fixture. RegistraAccionCpte writes one row per call to V_MV_CPTEACCIONES,
 * with an action code chosen from its new-record, change and error flags. GActualizarDatoScript
 * wraps a list of statements in a transaction, commits or rolls back, writes a failure to AUX_ERR
 * and may show the operator a box. ExisteCuenta finds an account by its main or optional code and
 * can rewrite the code it was given. Each test starts from empty action, error and account tables
 * and a fixed logged user and additional parameter, which the written rows then carry.
 */
#include "services/RegistrosAccion.h"

#include <gtest/gtest.h>

#include "platform/AdoRecordset.h"
#include "platform/Environment.h"
#include "services/BaseInicio.h"
#include "services/FechaServidor.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"

namespace {

// What a script run leaves: its error flag and number, the script sent and the message.
struct Guion
{
    // Set by the runner: true when the script failed.
    bool hayError = false;
    // Starts at -1 so a test can tell whether the runner wrote a number; a blank-only script
    // leaves the passed-in value, as the 77 case shows.
    qint32 numero = -1;
    // The full text the runner sent, built from the statements of the list.
    QString script;
    // The operator's message text, filled even when no box is shown.
    QString descripcion;
};

// Gives the TEST_F cases below their suite name; conecta, exec, filas and valor come from
// BaseInicio.
class RegistrosAccion : public BaseInicio
{
protected:
    void SetUp() override
    {
        // Base set-up first, then the connection that the exec calls below use.
        BaseInicio::SetUp();
        conecta();
        // Both values reach the written rows: Usuario is the logged user and Proceso ends with the
        // additional parameter.
        m_inicio.gUsuarioLogeado = QStringLiteral("VENDEDOR");
        m_inicio.gParametroAdicional = QStringLiteral("C");
        // Emptying the three tables lets each test count rows exactly.
        exec(QStringLiteral("DELETE FROM V_MV_CPTEACCIONES"));
        exec(QStringLiteral("DELETE FROM AUX_ERR"));
        exec(QStringLiteral("DELETE FROM MA_CUENTAS"));
    }

    // Builds the INSERT for one account; the failing-script test reuses it with an existing code
    // to force a duplicate.
    static QString alta(const char* codigo, const char* descripcion)
    {
        return QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('%1', '%2')")
            .arg(QLatin1String(codigo), QLatin1String(descripcion));
    }

    // Runs the statements and packs the four outputs into a Guion; g's starting values go in
    // first, so a test can see which outputs the runner overwrites.
    static Guion corre(const QStringList& sentencias, bool toleraDuplicado = false, Guion g = {})
    {
        GActualizarDatoScript(sentencias, g.hayError, g.numero, toleraDuplicado, false, g.script,
            g.descripcion, true);
        return g;
    }
};

} // namespace

TEST_F(RegistrosAccion, a_failed_login_writes_its_action_row)
{
    QString complemento;

    // Empty document type and number with only the new-record flag set, as a failed login is
    // logged; the complement comes back as "0".
    RegistraAccionCpte(QString(), QString(), complemento, true, false, false,
        QStringLiteral("Intento de inicio de sesion fallido"), QString(), false);

    EXPECT_EQ(complemento, QStringLiteral("0"));
    const auto filas = this->filas(QStringLiteral(
        "SELECT TC, IdComprobante, IdComplemento, Tipo_accion, Usuario, PC, SYSTEMUSER, Proceso, "
        "ProcesoLote, Cuenta FROM V_MV_CPTEACCIONES"));
    ASSERT_EQ(filas.size(), 1);
    // Proceso is the executable name, a blank and the additional parameter, padded with blanks to
    // 255 characters.
    const QString proceso = (executableName() + QStringLiteral(" C")).leftJustified(255);
    EXPECT_EQ(filas.at(0),
        (QStringList { QString(), QString(), QStringLiteral("0"), QStringLiteral("A"),
            QStringLiteral("VENDEDOR"), QStringLiteral("PUESTO01"),
            QStringLiteral("Intento de inicio de sesion fallido"), proceso, QString(),
            QString() }));
    // The embedded engine's server clock is the workstation's, pinned in the tests; the server
    // date is in whole seconds.
    EXPECT_EQ(valor(QStringLiteral("SELECT FECHAHORA FROM V_MV_CPTEACCIONES")).toDateTime(),
        testsupport::pinnedNow());
    // 250 ms later the server date is still the pinned moment, because FechaServidor keeps whole
    // seconds.
    testsupport::clock().set(testsupport::pinnedNow().addMSecs(250));
    EXPECT_EQ(FechaServidor(), testsupport::pinnedNow());
}

TEST_F(RegistrosAccion, each_kind_of_change_has_its_code_and_apostrophes_stay_in_the_texts)
{
    // a new record | a change | an error | the action's code
    const std::tuple<bool, bool, bool, const char16_t*> filas[] = {
        { false, false, false, u"B" },
        { true, true, true, u"ER" },
        { false, true, false, u"M" },
    };
    // All three calls share document, complement and account, so only Tipo_accion tells the rows
    // apart: no flag gives B, all three give ER, a change alone gives M.
    for (const auto& [alta, modificacion, error, accion] : filas) {
        QString complemento = QStringLiteral("3");
        // An apostrophe in the texts is kept, not a broken statement.
        RegistraAccionCpte(QStringLiteral("FC"), QStringLiteral("000100000012A"), complemento, alta,
            modificacion, false, QStringLiteral("D'Angelo ") + QString(300, u'x'),
            QStringLiteral(" 1.1.01'  "), error);
    }

    // The 309-character description is cut to 255, and the account " 1.1.01'  " is trimmed to
    // "1.1.01'" with its apostrophe kept.
    const auto filas2
        = this->filas(QStringLiteral("SELECT Tipo_accion, TC, IdComplemento, SYSTEMUSER, Cuenta "
                                     "FROM V_MV_CPTEACCIONES ORDER BY ID"));
    ASSERT_EQ(filas2.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(filas2.at(i),
            (QStringList { QString::fromUtf16(std::get<3>(filas[i])), QStringLiteral("FC"),
                QStringLiteral("3"), (QStringLiteral("D'Angelo ") + QString(300, u'x')).left(255),
                QStringLiteral("1.1.01'") }));
}

TEST_F(RegistrosAccion, a_failing_script_rolls_back_logs_and_tells_the_operator)
{
    // Account 1 exists beforehand, so the fourth statement collides with it; the list also holds
    // an empty and a blank statement.
    exec(alta("1", "Caja"));
    const QStringList sentencias { QString(), alta("2", "Banco"), QStringLiteral("   "),
        alta("1", "Otra"), alta("3", "Tarjeta") };
    testsupport::messages().answer(Msg::Ok);

    const Guion g = corre(sentencias);

    EXPECT_TRUE(g.hayError);
    EXPECT_EQ(g.numero, 2627);
    // The header is followed by three carriage returns and then the three INSERTs, each ended by
    // \r; the statement after the failing one is still part of the script.
    EXPECT_EQ(g.script,
        QStringLiteral("BEGIN TRANSACTION \r\r\r") + sentencias.at(1) + u'\r' + sentencias.at(3)
            + u'\r' + sentencias.at(4) + u'\r');
    // The rollback also removes Banco, inserted before the failure, leaving only the first
    // account.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM MA_CUENTAS")).toLongLong(), 1);
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    const testsupport::ShownBox caja = testsupport::messages().shown().at(0);
    EXPECT_EQ(caja.title, QStringLiteral("Aviso al Operador!"));
    EXPECT_EQ(caja.style, Msg::Critical);
    // Only the first error: the server's note that the statement ended is not listed.
    EXPECT_TRUE(caja.text.startsWith(QStringLiteral("2627 : "))) << caja.text.toStdString();
    EXPECT_TRUE(caja.text.endsWith(QStringLiteral("\r\n")));
    EXPECT_EQ(caja.text.count(QStringLiteral("\r\n")), 1);
    // The description handed back is exactly the text the operator saw.
    EXPECT_EQ(g.descripcion, caja.text);
    const auto errores = filas(
        QStringLiteral("SELECT Proceso, Error, Sql, PC, Usuario, Descripcion, fecha FROM AUX_ERR"));
    ASSERT_EQ(errores.size(), 1);
    // The error row holds the process name, the number as text, the whole script, the workstation
    // and the logged user.
    EXPECT_EQ(errores.at(0).mid(0, 5),
        (QStringList { executableName(), QStringLiteral("2627"), g.script,
            QStringLiteral("PUESTO01"), QStringLiteral("VENDEDOR") }));
    // The stored description is the box text padded to 250 characters.
    EXPECT_EQ(errores.at(0).at(5), caja.text.leftJustified(250));
    // Written as the suite's text "15/03/24 10:30", day first; the demo database keeps that moment.
    EXPECT_EQ(errores.at(0).at(6), QStringLiteral("2024-03-15 10:30:00"));

    // The embedded database gives no error number: its Spanish sentence is the whole message.
    testsupport::messages().clear();
    // A read-only database makes the next insert fail with the embedded engine's own message
    // instead of a numbered one.
    exec(QStringLiteral("PRAGMA query_only = 1"));
    testsupport::messages().answer(Msg::Ok);

    EXPECT_TRUE(corre({ alta("2", "Banco") }).hayError);

    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_EQ(testsupport::messages().shown().at(0).text,
        QStringLiteral("No se puede escribir en la base de datos: es de solo lectura para este "
                       "usuario (el archivo o su carpeta).\r\n"));
    // Restores writes so the connection accepts changes again.
    exec(QStringLiteral("PRAGMA query_only = 0"));
}

// A good script commits, logs nothing, and a blank list sends nothing.
TEST_F(RegistrosAccion, a_good_script_commits_and_a_tolerated_duplicate_rolls_back_quietly)
{
    // A blank-only list with hayError true and numero 77 passed in: hayError is reset to false,
    // while numero keeps 77 and the script stays empty.
    const Guion vacio = corre({ QString(), QStringLiteral("  ") }, false, { true, 77, {}, {} });

    EXPECT_FALSE(vacio.hayError);
    EXPECT_EQ(vacio.numero, 77);
    EXPECT_TRUE(vacio.script.isEmpty());

    // Passing vacio in shows that a good insert overwrites numero with 0.
    const Guion g = corre({ alta("5", "Caja") }, false, vacio);

    EXPECT_FALSE(g.hayError);
    EXPECT_EQ(g.numero, 0);
    EXPECT_EQ(
        valor(QStringLiteral("SELECT Descripcion FROM MA_CUENTAS WHERE Codigo = '5'")).toString(),
        QStringLiteral("Caja"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).toLongLong(), 0);

    // A tolerated duplicate is rolled back without a message.
    const Guion duplicado = corre({ alta("5", "Otra") }, true);
    // With toleraDuplicado set, duplicate code 5 still reports the error and its number and writes
    // one AUX_ERR row, but shows no box and the description lacks the "number : " prefix.
    EXPECT_TRUE(duplicado.hayError);
    EXPECT_EQ(duplicado.numero, 2627);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    EXPECT_FALSE(duplicado.descripcion.contains(QStringLiteral("2627 : ")));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM AUX_ERR")).toLongLong(), 1);
}

TEST_F(RegistrosAccion, accounts_are_found_by_either_code)
{
    // One account reachable by both its main code 1.1.01 and its optional code 100.
    exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion) "
                        "VALUES ('1.1.01', '100', 'Caja')"));
    // code | optional code first | found | code after | optional code after
    const std::tuple<const char16_t*, bool, bool, const char16_t*, bool> filas[] = {
        { u"100", false, true, u"1.1.01", true }, // found by the optional code after the main one
        { u"1.1.01", true, true, u"1.1.01", true }, // found by the main code: nothing changes
        { u"100", true, true, u"1.1.01", true },
        { u"1.1.01", false, true, u"1.1.01", false },
        { u"9'9", false, false, u"9'9", false },
    };
    // Each call starts from its own code and flag, since ExisteCuenta may rewrite both.
    for (const auto& [dado, opcionalPrimero, esperada, codigoDespues, opcionalDespues] : filas) {
        QString codigo = QString::fromUtf16(dado);
        bool opcional = opcionalPrimero;
        AdoRecordset registro;

        // Found by the optional code, codigo becomes the main code and opcional turns true; found
        // by the main code, the flag is left as passed; not found, neither changes.
        const bool encontrada = ExisteCuenta(codigo, &registro, true, opcional);

        EXPECT_EQ(encontrada, esperada) << QString::fromUtf16(dado).toStdString();
        EXPECT_EQ(codigo, QString::fromUtf16(codigoDespues));
        EXPECT_EQ(opcional, opcionalDespues);
        // When nothing is found, the recordset is still left open, just empty.
        if (encontrada)
            EXPECT_EQ(registro.Fields(QStringLiteral("Descripcion")).Value().toString(),
                QStringLiteral("Caja"));
        else
            EXPECT_TRUE(registro.State() == adStateOpen && registro.Eof());
    }
}
