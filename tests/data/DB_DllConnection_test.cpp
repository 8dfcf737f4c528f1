/*
 * Drives DB_Dll's opening, reconnecting, statement and read paths against a FakeAdoConnection that
 * logs every Open, Execute, Query and transaction call and fails or warns on the calls it is told
 * to. The fixture installs the fake provider and one DataObjects as services, points the members
 * at server SRV and base GESTION, and takes the connection made by the first gCnn() call. Each
 * test scripts failures with failNext or warnNext before its call, then reads the log, the
 * connection's Errors and the boxes shown. Answers to boxes, prompts and file dialogs are queued
 * beforehand in the fake dialogs.
 */
#include "data/DB_Dll.h"

#include <functional>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "data/ConnectionDialog.h"
#include "data/DataObjects.h"
#include "platform/MessageDialog.h"
#include "platform/RuntimeError.h"
#include "support/FakeAdoProvider.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

namespace {

using testsupport::FakeAdoConnection;
using Command = FakeAdoConnection::Command;

// The number most scripted errors below carry; the login dialog's failure call and the Jet box are
// expected to show it.
constexpr int E_FAIL_ = AdoErrorNumber::Fail;

// The text DB_Dll builds from the four members SetUp sets, blank before the = of Database
// included; the first test compares against it exactly.
const QString SqlServerText
    = QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV;Database =GESTION;UId=GESTION;Pwd=GESTION;");

class DB_DllConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Anything DB_Dll looks for beside the program is looked for in an empty temporary folder.
        testsupport::environment().setExecutableFolder(m_programDir.path());
        db().gServidor = QStringLiteral("SRV");
        db().gDBName = QStringLiteral("GESTION");
        db().gUsuario = QStringLiteral("GESTION");
        db().gUserPassWord = QStringLiteral("GESTION");
    }

    DB_Dll& db() { return m_objects.gDB; }
    // The connection of db(), made on first use (other instances make their own).
    FakeAdoConnection& cnn()
    {
        // gCnn() creates the connection through the installed provider. The newest connection the
        // provider made is taken, since other DB_Dll instances in a test add their own.
        if (!m_cnn) {
            db().gCnn();
            m_cnn = m_provider.connections().last();
            // These tests are about the link, not the rows: any read answers none.
            m_cnn->unscriptedQueriesAnswerEmpty = true;
        }
        return *m_cnn;
    }
    // Opens on the members' text with a client cursor, then empties the log so a test sees only
    // what its own call did.
    void open()
    {
        db().OpenServerADODB(false, adUseClient, QString(), false, false);
        ASSERT_TRUE(db().gOpenFlag);
        db().gEsAdmin = false; // an operator, so the restricted views apply
        cnn().clearLog();
    }
    // A lost link on a statement or read is what makes DB_Dll reconnect; the generic failure is
    // scripted on Open, where it fails the attempt.
    static AdoError lostLink() { return FakeAdoConnection::lostLink(); }
    static AdoError unreachable() { return FakeAdoConnection::genericFailure(); }
    static const QList<testsupport::ShownBox>& boxes() { return testsupport::messages().shown(); }
    // Counts log lines by prefix, so every Open or Execute counts whatever its text.
    int opensLogged() { return cnn().count(QStringLiteral("Open ")); }
    int execsLogged() { return cnn().count(QStringLiteral("Execute ")); }

    QTemporaryDir m_programDir;
    FakeAdoConnection* m_cnn = nullptr;
    // Declared in this order so that, at teardown, each service is uninstalled before its object
    // goes, and the data objects are destroyed before the provider their connection came from.
    testsupport::FakeAdoProvider m_provider;
    ScopedService<AdoProvider> m_providerService { m_provider };
    DataObjects m_objects;
    ScopedService<DataObjects> m_objectsService { m_objects };
};

// A ConnectionDialog that records each call in order. An accepted login switches every member to
// VENTAS on SRV2, so a later Open shows which text came from the dialog.
class ScriptedLogin final : public ConnectionDialog
{
public:
    bool accept = true;
    int retries = 0;
    QStringList calls;

