/*
 * Runs real statements against a demo database file through the program-wide object and a second
 * local object. SetUp points the shared object at the fixture's file, with SQLITE as server and
 * DEMO credentials. Tests call open() before any statement and read single values back through
 * scalar(). Failures are checked in the connection's errors, and the fake message list must stay
 * empty.
 */
#include "data/DB_Dll.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "support/DemoDatabaseTest.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

namespace {

// Real statements on a demo database file through the real provider.
class DB_DllDemoStatementsTest : public testsupport::DemoDatabaseTest
{
protected:
    DB_DllDemoStatementsTest()
        : DemoDatabaseTest(40)
    {
    }

    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        // These server and credential values are the ones the first test expects inside the
        // connection string.
        gDB().gServidor = QStringLiteral("SQLITE");
        gDB().gDBName = m_file;
        gDB().gUsuario = gDB().gUserPassWord = QStringLiteral("DEMO");
    }

    void open(bool admin = true)
    {
        // ASSERT_TRUE in a void helper returns only from open(), so a failed open does not stop
        // the calling test.
        gDB().OpenServerADODB(false, adUseClient, QString(), false, false);
        ASSERT_TRUE(gDB().gOpenFlag);
        gDB().gEsAdmin = admin;
    }

    QString scalar(const QString& sql)
    {
        AdoRecordset rs;
        gDB().AbrirRecordset(sql, rs);
        const QString value = rs.Eof() ? QStringLiteral("<none>") : rs.Fields(0).Value().toString();
        gDB().CierraRecordset(rs);
        return value;
    }
};

} // namespace

// The program-wide object opens a bare name as the file in the program folder, and leaves the
// failures of its statements in the errors for the caller, showing nothing.
TEST_F(DB_DllDemoStatementsTest, statements_leave_their_failures_in_the_errors_for_the_caller)
{
    gDB().gDBName = QStringLiteral("DEMO");
    open();
    EXPECT_EQ(gDB().gConnString,
        QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =DEMO;UId=DEMO;Pwd=DEMO;"));
    const QString insert
        = QStringLiteral("INSERT INTO @Admin_MA_CUENTAS (Codigo, Descripcion) VALUES (")
        + gDB().SQLValue(QStringLiteral("ZZ-1")) + u',' + gDB().SQLValue(QStringLiteral("D'Angelo"))
        + u')';
    QString sql = insert;
    qint64 affected = 0;

    // The statement is passed by reference: the call rewrites it, and the check below shows the
    // @Admin_ prefix dropped.
    gDB().EjecutaConsultaSQL(sql, &affected);

    EXPECT_EQ(sql,
        QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES "
                       "('ZZ-1','D''Angelo')"));
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(gDB().gCnn().Errors().Count(), 0);
    // The lowercase code still finds the row inserted as "ZZ-1".
    EXPECT_EQ(scalar(QStringLiteral("SELECT Descripcion FROM MA_CUENTAS WHERE Codigo = 'zz-1'")),
        QStringLiteral("D'Angelo"));

    // A copy is passed so insert keeps its text; the same row run again must fail.
    gDB().EjecutaConsultaSQL(QString(insert));

    ASSERT_GE(gDB().gCnn().Errors().Count(), 1);
    EXPECT_EQ(gDB().gCnn().Errors().Item(0).NativeError(), 2627);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

TEST_F(DB_DllDemoStatementsTest, a_local_file_that_is_not_there_is_looked_for)
{
    DB_Dll local;
    local.gProveedor = DB_Dll::pJETOLEDB40();
    local.gDBName = m_dir.filePath(QStringLiteral("NO_ESTA.db"));
    local.gUsuario = QStringLiteral("Admin");
    // The primed file dialog answers with the shared object's file, which replaces the missing
    // name.
    testsupport::fileDialogs().answer(gDB().gDBName);

    local.OpenLocalADODB();

    EXPECT_EQ(local.gDBName, gDB().gDBName);
    EXPECT_EQ(local.gCnn().State(), adStateOpen);
    EXPECT_TRUE(local.gConnString.startsWith(
        QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =") + gDB().gDBName));
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}
