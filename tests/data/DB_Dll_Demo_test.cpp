#include "data/DB_Dll.h"

#include <memory>

#include <unistd.h>

#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "support/DemoDatabaseTest.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

// The existence, lookup and schema queries on a demo database of their own.

namespace {

class DB_DllDemoTest : public testsupport::DemoDatabaseTest
{
protected:
    DB_DllDemoTest()
        : DemoDatabaseTest(60)
    {
    }

    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        abrePrincipal();
    }

    DB_Dll& db() { return m_objects.gDB; }
};

} // namespace

TEST_F(DB_DllDemoTest, existence_follows_each_statement_shape)
{
    struct Row
    {
        const char* tabla;
        const char* valor;
        const char* campo;
        Value tipo;
        const char* condicion;
        bool st;
        bool found;
    };
    const Row rows[] = {
        // Warehouse codes are stored right-aligned ("   1"): the trimmed test finds them.
        { "V_TA_DEPOSITO", " 1 ", "IdDeposito", Value(qint32(8)), "", false, true },
        { "V_TA_DEPOSITO", "9", "IdDeposito", Value(qint32(8)), "", false, false },
        // The untrimmed test does not.
        { "V_TA_DEPOSITO", "1", "IdDeposito", Value(qint32(8)), "", true, false },
        { "V_TA_DEPOSITO", "   1", "IdDeposito", Value(qint32(8)), "", true, true },
        // Names compare ignoring case, as on the suite's server, trimmed or not.
        { "ta_usuarios", "admin", "nombre", Value(qint32(8)), "", false, true },
        { "ta_usuarios", "admin", "nombre", Value(qint32(8)), "", true, true },
        { "ta_usuarios", "x", "nombre", Value(qint32(3)), "Administrador = 1", false, true },
        { "ta_usuarios", "", "", Value(), "nombre = 'NADIE'", true, false },
        { "V_MA_ARTICULOS", "000007", "IDARTICULO", Value(), "", false, true },
        { "ta_usuarios", "1abc", "Administrador", Value(qint32(3)), "", false, true },
        { "ta_usuarios", "D'Angelo", "nombre", Value(qint32(8)), "", false, false },
    };
    for (const Row& row : rows) {
        const QString tabla = QString::fromUtf8(row.tabla);
        const QString valor = QString::fromUtf8(row.valor);
        const QString campo = QString::fromUtf8(row.campo);
        const QString condicion = QString::fromUtf8(row.condicion);

        const bool found = row.st
            ? db().ExisteEnTablaST(tabla, valor, campo, nullptr, row.tipo, condicion)
            : db().ExisteEnTabla(tabla, valor, campo, nullptr, row.tipo, condicion);

        EXPECT_EQ(found, row.found) << row.tabla << " " << row.valor;
    }
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

TEST_F(DB_DllDemoTest, the_callers_recordset_is_left_on_the_row_found)
{
    AdoRecordset deposito;
    deposito.Open(QStringLiteral("SELECT * FROM V_TA_DEPOSITO"), &db().gCnn(), adOpenStatic);

    ASSERT_TRUE(db().ExisteEnTabla(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("2"),
        QStringLiteral("IdDeposito"), &deposito));

    EXPECT_EQ(deposito.State(), adStateOpen);
    EXPECT_EQ(deposito.CursorType(), adOpenForwardOnly);
    EXPECT_EQ(deposito.Fields(QStringLiteral("Descripcion")).Value(),
        Value(QStringLiteral("Salón de Ventas")));
    deposito.Close();
}

TEST_F(DB_DllDemoTest, lookups_answer_a_column_as_text)
{
    exec(QStringLiteral("UPDATE ta_usuarios SET clasepusa = NULL WHERE nombre = 'VENDEDOR'"));

    EXPECT_EQ(db().DatosTabla(QStringLiteral("ta_usuarios"), QStringLiteral(" Admin "),
                  QStringLiteral("Administrador"), QStringLiteral("nombre")),
        Value(QStringLiteral("1")));
    EXPECT_EQ(db().DatosTabla(QStringLiteral("ta_usuarios"), QStringLiteral("vendedor"),
                  QStringLiteral("clasepusa"), QStringLiteral("nombre")),
        Value(QString())); // Null reads as empty text
    EXPECT_EQ(db().DatosTabla(QStringLiteral("ta_usuarios"), QStringLiteral("nadie"),
                  QStringLiteral("clasepusa"), QStringLiteral("nombre")),
        Value(QString()));
    EXPECT_EQ(db().DatosTabla(QStringLiteral("ta_usuarios"), QStringLiteral("admin"),
                  QStringLiteral("clasepusa"), QStringLiteral("nombre"), Value(QStringLiteral("'")),
                  QStringLiteral("Administrador = 0")),
        Value(QString()));
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

TEST_F(DB_DllDemoTest, highest_and_lowest_values_and_codes_without_leading_zeros)
{
    const QString blancos = QStringLiteral("   ");
    const QString soloUno = QStringLiteral("IdDeposito = '   1'");

    EXPECT_EQ(db().BuscaMinimo(QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO")),
        Value(1.0));
    EXPECT_EQ(db().BuscaUltimoCodigo(
                  QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("IdDeposito"), Value(), blancos),
        Value(3.0));
    EXPECT_EQ(db().BuscaMaximo(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("IdDeposito"),
                  Value(), const_cast<QString*>(&soloUno)),
        Value(1.0));
    // Another table keeps a highest code starting with "0".
    EXPECT_EQ(db().BuscaMaximo(QStringLiteral("STK_MA_ARTICULOS"), QStringLiteral("IDARTICULO")),
        Value(60.0));
    EXPECT_EQ(db().BuscaMaximo(QStringLiteral("STK_MA_ARTICULOS"), QStringLiteral("IDARTICULO"),
                  Value(qint32(7))),
        Value(QStringLiteral("000060")));

    // The highest article code leaves codes with leading zeros out, once.
    QString condicion;

    const Value sinNuevos = db().BuscaMaximo(
        QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"), Value(), &condicion);
    exec(QStringLiteral(
        "INSERT INTO V_MA_ARTICULOS (IDARTICULO, Descripcion) VALUES ('7001', 'x')"));
    QString otra = QStringLiteral("Descripcion = 'x'");
    const Value conNuevo = db().BuscaMaximo(
        QStringLiteral("V_MA_ARTICULOS"), QStringLiteral("IDARTICULO"), Value(), &otra);

    // Every demo code starts with "0": the second reading finds none and its Null reads 0.
    EXPECT_EQ(sinNuevos, Value(0.0));
    EXPECT_EQ(condicion, QStringLiteral(" substring(ltrim(idarticulo),1,1)<>'0'"));
    EXPECT_EQ(conNuevo, Value(7001.0));
    EXPECT_EQ(otra, QStringLiteral("Descripcion = 'x'")); // "7001" needed no second reading
}

TEST_F(DB_DllDemoTest, schema_helpers_find_and_add_columns)
{
    EXPECT_TRUE(db().ExisteTablaDB(QStringLiteral(" ma_cuentas ")));
    EXPECT_FALSE(db().ExisteTablaDB(QStringLiteral("MA_NADA")));
    EXPECT_TRUE(
        db().ExisteCampoDB(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("descripcion ")));
    EXPECT_FALSE(db().ExisteCampoDB(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("Observa")));

    EXPECT_TRUE(db().VerCampoDB(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("Observa")));
    EXPECT_FALSE(db().ExisteCampoDB(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("Observa")));
    EXPECT_TRUE(db().VerCampoDB(
        QStringLiteral("MA_NADA"), QStringLiteral("Observa"), true, QStringLiteral("varchar(50)")));

    EXPECT_TRUE(db().VerCampoDB(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("Observa"), true,
        QStringLiteral("varchar(50)")));
    db().AddField(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("Orden"), QStringLiteral("int"),
        false, Value(qint32(0)));

    EXPECT_EQ(db().gCnn().Errors().Count(), 0);
    EXPECT_TRUE(db().ExisteCampoDB(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("OBSERVA")));
    EXPECT_EQ(db().DatosTabla(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("1"),
                  QStringLiteral("Orden"), QStringLiteral("IdDeposito")),
        Value(QStringLiteral("0")));

    m_objects.gDB.gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
    EXPECT_TRUE(db().ExisteCampoDB(QStringLiteral("V_TA_DEPOSITO"), QStringLiteral("NoHay")));
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

// A file at the journal's name of an account that may not write the database, put there while
// the program has the database open, is refused where SQLite opens it: the operator is told that
// sentence, naming the file and its account, once, and the program neither reconnects nor takes
// the refusal for a lost connection (it would find the same file again, and say nothing true).
TEST_F(DB_DllDemoTest, a_journal_refused_on_a_read_is_told_as_itself_not_as_a_lost_connection)
{
    if (::geteuid() != 0) {
        ASSERT_NE(qEnvironmentVariable("CI"), QStringLiteral("true")) << "CI runs as root";
        GTEST_SKIP() << "the file put beside the database is another account's (root)";
    }
    // Another connection reading it keeps it in its own journal, which SQLite looks beside
    // the file for at every read.
    db().gCnn().Close();
    sqlite3* abierta = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &abierta), SQLITE_OK);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> otra(abierta, &sqlite3_close);
    ASSERT_EQ(sqlite3_exec(otra.get(), "BEGIN; SELECT count(*) FROM sqlite_master", nullptr,
                  nullptr, nullptr),
        SQLITE_OK);
    abrePrincipal();
    sqlite3_exec(otra.get(), "COMMIT", nullptr, nullptr, nullptr);
    const QString diario = m_file + QStringLiteral("-journal");
    QFile plantado(diario);
    ASSERT_TRUE(plantado.open(QIODevice::WriteOnly));
    plantado.write(QByteArray(4096, 'x'));
    plantado.close();
    ASSERT_EQ(::chown(QFile::encodeName(diario).constData(), 1235, 1235), 0);
    testsupport::messages().answer(Msg::Abort);
    AdoRecordset rs;

    try {
        db().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM MA_PRECIOS"), rs);
    } catch (const testsupport::ProgramEnded&) {
        ADD_FAILURE() << "the program ended";
    }

    ASSERT_EQ(testsupport::messages().shown().size(), 1)
        << ::testing::PrintToString(testsupport::messages().shown().toList());
    EXPECT_TRUE(testsupport::messages().shown()[0].text.contains(
        QStringLiteral("a su lado está \"%1\", del usuario 1235, que no puede escribir la base")
            .arg(diario)))
        << testsupport::messages().shown()[0].text.toStdString();
    EXPECT_EQ(rs.State(), adStateClosed);
}

// A read on a connection closed meanwhile leaves no failure on the connection to judge the link
// by: the operator is told the connection is closed, and nothing is thrown to the caller.
TEST_F(DB_DllDemoTest, a_read_on_a_closed_connection_is_told_as_such)
{
    db().gCnn().Close();
    testsupport::messages().answer(Msg::Abort);
    AdoRecordset rs;

    EXPECT_NO_THROW(db().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM MA_PRECIOS"), rs));

    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_TRUE(testsupport::messages().shown()[0].text.contains(QStringLiteral("(3709)")));
}

// The program-wide object opens a bare name as the file in the program folder, and leaves the
// failures of its statements in the errors for the caller, showing nothing.
TEST_F(DB_DllDemoTest, statements_leave_their_failures_in_the_errors_for_the_caller)
{
    db().gDBName = QStringLiteral("DEMO");
    db().gUsuario = db().gUserPassWord = QStringLiteral("DEMO");
    db().OpenServerADODB(false, adUseClient, QString(), false, false);
    ASSERT_TRUE(db().gOpenFlag);
    EXPECT_EQ(db().gConnString,
        QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =DEMO;UId=DEMO;Pwd=DEMO;"));
    const QString insert
        = QStringLiteral("INSERT INTO @Admin_MA_CUENTAS (Codigo, Descripcion) VALUES (")
        + db().SQLValue(QStringLiteral("ZZ-1")) + u',' + db().SQLValue(QStringLiteral("D'Angelo"))
        + u')';
    QString sql = insert;
    qint64 affected = 0;

    db().EjecutaConsultaSQL(sql, &affected);

    EXPECT_EQ(sql,
        QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES "
                       "('ZZ-1','D''Angelo')"));
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(db().gCnn().Errors().Count(), 0);
    EXPECT_EQ(db().DatosTabla(QStringLiteral("MA_CUENTAS"), QStringLiteral("zz-1"),
                  QStringLiteral("Descripcion"), QStringLiteral("Codigo")),
        Value(QStringLiteral("D'Angelo")));

    db().EjecutaConsultaSQL(QString(insert));

    ASSERT_GE(db().gCnn().Errors().Count(), 1);
    EXPECT_EQ(db().gCnn().Errors().Item(0).NativeError(), 2627);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

TEST_F(DB_DllDemoTest, a_local_file_that_is_not_there_is_looked_for)
{
    DB_Dll local;
    local.gProveedor = DB_Dll::pJETOLEDB40();
    local.gDBName = m_dir.filePath(QStringLiteral("NO_ESTA.db"));
    local.gUsuario = QStringLiteral("Admin");
    testsupport::fileDialogs().answer(m_file);

    local.OpenLocalADODB();

    EXPECT_EQ(local.gDBName, m_file);
    EXPECT_EQ(local.gCnn().State(), adStateOpen);
    EXPECT_TRUE(local.gConnString.startsWith(
        QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =") + m_file));
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}