    bool loginExchange(DB_Dll& db) override
    {
        calls << QStringLiteral("login");
        if (!accept)
            return false;
        db.gDBName = db.gUsuario = db.gUserPassWord = QStringLiteral("VENTAS");
        db.gServidor = QStringLiteral("SRV2");
        return true;
    }
    bool retryAfterFailure(DB_Dll& db, const RuntimeError& error) override
    {
        calls << QStringLiteral("failure %1").arg(error.number());
        // retries is tested before it drops: with 1, the first failure logs in again and the next
        // one gives up.
        if (retries-- <= 0)
            return false;
        return loginExchange(db);
    }
    void administratorDecision(DB_Dll& db, bool muestraError) override
    {
        calls << QStringLiteral("admin %1").arg(muestraError);
        // Grants administrator rights whatever muestraError says; the call is logged with the
        // flag.
        db.gEsAdmin = true;
    }
};

} // namespace

TEST_F(DB_DllConnectionTest, opens_on_the_members_text_reopens_and_fails_quietly)
{
    db().OpenServerADODB(false, adUseClient, QString(), false, false);

    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_TRUE(db().gEsAdmin); // the check was waived
    EXPECT_EQ(db().gProveedor, QStringLiteral("SQLOLEDB"));
    EXPECT_EQ(db().gConnString, SqlServerText);
    EXPECT_EQ(cnn().log(), QStringList { QStringLiteral("Open ") + SqlServerText });
    EXPECT_EQ(cnn().CursorLocation(), adUseClient);

    cnn().clearLog();
    // A second open on a given text closes the open connection first and uses that text instead of
    // the members'.
    db().OpenServerADODB(
        false, adUseServer, QStringLiteral("PROVIDER=SQLOLEDB;Server=X;"), false, false);
    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_EQ(cnn().log(),
        (QStringList {
            QStringLiteral("Close"), QStringLiteral("Open PROVIDER=SQLOLEDB;Server=X;") }));

    cnn().failNext(Command::Open, { unreachable() });
    // With the fourth argument true, a failed open leaves gOpenFlag false and shows no box.
    db().OpenServerADODB(false, adUseClient, QString(), true, false);
    EXPECT_FALSE(db().gOpenFlag);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DB_DllConnectionTest, the_login_dialog_replaces_a_given_text_and_cancel_opens_nothing)
{
    ScriptedLogin login;
    ScopedService<ConnectionDialog> installed(login);

    // The text given here is dropped: the open uses what loginExchange put in the members, and the
    // administrator decision follows with its flag set.
    db().OpenServerADODB(true, adUseClient, QStringLiteral("PROVIDER=SQLOLEDB;Server=X;"));

    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_EQ(db().gConnString,
        QStringLiteral("PROVIDER=SQLOLEDB;Server=SRV2;Database =VENTAS;UId=VENTAS;"
                       "Pwd=VENTAS;"));
    EXPECT_EQ(login.calls, (QStringList { QStringLiteral("login"), QStringLiteral("admin 1") }));

    const qsizetype before = m_provider.connections().size();
    // A second DB_Dll whose dialog refuses: the open ends before any connection is asked of the
    // provider.
    DB_Dll other;
    login.accept = false;
    other.OpenServerADODB(true);
    EXPECT_FALSE(other.gOpenFlag);
    EXPECT_EQ(m_provider.connections().size(), before); // no connection was even made
}

TEST_F(DB_DllConnectionTest, the_operator_may_try_again_after_a_failed_open)
{
    ScriptedLogin login;
    login.retries = 1;
    ScopedService<ConnectionDialog> installed(login);
    // cnn() is called before the open so that the failure is scripted on the connection the open
    // will use.
    cnn().failNext(Command::Open, { unreachable() });

    // Trace: the first Open fails with E_FAIL_, and retryAfterFailure gets that number and logs in
    // again with retries at 1. The second Open, on SRV2, succeeds, and the administrator decision
    // follows, for two opens in all.
    db().OpenServerADODB();

    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_EQ(db().gServidor, QStringLiteral("SRV2"));
    EXPECT_EQ(login.calls,
        (QStringList { QStringLiteral("failure %1").arg(E_FAIL_), QStringLiteral("login"),
            QStringLiteral("admin 1") }));
    EXPECT_EQ(opensLogged(), 2);
    EXPECT_EQ(cnn().log().last(),
        QStringLiteral("Open PROVIDER=SQLOLEDB;Server=SRV2;Database =VENTAS;"
                       "UId=VENTAS;Pwd=VENTAS;"));
}

TEST_F(DB_DllConnectionTest, reconnects_with_its_own_login_and_failures_end_silently_or_ask)
{
    open();
    // The connection is closed behind DB_Dll's back, and the login members change after the text
    // was built, to show which of them the reconnect uses.
    cnn().Close();
    cnn().clearLog();
    db().gUsuario = QStringLiteral("KZQ_ESTADISTICAS");
    db().gUserPassWord = QStringLiteral("clave");

    // ReintentaConectar reopens the same text but passes gUsuario and gUserPassWord as the Open's
    // user and password, and sets a command timeout of 90.
    db().ReintentaConectar();

    EXPECT_TRUE(db().gOpenFlag);
    EXPECT_EQ(cnn().CommandTimeout(), 90);
    EXPECT_EQ(cnn().log(), QStringList { QStringLiteral("Open ") + SqlServerText });
    EXPECT_EQ(cnn().lastUserId(), QStringLiteral("KZQ_ESTADISTICAS"));
    EXPECT_EQ(cnn().lastPassword(), QStringLiteral("clave"));

    cnn().failNext(Command::Open, { unreachable() });
    db().ReintentaConectar();
    EXPECT_FALSE(db().gOpenFlag);
    EXPECT_TRUE(boxes().isEmpty());

    // A plain failure ends the reconnect quietly with gOpenFlag false; error 3706 instead raises a
    // box, and Retry there opens again.
    cnn().failNextWith(Command::Open, 3706, QStringLiteral("Proveedor no encontrado."));
    testsupport::messages().answer(Msg::Retry);
    db().ReintentaConectar();
    EXPECT_TRUE(db().gOpenFlag);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(
        boxes()[0].title, QStringLiteral("Connection - AbrirRecordset Aviso al operador!!! - 5 "));
}

TEST_F(DB_DllConnectionTest, statements_lose_the_marker_and_the_caller_sees_what_ran)
{
    open();
    struct Row
    {
        const char* in;
        const char* ran;
    };
    // The @admin_ marker is removed whatever the case of its letters, and the statement runs on
    // the real table. A script that both drops and creates reads the SS_ tables (open() cleared
    // gEsAdmin) unless it holds the marker or a DELETE; creating alone changes nothing.
    const Row rows[] = {
        { "UPDATE @admin_MA_CUENTAS SET A = 1", "UPDATE MA_CUENTAS SET A = 1" },
        // Plain data statements reach the real tables.
        { "UPDATE MA_CUENTAS SET A = 1", "UPDATE MA_CUENTAS SET A = 1" },
        // A script that drops and creates objects reads the restricted views...
        { "DROP VIEW V1 CREATE VIEW V1 AS SELECT * FROM MA_CUENTAS WHERE 1=1",
            "DROP VIEW V1 CREATE VIEW V1 AS SELECT * FROM SS_MA_CUENTAS WHERE 1=1" },
        // ...unless it holds the marker, or deletes.
        { "DROP VIEW V1 CREATE VIEW V1 AS SELECT * FROM @Admin_MA_CUENTAS WHERE 1=1",
            "DROP VIEW V1 CREATE VIEW V1 AS SELECT * FROM MA_CUENTAS WHERE 1=1" },
        { "DROP VIEW V1 CREATE VIEW V1 AS SELECT * FROM MA_CUENTAS WHERE 1=1 DELETE X",
            "DROP VIEW V1 CREATE VIEW V1 AS SELECT * FROM MA_CUENTAS WHERE 1=1 DELETE X" },
        { "CREATE TABLE T (A INT) INSERT INTO MA_CUENTAS VALUES (1)",
            "CREATE TABLE T (A INT) INSERT INTO MA_CUENTAS VALUES (1)" },
    };
    for (const Row& row : rows) {
        QString sql = QString::fromUtf8(row.in);
        cnn().clearLog();

        db().EjecutaConsultaSQL(sql);

        // The caller's text is rewritten in place, so it shows exactly what was sent.
        EXPECT_EQ(sql, QString::fromUtf8(row.ran));
        EXPECT_EQ(
            cnn().log(), QStringList { QStringLiteral("Execute ") + QString::fromUtf8(row.ran) });
    }
}

TEST_F(DB_DllConnectionTest, a_lost_link_on_a_healthy_server_runs_the_statement_three_times)
{
    open();
    // Three lost links in a row: each one reconnects at once and runs the statement again, three
    // runs in all. The third failure is left in Errors with no question asked.
    cnn().failNext(Command::Execute, { lostLink() }, 3);

    db().EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (1)"));

    EXPECT_EQ(execsLogged(), 3);
    EXPECT_EQ(opensLogged(), 3);
    EXPECT_TRUE(boxes().isEmpty());
    // The caller still finds the failure.
    ASSERT_EQ(cnn().Errors().Count(), 1);
    EXPECT_EQ(cnn().Errors().Item(0).NativeError(), 11);
}

TEST_F(DB_DllConnectionTest, a_lost_link_that_stays_lost_asks_until_yes_connects_or_no_ends)
{
    open();
    cnn().failNext(Command::Execute, { lostLink() });
    // Trace: the lost link reconnects; four Opens fail before the first question. Yes tries again,
    // the fifth fails and asks again, Yes again, and the sixth opens, so the statement runs a
    // second time: 6 opens, 2 runs, 2 boxes.
    cnn().failNext(Command::Open, { unreachable() }, 5);
    testsupport::messages().answer(Msg::Yes);
    testsupport::messages().answer(Msg::Yes);

    db().EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (1)"));

    EXPECT_EQ(boxes().size(), 2); // asked again after every failed attempt
    EXPECT_EQ(opensLogged(), 6);
    EXPECT_EQ(execsLogged(), 2);
    EXPECT_EQ(cnn().Errors().Count(), 0);

    testsupport::messages().clear();
    open();
    cnn().failNext(Command::Execute, { lostLink() });
    cnn().failNext(Command::Open, { unreachable() }, 4);
    // No ends the program through the fake program end, which throws ProgramEnded so the test can
    // read the exit code.
    testsupport::messages().answer(Msg::No);
    // The program ends with a failure: a caller must not take the run for one that did its work.
    try {
        db().EjecutaConsultaSQL(QStringLiteral("INSERT INTO T VALUES (1)"));
        ADD_FAILURE() << "the program went on";
    } catch (const testsupport::ProgramEnded& fin) {
        EXPECT_EQ(fin.exitCode, 1);
    }

    EXPECT_EQ(testsupport::programEnd().calls(), 1);
    // The first reconnect and three more before the question.
    EXPECT_EQ(opensLogged(), 4);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title, QStringLiteral("AVISO AL OPERADOR"));
    EXPECT_EQ(boxes()[0].style, Msg::YesNo + Msg::Critical);
    EXPECT_EQ(boxes()[0].text,
        QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos GESTION\r\n"
                       " Servidor SRV\r\n\r\nElija SI para reintentar conectarse\r\n"
                       "Elija NO para cerrar la aplicacion\r\n\r\n\r\n"));
}

TEST_F(DB_DllConnectionTest, errors_stay_for_the_caller_except_the_truncation_warning)
{
    open();
    const AdoError truncation(
        E_FAIL_, QStringLiteral("Se truncarían los datos."), QStringLiteral("22001"), 8152);
    const AdoError terminated(
        E_FAIL_, QStringLiteral("Se terminó la instrucción."), QStringLiteral("01000"), 3621);
    struct Row
    {
        const char* sql;
        std::optional<AdoError> fault;
        QList<AdoError> warnings;
        int errorsLeft;
        int runs;
    };
    // A duplicate key stays in Errors and a truncation fault is cleared. Warnings on a run that
    // worked are cleared when there are one or two and kept when there are three. Inside BEGIN
    // TRANSACTION nothing is cleared and a lost link is neither rerun nor reconnected.
    const Row rows[] = {
        { "INSERT INTO T VALUES ('x')", FakeAdoConnection::duplicateKey(), {}, 1, 1 },
        { "INSERT INTO T VALUES ('x')", FakeAdoConnection::truncated(), {}, 0, 1 },
        // Warnings on a statement that ran: one or two cleared, three kept.
        { "UPDATE T SET A = 'x'", std::nullopt, { truncation, terminated }, 0, 1 },
        { "UPDATE T SET A = 'x'", std::nullopt, { truncation, terminated, terminated }, 3, 1 },
        // An explicit transaction is never repeated nor cleaned up.
        { "BEGIN TRANSACTION UPDATE T SET A = 1", lostLink(), {}, 1, 1 },
        { "BEGIN TRANSACTION UPDATE T SET A = 'x'", std::nullopt, { truncation }, 1, 1 },
    };
    for (const Row& row : rows) {
        cnn().clearLog();
        if (row.fault)
            cnn().failNext(Command::Execute, { *row.fault });
        cnn().warnNext(Command::Execute, row.warnings);

        db().EjecutaConsultaSQL(QString::fromUtf8(row.sql));

        EXPECT_EQ(cnn().Errors().Count(), row.errorsLeft) << row.sql;
        EXPECT_EQ(execsLogged(), row.runs) << row.sql;
        // No row reopens the connection, the lost link inside a transaction included.
        EXPECT_EQ(opensLogged(), 0) << row.sql;
    }
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DB_DllConnectionTest, hands_back_the_rows_and_the_count_and_lets_pending_events_run)
{
    open();
    AdoRecordset rows;
    qint64 affected = -5;
    // The answer scripted for SELECT 1 supplies both the rows and the count of 4 handed back
    // through the pointers.
    cnn().script(QStringLiteral("SELECT 1"),
        { { { QStringLiteral("A"), adInteger, 4 } }, { { Value(qint32(1)) } }, 4 });

    db().EjecutaConsultaSQL(QStringLiteral("UPDATE T SET A = 1 SELECT 1"), &affected, &rows);

    // affected starts at -5, so a count left untouched would show here.
    EXPECT_EQ(affected, 4);
    ASSERT_EQ(rows.State(), adStateOpen);
    EXPECT_EQ(rows.Fields(0).Value(), Value(qint32(1)));
    bool ran = false;
    // A zero timer fires only when events are processed, so ran turns true only if AbrirRecordset
    // lets them run before it returns.
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ran = true; });
    db().AbrirRecordset(QStringLiteral("SELECT 1"), rows);
    EXPECT_TRUE(ran);
}

TEST_F(DB_DllConnectionTest, a_read_after_a_lost_link_reconnects_and_lets_the_operator_retry)
{
    open();
    // Trace: the Query fails with a lost link, and DB_Dll reopens once, then asks with the
    // provider's name in the title. Retry runs the Query a second time and the recordset opens.
    cnn().failNext(Command::Query, { lostLink() });
    testsupport::messages().answer(Msg::Retry);
    AdoRecordset rs;
    QString sql = QStringLiteral("SELECT * FROM MA_CUENTAS WHERE 1=1");

    db().AbrirRecordset(sql, rs);

    // Even a read is moved to the SS_ table for an operator, and the caller's text shows the
    // change.
    EXPECT_EQ(sql, QStringLiteral("SELECT * FROM SS_MA_CUENTAS WHERE 1=1"));
    EXPECT_EQ(opensLogged(), 1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].title,
        QStringLiteral("Proveedor de prueba - AbrirRecordset Aviso al operador!!! - 5 "));
    EXPECT_EQ(rs.State(), adStateOpen);
    EXPECT_EQ(cnn().count(QStringLiteral("Query ")), 2);
}

TEST_F(DB_DllConnectionTest, a_read_lets_pending_events_run_before_returning)
{
    open();
    bool ran = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] { ran = true; });
    AdoRecordset rs;

    db().AbrirRecordset(QStringLiteral("SELECT 1"), rs);

    EXPECT_TRUE(ran);
}

TEST_F(DB_DllConnectionTest, on_oracle_reads_run_the_oracle_form_and_batches_run_step_by_step)
{
    // With server #ORA the Oracle forms apply to the reads and batches below.
    db().gServidor = QStringLiteral("#ORA");
    db().gDBName = QStringLiteral("XE");
    open();
    AdoRecordset rs;
    QString sql = QStringLiteral("SELECT TOP 1 ISNULL(A,0) FROM T WHERE 1=1");

    db().AbrirRecordset(sql, rs);
    // With the last argument false, the text reaches the connection untranslated.
    db().AbrirRecordset(QStringLiteral("SELECT ISNULL(A,0) FROM T WHERE 1=1"), rs, nullptr,
        adOpenForwardOnly, adLockReadOnly, -1, false);

    // On this path the caller's text is not rewritten, though the Query ran the translated form:
    // TOP 1 became ROWNUM <= 1 and ISNULL became NVL.
    EXPECT_EQ(sql, QStringLiteral("SELECT TOP 1 ISNULL(A,0) FROM T WHERE 1=1"));
    EXPECT_EQ(cnn().log(),
        (QStringList { QStringLiteral("Query SELECT  NVL(A,0) FROM T WHERE 1=1  AND ROWNUM <= 1  "),
            QStringLiteral("Query SELECT ISNULL(A,0) FROM T WHERE 1=1") }));

    cnn().clearLog();
    cnn().script(QStringLiteral("INSERT INTO T"), { {}, {}, 2 });
    // Trace: the batch is cut at GO. SET NOCOUNT ON is not sent, BEGIN and COMMIT TRANSACTION
    // become BeginTrans and CommitTrans, and each INSERT is executed alone with NVL for ISNULL.
    // The two counts of 2 add up to 4, and the batch variable is left empty.
    QString batch = QStringLiteral("SET NOCOUNT ON\r\nBEGIN TRANSACTION\r\nGO\r\n"
                                   "INSERT INTO T VALUES (1)\r\nGO\r\n"
                                   "INSERT INTO T VALUES (ISNULL(NULL,2))\r\nGO\r\n"
                                   "COMMIT TRANSACTION\r\n");
    qint64 affected = 0;

    db().EjecutaConsultaSQL(batch, &affected);

    EXPECT_EQ(cnn().log(),
        (QStringList { QStringLiteral("BeginTrans"),
            QStringLiteral("Execute INSERT INTO T VALUES (1)"),
            QStringLiteral("Execute INSERT INTO T VALUES (NVL(NULL,2))"),
            QStringLiteral("CommitTrans") }));
    EXPECT_EQ(affected, 4);
    EXPECT_EQ(batch, QString());

    // A lone "no result" status left by the last statement is no error; two entries stay.
    const AdoError noResult(0x40EC9, QStringLiteral("sin resultado"));
    cnn().warnNext(Command::Execute, { noResult });
    db().EjecutaConsultaSQL(QStringLiteral("DELETE FROM T"));
    EXPECT_EQ(cnn().Errors().Count(), 0);
    cnn().warnNext(Command::Execute, { noResult, noResult });
    db().EjecutaConsultaSQL(QStringLiteral("DELETE FROM T"));
    EXPECT_EQ(cnn().Errors().Count(), 2);
}

TEST_F(DB_DllConnectionTest, closing_a_recordset_in_the_middle_of_an_edit_drops_the_edit)
{
    open();
    // A one-row answer that names table T, so the recordset opened with an optimistic lock can
    // take AddNew.
    cnn().script(QStringLiteral("FROM T"),
        { { { QStringLiteral("A"), adInteger, 4 } }, { { Value(qint32(1)) } }, 0,
            QStringLiteral("T") });
    AdoRecordset rs;
    db().AbrirRecordset(
        QStringLiteral("SELECT A FROM T"), rs, nullptr, adOpenStatic, adLockOptimistic);
    ASSERT_TRUE(rs.AddNew());

    // CierraRecordset drops the pending new row and closes without a box.
    db().CierraRecordset(rs);
    db().CierraRecordset(rs); // already closed: nothing happens

    EXPECT_EQ(rs.State(), adStateClosed);
    EXPECT_TRUE(boxes().isEmpty());
}

// The local path: Jet OLEDB 4.0 provider, an .MDB file as the base, user Admin with no password.
class OpenLocalADODBTest : public DB_DllConnectionTest
{
protected:
    void SetUp() override
    {
        DB_DllConnectionTest::SetUp();
        db().gProveedor = DB_Dll::pJETOLEDB40();
        db().gDBName = QStringLiteral("/datos/GESTION.MDB");
        db().gUsuario = QStringLiteral("Admin");
        db().gUserPassWord = QString();
    }

    // A Jet failure told by its SQL state alone, which is what OpenLocalADODB reacts to below.
    static AdoError jet(const char* state)
    {
        return AdoError(E_FAIL_, QStringLiteral("Jet"), QString::fromLatin1(state));
    }
    // The text OpenLocalADODB builds for a file with these members.
    QString textFor(const QString& file) const
    {
        return QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =") + file
            + QStringLiteral(";User Id=Admin;Password=;");
    }
};

TEST_F(OpenLocalADODBTest, a_file_not_found_is_looked_for_and_a_cancelled_choice_opens_nothing)
{
    // Trace: the Open fails with state 3024, one file dialog is shown with that title and filter,
    // and the path chosen becomes gDBName and the new text.
    cnn().failNext(Command::Open, { jet("3024") });
    testsupport::fileDialogs().answer(QStringLiteral("/otra/GESTION.db"));

    db().OpenLocalADODB();

    EXPECT_EQ(db().gDBName, QStringLiteral("/otra/GESTION.db"));
    EXPECT_EQ(db().gConnString, textFor(QStringLiteral("/otra/GESTION.db")));
    ASSERT_EQ(testsupport::fileDialogs().requests().size(), 1);
    EXPECT_EQ(
        testsupport::fileDialogs().requests()[0].title, QStringLiteral("Buscar Base de Datos"));
    EXPECT_EQ(testsupport::fileDialogs().requests()[0].filter,
        QStringLiteral("Base de Datos de Microsoft Access |*.MDB"));

    DB_Dll other;
    testsupport::fileDialogs().answer(std::nullopt);
    // Another instance whose file dialog is cancelled ends with no connection text.
    other.OpenLocalADODB();
    EXPECT_EQ(other.gConnString, QString());
}

TEST_F(OpenLocalADODBTest, a_refused_password_is_asked_for_three_times_at_most)
{
    // Trace: the first Open, without a database password, fails; then one prompt per try with uno,
    // dos and tres, each refused. After the third, the error is shown in a critical box as its
    // number and description, and gConnString is emptied: four opens, three prompts.
    cnn().failNext(Command::Open, { jet("3031") }, 4);
    for (const char* password : { "uno", "dos", "tres" })
        testsupport::inputs().answer(QString::fromLatin1(password));
    testsupport::messages().answer(Msg::Ok);

    db().OpenLocalADODB();

    EXPECT_EQ(testsupport::inputs().shown().size(), 3);
    EXPECT_EQ(testsupport::inputs().shown()[0].title, QStringLiteral("Password Access"));
    EXPECT_EQ(cnn().log().last(),
        QStringLiteral("Open ") + textFor(db().gDBName)
            + QStringLiteral(" Jet OLEDB:Database Password=tres;"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QStringLiteral("%1  Jet").arg(E_FAIL_));
    EXPECT_EQ(boxes()[0].style, Msg::Critical);
    EXPECT_EQ(db().gConnString, QString());
}

TEST_F(OpenLocalADODBTest, the_stored_password_is_tried_first_and_cancel_leaves)
{
    // With gIgnoraPassWord, the stored password is also tried as the database password before
    // anyone is asked. Both opens fail, and an empty answer to the one prompt leaves without a
    // box.
    db().gIgnoraPassWord = true;
    db().gUserPassWord = QStringLiteral("guardada");
    cnn().failNext(Command::Open, { jet("3031") }, 2);
    testsupport::inputs().answer(QString());

    db().OpenLocalADODB();

    EXPECT_EQ(opensLogged(), 2);
    EXPECT_TRUE(cnn().log().last().endsWith(
        QStringLiteral("Password=guardada;Jet OLEDB:Database Password=guardada;")));
    EXPECT_EQ(testsupport::inputs().shown().size(), 1);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(DB_DllConnectionTest, the_reduced_runner_never_reconnects_and_looks_at_its_twin)
{
    open();
    // It inspects gDBRSQL's connection, which is never opened: nothing there to clear.
    for (const AdoError& fault : { lostLink(), FakeAdoConnection::truncated() }) {
        cnn().clearLog();
        cnn().failNext(Command::Execute, { fault });
        QString sql = QStringLiteral("UPDATE @Admin_T SET A = 1");

        // EjecutaConsultaRSQL strips the marker but neither reconnects nor reruns, and leaves even
        // a truncation failure in Errors.
        db().EjecutaConsultaRSQL(sql);

        EXPECT_EQ(sql, QStringLiteral("UPDATE T SET A = 1"));
        EXPECT_EQ(execsLogged(), 1);
        EXPECT_EQ(opensLogged(), 0);
        EXPECT_EQ(cnn().Errors().Count(), 1);
    }
    EXPECT_TRUE(boxes().isEmpty());
}

// The existence and lookup queries' answer flows on a connection told where to fail; their
// results on real tables are checked on the demo database (DB_Dll_Demo_test.cpp).
class DB_DllConsultasTest : public DB_DllConnectionTest
{
protected:
    void SetUp() override
    {
        DB_DllConnectionTest::SetUp();
        // Opened as an operator, with one row scripted for every read that names MA_X.
        open();
        // Every read of MA_X finds one row.
        cnn().script(QStringLiteral("MA_X"),
            { { { QStringLiteral("A"), adInteger, 4 } }, { { Value(qint32(1)) } } });
    }
    bool existe() { return db().ExisteEnTabla(QStringLiteral("MA_X"), QStringLiteral("ABC")); }
    int queries() { return cnn().count(QStringLiteral("Query ")); }
};

TEST_F(DB_DllConsultasTest, a_failure_asks_abort_retry_ignore)
{
    const AdoError fallo(
        E_FAIL_, QStringLiteral("El objeto MA_X no existe."), QStringLiteral("42S02"), 208);
    struct Row
    {
        int answer;
        bool found;
        int cursors;
        int boxes;
    };
    const Row rows[] = {
        { Msg::Retry, true, 2, 1 }, // the open runs again and finds the row
        { Msg::Abort, false, 1, 1 },
        // Ignore goes on with a recordset that never opened: its reading fails and asks again.
        { Msg::Ignore, false, 1, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer);
        testsupport::messages().clear();
        cnn().clearLog();
        cnn().failNext(Command::Query, { fallo });
        testsupport::messages().answer(row.answer);
        // Ignore leads to a second box, answered Abort so the call ends.
        if (row.boxes > 1)
            testsupport::messages().answer(Msg::Abort);

        EXPECT_EQ(existe(), row.found);
        EXPECT_EQ(queries(), row.cursors);
        ASSERT_EQ(boxes().size(), row.boxes);
        EXPECT_EQ(boxes()[0].title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(boxes()[0].style, Msg::AbortRetryIgnore + Msg::Critical);
        EXPECT_TRUE(boxes()[0].text.contains(QStringLiteral("El objeto MA_X no existe.")))
            << boxes()[0].text.toStdString();
    }
}

TEST_F(DB_DllConsultasTest, a_lost_link_is_reconnected_and_the_read_runs_again)
{
    cnn().failNext(Command::Query, { lostLink() });

    // Trace: lost link, one silent reopen, then the query runs again and finds the scripted row.
    EXPECT_TRUE(db().ExisteEnTablaST(QStringLiteral("MA_X"), QStringLiteral("ABC")));

    EXPECT_EQ(opensLogged(), 1);
    EXPECT_EQ(queries(), 2);
    EXPECT_TRUE(boxes().isEmpty());
}

// A read and an existence query alike: one more attempt, then the operator is asked.
TEST_F(DB_DllConsultasTest, a_read_whose_reconnect_fails_asks_after_one_more_attempt)
{
    const std::function<void()> reads[] = {
        [this] {
            AdoRecordset rs;
            db().AbrirRecordset(QStringLiteral("SELECT 1"), rs);
        },
        [this] { existe(); },
    };
    for (const auto& read : reads) {
        testsupport::messages().clear();
        // Each round reopens and empties the log, so the counts start from zero.
        open();
        cnn().failNext(Command::Query, { lostLink() });
        // Trace: the lost link reconnects and that Open fails, one more attempt fails, then the
        // question comes; No ends the program, for two opens and one box.
        cnn().failNext(Command::Open, { unreachable() }, 2);
        testsupport::messages().answer(Msg::No);

        EXPECT_THROW(read(), testsupport::ProgramEnded);

        EXPECT_EQ(opensLogged(), 2);
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].title, QStringLiteral("AVISO AL OPERADOR"));
        EXPECT_TRUE(boxes()[0].text.startsWith(
            QStringLiteral("\r\n\r\n\r\nSe perdio la conexion con la base de datos GESTION\r\n")));
    }
}

TEST_F(DB_DllConsultasTest, a_lookup_told_to_ignore_errors_answers_empty_without_a_word)
{
    // The statement runs; the column asked for is not in the row.
    const Value dato
        = db().DatosTabla(QStringLiteral("MA_X"), QStringLiteral("ABC"), QStringLiteral("NoExiste"),
            QStringLiteral("Codigo"), Value(qint32(8)), QString(), true, true);

    // With both trailing flags true, a column missing from the row yields an empty text Value and
    // no box.
    EXPECT_EQ(dato, Value(QString()));
    EXPECT_TRUE(boxes().isEmpty());
}
