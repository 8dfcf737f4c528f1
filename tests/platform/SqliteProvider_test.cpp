#include "platform/qt/QtAdoProvider.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/AdoRecordset.h"
#include "platform/qt/ExitProgramEnd.h"
#include "platform/qt/QtAdoConnection.h"
#include "platform/qt/SqliteJournalGuard.h"
#include "platform/qt/SqliteEngine.h"
#include "platform/qt/SqliteText.h"
#include "support/DemoDatabaseFiles.h"
#include "support/ToolProcess.h"

namespace {

QString sqliteText(const QString& database)
{
    return QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;UId=;Pwd=;").arg(database);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The journal files SQLite may leave beside a database.
QStringList journalsBeside(const QString& path)
{
    QStringList found;
    for (const char* suffix : { "-wal", "-shm", "-journal" }) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            found << path + QLatin1String(suffix);
    }
    return found;
}

// The error number `call` throws; 0 when it throws none.
int thrownBy(const std::function<void()>& call)
{
    try {
        call();
    } catch (const RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Every value of the field `name` in the rows of `rs`, as text; `rs` is closed after.
QStringList valuesOf(AdoRecordset& rs, const QString& name)
{
    QStringList values;
    for (; !rs.Eof(); rs.MoveNext())
        values << rs.Fields(name).Value().toString();
    rs.Close();
    return values;
}

// A query on a copy of the database file alone, as a backup made by copying it would be read.
QString onACopyOfTheFileAlone(const QString& path, const char* sql)
{
    const QString copy = path + QStringLiteral(".copia");
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return QStringLiteral("(no se pudo copiar)");
    sqlite3* db = nullptr;
    QString answer;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        registerSqliteText(db);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        else
            answer = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    QFile::remove(copy);
    return answer;
}

// Opens `cnn` on `database`: the SQLite handle under the Qt SQL connection it made; null when it
// did not open.
sqlite3* openedHandle(AdoConnection& cnn, const QString& database)
{
    const QStringList before = QSqlDatabase::connectionNames();
    if (!cnn.Open(sqliteText(database)))
        return nullptr;
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QVariant handle = QSqlDatabase::database(name, false).driver()->handle();
        if (!before.contains(name) && handle.isValid()
            && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            return *static_cast<sqlite3* const*>(handle.constData());
    }
    return nullptr;
}

// A demo database in its own folder, opened the way the program opens it.
class SqliteProvider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = testsupport::writeDemoDatabases(m_dir.path(), 60);
        ASSERT_FALSE(m_file.isEmpty());
        m_provider = std::make_unique<QtAdoProvider>(QtAdoProvider::Settings {
            m_dir.path(), QStringLiteral("FreeTDS"), QStringLiteral("Oracle") });
        reopen();
    }

    void reopen()
    {
        m_cnn = m_provider->createConnection();
        ASSERT_TRUE(m_cnn->Open(sqliteText(QStringLiteral("DEMO"))))
            << m_cnn->LastError().description().toStdString();
    }

    void exec(const char* sql) { exec(QString::fromUtf8(sql)); }
    void exec(const QString& sql)
    {
        ASSERT_TRUE(m_cnn->Execute(sql))
            << sql.toStdString() << ": " << m_cnn->LastError().description().toStdString();
    }

    // Opens `rs` on the fixture's connection.
    bool open(AdoRecordset& rs, const char* sql, int cursor = adOpenUnspecified,
        int lock = adLockUnspecified)
    {
        return rs.Open(QString::fromUtf8(sql), m_cnn.get(), cursor, lock);
    }

    // The native number of the last command's error `i`.
    int native(int i = 0) const { return m_cnn->Errors().Item(i).NativeError(); }

    Value scalar(const char* sql) { return scalar(QString::fromUtf8(sql)); }
    Value scalar(const QString& sql)
    {
        AdoRecordset rs;
        if (!rs.Open(sql, m_cnn.get())) {
            ADD_FAILURE() << sql.toStdString() << ": "
                          << rs.LastError().description().toStdString();
            return Value();
        }
        if (rs.Eof())
            return Value();
        return rs.Fields(0).Value();
    }

    QTemporaryDir m_dir;
    QString m_file;
    std::unique_ptr<QtAdoProvider> m_provider;
    std::unique_ptr<AdoConnection> m_cnn;
};

// A bare name is opened in the program folder; a missing file is an error, not a new database.
TEST_F(SqliteProvider, opens_a_bare_name_in_the_program_folder_and_never_makes_a_missing_file)
{
    const QString text = sqliteText(QStringLiteral("demo"));
    auto cnn = m_provider->createConnection();

    ASSERT_TRUE(cnn->Open(text)) << cnn->LastError().description().toStdString();

    EXPECT_EQ(cnn->ConnectionString(), text);
    EXPECT_EQ(cnn->State(), adStateOpen);
    EXPECT_FALSE(cnn->Open(text));
    EXPECT_EQ(cnn->LastError().number(), AdoErrorNumber::ObjectOpen);
    EXPECT_TRUE(cnn->Close());
    EXPECT_FALSE(cnn->Close());
    EXPECT_EQ(cnn->LastError().number(), AdoErrorNumber::ObjectClosed);
    EXPECT_FALSE(cnn->Execute(QStringLiteral("SELECT 1")));
    EXPECT_EQ(cnn->LastError().number(), AdoErrorNumber::InvalidConnection);
    ASSERT_TRUE(cnn->Open(sqliteText(m_file)));
    ASSERT_TRUE(cnn->Close());

    EXPECT_FALSE(cnn->Open(sqliteText(QStringLiteral("NOEXISTE"))));

    EXPECT_EQ(cnn->LastError().number(), AdoErrorNumber::Fail);
    ASSERT_EQ(cnn->Errors().Count(), 1);
    EXPECT_EQ(cnn->Errors().Item(0).NativeError(), 4060);
    EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("NOEXISTE.db"))));
    // A local-file text reports the file engine's "not found" state the opener tells apart.
    EXPECT_FALSE(
        cnn->Open(QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =/no/x.mdb;")));
    EXPECT_EQ(cnn->Errors().Item(0).SQLState(), QStringLiteral("3024"));
    EXPECT_FALSE(cnn->Open(QStringLiteral("Provider=Nada.1;Data Source=x")));
    EXPECT_EQ(cnn->LastError().number(), AdoErrorNumber::ProviderNotFound);
}

// An installation keeps its databases in the data folder: a bare name is found there first, and
// in the program folder while the data folder has none of that name. The statistics database is
// found beside a main database named by its path.
TEST_F(SqliteProvider, a_bare_name_is_looked_for_in_the_data_folder_first)
{
    {
        QTemporaryDir elsewhere;
        const QString main = testsupport::writeDemoDatabases(elsewhere.path(), 5);
        QFile::remove(QDir(m_dir.path()).filePath(QStringLiteral("KZQ_ESTADISTICAS.db")));
        QtAdoProvider provider(QtAdoProvider::Settings { m_dir.path(), {}, {} });
        auto first = provider.createConnection();
        auto second = provider.createConnection();
        ASSERT_TRUE(first->Open(sqliteText(main)));
        ASSERT_TRUE(second->Open(sqliteText(QStringLiteral("KZQ_ESTADISTICAS"))))
            << second->LastError().description().toStdString();
    }
    QTemporaryDir datos;
    ASSERT_TRUE(QFile::copy(m_file, datos.filePath(QStringLiteral("Demo.db"))));
    QtAdoProvider provider(
        QtAdoProvider::Settings { .programFolder = m_dir.path(), .dataFolder = datos.path() });
    auto cnn = provider.createConnection();
    ASSERT_TRUE(cnn->Open(sqliteText(m_file)));
    ASSERT_TRUE(cnn->Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'programa'")));
    ASSERT_TRUE(cnn->Close());
    const auto valor = [&](const QString& base) {
        auto otra = QtAdoProvider(provider.settings()).createConnection();
        EXPECT_TRUE(otra->Open(sqliteText(base))) << base.toStdString();
        AdoRecordset rs;
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT MIN(VALOR) FROM TA_CONFIGURACION"), otra.get()));
        return rs.Fields(0).Value().toString();
    };

    EXPECT_NE(valor(QStringLiteral("DEMO")), QStringLiteral("programa"));
    ASSERT_TRUE(QFile::remove(datos.filePath(QStringLiteral("Demo.db"))));
    EXPECT_EQ(valor(QStringLiteral("DEMO")), QStringLiteral("programa"));
}

TEST_F(SqliteProvider, reads_configuration_ignoring_case_and_trailing_blanks)
{
    exec("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', "
         "'CLAVEDEPRUEBA', 'Clientes')");
    AdoRecordset rs;

    ASSERT_TRUE(open(rs,
        "SELECT VALOR, valoraux FROM ta_configuracion with(nolock)  "
        "WHERE CLAVE = 'ClaveDePrueba  '"));

    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(QStringLiteral("Valor")).Value(), Value(QStringLiteral("Clientes")));
    EXPECT_TRUE(rs.Fields(QStringLiteral("ValorAux")).Value().isNull());
    EXPECT_EQ(rs.RecordCount(), -1);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
}

TEST_F(SqliteProvider, an_empty_set_is_at_bof_and_eof_and_field_reads_fail_with_3021)
{
    AdoRecordset rs;

    ASSERT_TRUE(open(rs, "SELECT * FROM TA_CONFIGURACION WHERE CLAVE = 'nada'", adOpenStatic));

    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_EQ(thrownBy([&] { rs.Fields(QStringLiteral("VALOR")).Value(); }),
        AdoErrorNumber::NoCurrentRecord);
    EXPECT_EQ(thrownBy([&] { rs.Fields(QStringLiteral("NOHAY")); }), AdoErrorNumber::ItemNotFound);
    EXPECT_TRUE(rs.Close());
    EXPECT_FALSE(rs.Close());
    EXPECT_EQ(rs.LastError().number(), AdoErrorNumber::ObjectClosed);
}

struct TypeRow
{
    const char* column;
    int type;
    qint64 size;
    ValueType valueType;
};

TEST_F(SqliteProvider, reports_field_types_sizes_and_keeps_empty_null_and_blank_apart)
{
    exec("CREATE TABLE TIPOS (ID INTEGER PRIMARY KEY, T varchar(5) COLLATE TEXTO, N int, S "
         "smallint, B bit, M money, D datetime, F float, R real, X image, DEC decimal(18,2), NT "
         "nvarchar(30), C char(4), L text)");
    exec("INSERT INTO TIPOS VALUES (1, 'ab', 7, 3, 1, 12.5, '2024-03-05 10:11:12', "
         "1.5, 2.5, X'0102', 3.25, 'Ñandú', 'AB  ', 'largo')");
    exec("INSERT INTO TIPOS (ID, T) VALUES (2, '')");
    const TypeRow rows[] = {
        { "T", adVarChar, 5, ValueType::Text },
        { "N", adInteger, 4, ValueType::Int32 },
        { "S", adSmallInt, 2, ValueType::Int16 },
        { "B", adBoolean, 2, ValueType::Boolean },
        { "M", adCurrency, 8, ValueType::Currency },
        { "D", adDBTimeStamp, 16, ValueType::Date },
        { "F", adDouble, 8, ValueType::Double },
        { "R", adSingle, 4, ValueType::Single },
        { "X", adLongVarBinary, 2147483647, ValueType::Bytes },
        { "DEC", adNumeric, 19, ValueType::Currency },
        { "NT", adVarWChar, 30, ValueType::Text },
        { "C", adChar, 4, ValueType::Text },
        { "L", adLongVarChar, 2147483647, ValueType::Text },
    };
    AdoRecordset rs;

    ASSERT_TRUE(open(rs, "SELECT * FROM TIPOS ORDER BY ID", adOpenStatic, adLockReadOnly));

    for (const TypeRow& row : rows) {
        AdoField& f = rs.Fields(QString::fromLatin1(row.column));
        EXPECT_EQ(f.Type(), row.type) << row.column;
        EXPECT_EQ(f.DefinedSize(), row.size) << row.column;
        EXPECT_EQ(f.Value().type(), row.valueType) << row.column;
    }
    EXPECT_EQ(rs.Fields(QStringLiteral("m")).Value(), Value(Currency::fromRaw(125000)));
    EXPECT_EQ(rs.Fields(QStringLiteral("d")).Value(),
        Value(QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12))));
    EXPECT_EQ(rs.Fields(QStringLiteral("nt")).Value(), Value(QStringLiteral("Ñandú")));
    EXPECT_EQ(rs.Fields(QStringLiteral("b")).Value(), Value(true));
    rs.MoveNext();
    EXPECT_EQ(rs.Fields(QStringLiteral("T")).Value(), Value(QStringLiteral("")));
    EXPECT_TRUE(rs.Fields(QStringLiteral("N")).Value().isNull());
    EXPECT_EQ(rs.Fields(QStringLiteral("N")).ActualSize(), 0);
}

TEST_F(SqliteProvider, adds_edits_and_deletes_rows_of_an_updatable_set)
{
    const QString sql
        = QStringLiteral("SELECT * FROM ta_configuracion with(nolock)  WHERE CLAVE = 'prueba_de'");
    AdoRecordset rs;
    ASSERT_TRUE(rs.Open(sql, m_cnn.get(), adOpenDynamic, adLockOptimistic));
    ASSERT_TRUE(rs.Eof());

    ASSERT_TRUE(rs.AddNew());
    rs.Fields(QStringLiteral("Grupo")).setValue(Value(QStringLiteral("DATOS")));
    rs.Fields(QStringLiteral("Clave")).setValue(Value(QStringLiteral("PRUEBA_DE")));
    rs.Fields(QStringLiteral("Valor")).setValue(Value(QStringLiteral("abc")));
    ASSERT_TRUE(rs.Update()) << rs.LastError().description().toStdString();
    ASSERT_TRUE(rs.Close());

    ASSERT_TRUE(rs.Open(sql, m_cnn.get(), adOpenDynamic, adLockOptimistic));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Fields(QStringLiteral("VALOR")).Value(), Value(QStringLiteral("abc")));
    // valoraux was not assigned: the table's default (NULL) stays.
    EXPECT_TRUE(rs.Fields(QStringLiteral("valoraux")).Value().isNull());
    rs.MoveFirst();
    rs.Fields(QStringLiteral("Valor")).setValue(Value(QStringLiteral("xyz")));
    ASSERT_TRUE(rs.Update());
    ASSERT_TRUE(rs.Close());
    EXPECT_EQ(scalar("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE='PRUEBA_DE'"),
        Value(QStringLiteral("xyz")));

    ASSERT_TRUE(rs.Open(sql, m_cnn.get(), adOpenDynamic, adLockOptimistic));
    ASSERT_TRUE(rs.Delete());
    ASSERT_TRUE(rs.Close());
    EXPECT_TRUE(scalar("SELECT COUNT(*) FROM TA_CONFIGURACION WHERE "
                       "CLAVE='PRUEBA_DE'")
        == Value(qint32(0)));
}

TEST_F(SqliteProvider, top_0_gives_an_empty_set_that_accepts_addnew)
{
    AdoRecordset rs;
    ASSERT_TRUE(
        open(rs, "select  top 1 * from AUX_ERR  with(nolock) ", adOpenDynamic, adLockOptimistic));
    rs.Close();
    ASSERT_TRUE(open(rs, "SELECT TOP 0 * FROM AUX_ERR", adOpenDynamic, adLockOptimistic));
    ASSERT_TRUE(rs.Eof());

    ASSERT_TRUE(rs.AddNew());
    rs.Fields(QStringLiteral("Proceso")).setValue(Value(QStringLiteral("Rp_Tarifolio")));
    rs.Fields(QStringLiteral("Error")).setValue(Value(qint32(3021)));
    rs.Fields(QStringLiteral("Sql")).AppendChunk(Value(QStringLiteral("SELECT ")));
    rs.Fields(QStringLiteral("Sql")).AppendChunk(Value(QStringLiteral("1")));
    // Closing in the middle of an addition is refused until it is cancelled or stored.
    EXPECT_FALSE(rs.Close());
    EXPECT_EQ(rs.LastError().number(), AdoErrorNumber::IllegalOperation);
    ASSERT_TRUE(rs.Update());
    ASSERT_TRUE(rs.Close());

    EXPECT_EQ(
        scalar("SELECT Sql FROM AUX_ERR WHERE Error = 3021"), Value(QStringLiteral("SELECT 1")));
}

TEST_F(SqliteProvider, reads_long_values_in_chunks_and_blocks_of_rows)
{
    exec("CREATE TABLE BIN (ID INTEGER PRIMARY KEY, X image)");
    AdoRecordset rs;
    ASSERT_TRUE(open(rs, "SELECT * FROM BIN", adOpenKeyset, adLockOptimistic));
    ASSERT_TRUE(rs.AddNew());
    rs.Fields(QStringLiteral("X")).AppendChunk(Value(QByteArray("abc")));
    rs.Fields(QStringLiteral("X")).AppendChunk(Value(QByteArray("defg")));
    ASSERT_TRUE(rs.Update());
    rs.Close();

    ASSERT_TRUE(open(rs, "SELECT X FROM BIN"));
    AdoField& x = rs.Fields(0);
    EXPECT_EQ(x.GetChunk(4), Value(QByteArray("abcd")));
    EXPECT_EQ(x.GetChunk(4), Value(QByteArray("efg")));
    EXPECT_TRUE(x.GetChunk(4).isNull());
    rs.Close();

    ASSERT_TRUE(open(rs, "SELECT IdFamilia FROM V_TA_FAMILIAS ORDER BY IdFamilia"));
    const QList<QList<Value>> block = rs.GetRows(2);
    ASSERT_EQ(block.size(), 2);
    EXPECT_EQ(block.at(0).size(), 1);
    EXPECT_FALSE(rs.Eof());
}

struct FunctionRow
{
    const char* expression;
    Value expected;
};

TEST_F(SqliteProvider, runs_the_servers_functions)
{
    const FunctionRow rows[] = {
        { "LEN('ab  ')", Value(qint32(2)) },
        { "LEN(NULL)", Value::null() },
        { "CHARINDEX('B', 'abc')", Value(qint32(2)) },
        // The search starts at the start position itself, the first character being 1.
        { "CHARINDEX('b', 'abcb', 2)", Value(qint32(2)) },
        { "LEFT('Ñandú', 2) + RIGHT('abc', 1)", Value(QStringLiteral("Ñac")) },
        { "UPPER('ñandú')", Value(QStringLiteral("ÑANDÚ")) },
        { "ISNULL(NULL, 'x')", Value(QStringLiteral("x")) },
        { "DATEADD(day, 1, '2024-12-31')", Value(QStringLiteral("2025-01-01 00:00:00")) },
        { "DATEADD(mm, 1, '31/01/2024')", Value(QStringLiteral("2024-02-29 00:00:00")) },
        { "DATEDIFF(month, '2024-01-31', '2024-02-01')", Value(qint32(1)) },
        { "DATEDIFF(day, '2024-02-01 23:00', '2024-02-02 01:00')", Value(qint32(1)) },
        // A week starts on Sunday: Saturday to Sunday crosses one, Sunday to Monday none.
        { "DATEDIFF(week, '2024-03-02', '2024-03-03')", Value(qint32(1)) },
        { "DATEDIFF(wk, '2024-03-03', '2024-03-04')", Value(qint32(0)) },
        { "DATEPART(dw, '2024-03-03')", Value(qint32(1)) },
        { "DATEADD(week, 2, '2024-03-05')", Value(QStringLiteral("2024-03-19 00:00:00")) },
        // A quarter's last month is still that quarter.
        { "DATEPART(quarter, '2024-03-31')", Value(qint32(1)) },
        { "DATEPART(qq, '2024-06-30')", Value(qint32(2)) },
        { "DATEPART(q, '2024-09-30')", Value(qint32(3)) },
        { "DATEPART(quarter, '2024-12-31')", Value(qint32(4)) },
        { "CONVERT(varchar(10), '2024-03-05 10:11:12', 103)", Value(QStringLiteral("05/03/2024")) },
        { "CONVERT(varchar(5), '2024-03-05 10:11:12', 108)", Value(QStringLiteral("10:11")) },
        { "CONVERT(datetime, '05/03/2024', 103)", Value(QStringLiteral("2024-03-05 00:00:00")) },
        { "DBO.FN_SOLO_FECHA('2024-03-05 10:11:12')",
            Value(QStringLiteral("2024-03-05 00:00:00")) },
        { "CAST('12' AS int) + 1", Value(qint32(13)) },
        // A blank converts to 0, as the server converts it to a whole number or a float.
        { "CAST('' AS int) + 1", Value(qint32(1)) },
        { "CAST(' ' AS float) + 1", Value(1.0) },
        { "'a' + 'b'", Value(QStringLiteral("ab")) },
        { "SUCURSAL + NUMERO FROM (SELECT '0001' AS SUCURSAL, '00000012' AS NUMERO)",
            Value(QStringLiteral("000100000012")) },
        { "N + 1 FROM (SELECT 41 AS N)", Value(qint32(42)) },
        { "D + N FROM (SELECT '2024-01-31 00:00:00' AS D, 1 AS N)",
            Value(QStringLiteral("2024-02-01 00:00:00")) },
    };
    for (const FunctionRow& row : rows) {
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(row.expression);
        EXPECT_EQ(scalar(sql), row.expected)
            << row.expression << " gave " << scalar(sql).toString().toStdString();
    }
}

TEST_F(SqliteProvider, maps_refused_rows_to_the_servers_native_errors)
{
    exec("CREATE TABLE PADRE (Codigo varchar(4) COLLATE TEXTO PRIMARY KEY)");
    exec("CREATE TABLE HIJO (ID INTEGER PRIMARY KEY, Padre varchar(4) REFERENCES "
         "PADRE(Codigo), Importe money CHECK (Importe >= 0), Nombre varchar(5))");
    exec("INSERT INTO PADRE VALUES ('A')");
    reopen();
    const struct
    {
        const char* sql;
        int native;
    } rows[] = {
        { "INSERT INTO PADRE VALUES ('a  ')", 2627 }, // same key for the server's collation
        { "INSERT INTO HIJO (Padre) VALUES ('Z')", 547 },
        { "INSERT INTO HIJO (Importe) VALUES (-1)", 547 },
        { "INSERT INTO TA_CONFIGURACION (CLAVE, GRUPO) VALUES (NULL, 'x')", 515 },
    };
    for (const auto& row : rows) {
        EXPECT_FALSE(m_cnn->Execute(QString::fromUtf8(row.sql))) << row.sql;
        ASSERT_EQ(m_cnn->Errors().Count(), 2) << row.sql;
        EXPECT_EQ(native(), row.native) << row.sql;
        EXPECT_EQ(native(1), 3621) << row.sql;
        EXPECT_EQ(m_cnn->LastError().number(), AdoErrorNumber::IntegrityViolation) << row.sql;
    }
}

// A text longer than its column is stored cut, as the suite expects of the server, with the
// truncation warning left in Errors: by a statement, by a recordset, and after the transaction
// that first made the column rules was undone (they go with it and are made again). Rows of one
// shape run from one prepared statement, each with its own values, and so do reads.
TEST_F(SqliteProvider, stores_an_overlong_text_cut_with_the_truncation_warning)
{
    exec("CREATE TABLE HIJO (ID INTEGER PRIMARY KEY, Nombre varchar(5), "
         "Nota varchar(3))");
    reopen();
    ASSERT_TRUE(m_cnn->BeginTrans());
    exec("INSERT INTO HIJO (ID, Nombre) VALUES (1, 'uno')");
    ASSERT_TRUE(m_cnn->RollbackTrans());

    exec("INSERT INTO HIJO (ID, Nombre, Nota) VALUES (1, '123456', 'ab')");
    ASSERT_EQ(m_cnn->Errors().Count(), 1);
    EXPECT_EQ(native(), 8152);
    // Blanks past the length are dropped silently by the server: no warning for them.
    exec("INSERT INTO HIJO (ID, Nombre) VALUES (2, '12345   ')");
    EXPECT_EQ(m_cnn->Errors().Count(), 0);
    exec("INSERT INTO HIJO (ID, Nombre) VALUES (4, 'demasiado')");
    EXPECT_EQ(native(), 8152);
    EXPECT_FALSE(m_cnn->Execute(QStringLiteral("INSERT INTO HIJO (ID, Nombre) VALUES (2, 'x')")));
    exec("UPDATE HIJO SET Nota = 'abcd' WHERE ID = 2");
    EXPECT_EQ(native(), 8152);
    AdoRecordset rs;
    ASSERT_TRUE(open(rs, "SELECT * FROM HIJO", adOpenDynamic, adLockOptimistic));
    ASSERT_TRUE(rs.AddNew());
    rs.Fields(QStringLiteral("ID")).setValue(Value(qint32(3)));
    rs.Fields(QStringLiteral("Nombre")).setValue(Value(QStringLiteral("demasiado")));
    EXPECT_TRUE(rs.Update());
    EXPECT_EQ(native(), 8152);
    EXPECT_TRUE(rs.Close());

    EXPECT_EQ(scalar("SELECT group_concat(Nombre || '/' || ifnull(Nota, ''), "
                     "'|') FROM HIJO"),
        Value(QStringLiteral("12345/ab|12345   /abc|demas/|demas/")));
    // Two open reads of one shape each keep their own values, and so does the next one.
    AdoRecordset uno;
    AdoRecordset dos;
    ASSERT_TRUE(open(uno, "SELECT ID FROM HIJO WHERE Nota = 'ab'"));
    ASSERT_TRUE(open(dos, "SELECT ID FROM HIJO WHERE Nota = 'abc'"));
    EXPECT_EQ(uno.Fields(0).Value().toLongLong(), 1);
    EXPECT_EQ(dos.Fields(0).Value().toLongLong(), 2);
    uno.Close();
    dos.Close();
    EXPECT_EQ(scalar("SELECT ID FROM HIJO WHERE Nota = 'abc'").toLongLong(), 2);
    // The same text read only and then for changes: the second set can still change its row.
    ASSERT_TRUE(open(uno, "SELECT * FROM HIJO WHERE ID = 1"));
    uno.Close();
    ASSERT_TRUE(open(uno, "SELECT * FROM HIJO WHERE ID = 1", adOpenDynamic, adLockOptimistic));
    uno.Fields(QStringLiteral("Nombre")).setValue(Value(QStringLiteral("otro")));
    EXPECT_TRUE(uno.Update());
    uno.Close();
    EXPECT_EQ(scalar("SELECT Nombre FROM HIJO WHERE ID = 1"), Value(QStringLiteral("otro")));
}

TEST_F(SqliteProvider, stores_dates_and_flags_in_one_form_whatever_form_they_come_in)
{
    exec("CREATE TABLE FECHAS (ID INTEGER PRIMARY KEY, F datetime, B bit)");
    reopen();
    for (const char* values :
        { "'05/03/2024', 0", "'2024-03-05', 0", "'5/3/24 10:30', 0", "'', 'True'" })
        exec(QStringLiteral("INSERT INTO FECHAS (F, B) VALUES (%1)").arg(QLatin1String(values)));
    AdoRecordset rs;
    ASSERT_TRUE(open(rs, "SELECT F FROM FECHAS", adOpenStatic, adLockOptimistic));
    ASSERT_TRUE(rs.AddNew());
    rs.Fields(0).setValue(Value(QDate(2024, 3, 5)));
    ASSERT_TRUE(rs.Update());
    rs.Close();

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FECHAS WHERE F = '05/03/2024'"), Value(qint32(3)));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FECHAS WHERE F BETWEEN '2024-03-05' AND "
                     "'05/03/2024 23:59'"),
        Value(qint32(4)));
    EXPECT_EQ(scalar("SELECT F FROM FECHAS ORDER BY F"),
        Value(QDateTime(QDate(1900, 1, 1), QTime(0, 0))));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM FECHAS WHERE B = 1"), Value(qint32(1)));
    EXPECT_FALSE(m_cnn->Execute(QStringLiteral("UPDATE FECHAS SET F = 'mañana' WHERE ID = 1")));
    EXPECT_EQ(native(), 241) << m_cnn->Errors().Item(0).Description().toStdString();
}

TEST_F(SqliteProvider, a_script_batch_goes_on_after_a_refused_row_and_rolls_back)
{
    qint64 affected = 0;
    const QString script
        = QStringLiteral("BEGIN TRANSACTION \r\r\r"
                         "\rINSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('X1', 'uno')"
                         "\rINSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('x1', 'dos')"
                         "\rINSERT INTO MA_CUENTAS (Codigo, Descripcion) VALUES ('X3', 'tres')\r");

    EXPECT_FALSE(m_cnn->Execute(script, &affected));

    EXPECT_EQ(affected, 2);
    ASSERT_GE(m_cnn->Errors().Count(), 1);
    EXPECT_EQ(native(), 2627);
    ASSERT_TRUE(m_cnn->Execute(QStringLiteral("ROLLBACK TRANSACTION")));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_CUENTAS WHERE Codigo LIKE 'x%'"), Value(qint32(0)));

    ASSERT_TRUE(m_cnn->Execute(QStringLiteral("BEGIN TRANSACTION \r\r\r\rINSERT INTO MA_CUENTAS "
                                              "(Codigo) VALUES ('X9')\r"),
        &affected));
    ASSERT_TRUE(m_cnn->Execute(QStringLiteral("COMMIT TRANSACTION")));
    EXPECT_FALSE(m_cnn->Execute(QStringLiteral("COMMIT TRANSACTION")));
    EXPECT_EQ(native(), 3902);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_CUENTAS WHERE Codigo = 'x9'"), Value(qint32(1)));
}

TEST_F(SqliteProvider, transactions_if_exists_and_untranslatable_statements)
{
    ASSERT_TRUE(m_cnn->BeginTrans());
    exec("IF NOT EXISTS (SELECT * FROM MA_CUENTAS WHERE Codigo = 'Q1') INSERT INTO "
         "MA_CUENTAS (Codigo) VALUES ('Q1')");
    exec("IF NOT EXISTS (SELECT * FROM MA_CUENTAS WHERE Codigo = 'q1') INSERT INTO "
         "MA_CUENTAS (Codigo) VALUES ('Q1')");
    ASSERT_TRUE(m_cnn->RollbackTrans());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MA_CUENTAS WHERE Codigo = 'Q1'"), Value(qint32(0)));

    EXPECT_FALSE(m_cnn->Execute(QStringLiteral("DECLARE @n int")));
    ASSERT_EQ(m_cnn->Errors().Count(), 1);
    EXPECT_EQ(m_cnn->Errors().Item(0).Number(), AdoErrorNumber::ErrorsInCommand);
    EXPECT_TRUE(m_cnn->Errors().Item(0).Description().contains(QStringLiteral("DECLARE")));
    // The next command clears what the last one left.
    exec("SELECT 1");
    EXPECT_EQ(m_cnn->Errors().Count(), 0);
}

TEST_F(SqliteProvider, execute_counts_rows_and_can_hand_back_the_rows)
{
    qint64 affected = -5;
    ASSERT_TRUE(m_cnn->Execute(QStringLiteral("UPDATE V_MA_ARTICULOS SET PUNTOPEDIDO = 1 WHERE "
                                              "IDARTICULO IN (SELECT TOP 3 IDARTICULO FROM "
                                              "V_MA_ARTICULOS ORDER BY IDARTICULO)"),
        &affected));
    EXPECT_EQ(affected, 3);

    AdoRecordset rs;
    ASSERT_TRUE(m_cnn->Execute(QStringLiteral("select  getDate() as fecha"), nullptr, -1, &rs));
    EXPECT_EQ(rs.Fields(QStringLiteral("fecha")).Value().type(), ValueType::Text);
    EXPECT_FALSE(rs.Eof());
}

TEST_F(SqliteProvider, schema_rowsets_list_tables_and_columns)
{
    const QList<Value> maCuentas { Value(QStringLiteral("DEMO")), Value(),
        Value(QStringLiteral("ma_cuentas")) };
    AdoRecordset rs;
    ASSERT_TRUE(m_cnn->OpenSchema(adSchemaTables, {}, rs));
    EXPECT_TRUE(valuesOf(rs, QStringLiteral("TABLE_NAME"))
                    .contains(QStringLiteral("ma_cuentas"), Qt::CaseInsensitive));

    ASSERT_TRUE(m_cnn->OpenSchema(adSchemaColumns, maCuentas, rs));
    EXPECT_EQ(valuesOf(rs, QStringLiteral("COLUMN_NAME")).join(u','),
        QStringLiteral("Codigo,CodigoOpcional,Descripcion,MedioDePago,TipoVista"));

    // Asked again after the table changed, the columns are those of now.
    exec("ALTER TABLE ma_cuentas ADD COLUMN Nueva varchar(10)");
    ASSERT_TRUE(m_cnn->OpenSchema(adSchemaColumns, maCuentas, rs));
    rs.MoveLast();
    EXPECT_EQ(rs.Fields(QStringLiteral("COLUMN_NAME")).Value(), Value(QStringLiteral("Nueva")));
}

TEST_F(SqliteProvider, forward_only_reads_100000_rows_holding_one_at_a_time)
{
    exec("CREATE TABLE MUCHOS (N int, T varchar(20))");
    exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < "
         "100000) INSERT INTO MUCHOS SELECT n, 'fila ' || n FROM c");
    AdoRecordset rs;
    ASSERT_TRUE(open(rs, "SELECT N, T FROM MUCHOS"));

    qint64 rows = 0;
    qint64 sum = 0;
    qsizetype most = 0;
    while (!rs.Eof()) {
        sum += rs.Fields(0).Value().toLongLong();
        most = qMax(most, rs.bufferedRowCount());
        ++rows;
        rs.MoveNext();
    }

    EXPECT_EQ(rows, 100000);
    EXPECT_EQ(sum, qint64(100000) * 100001 / 2);
    EXPECT_EQ(most, 1);
    // Past the first row MoveFirst runs the statement again.
    rs.MoveFirst();
    EXPECT_EQ(rs.Fields(QStringLiteral("n")).Value(), Value(qint32(1)));
    EXPECT_TRUE(rs.Close());
    // Closed, it holds nothing: the table can be dropped at once.
    exec("DROP TABLE MUCHOS");
}

// However the program ends, its connections are closed on the way out: the last changes are in
// the file itself, and no journal is left beside it.
TEST_F(SqliteProvider, ending_the_program_closes_the_connections_and_leaves_the_file_whole)
{
    m_cnn.reset();
    const QString marca = QStringLiteral("antes de Cerrar");

    EXPECT_EXIT(
        {
            auto cnn = m_provider->createConnection();
            const bool written = cnn->Open(sqliteText(m_file))
                && cnn->Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE "
                                               "CLAVE = (SELECT MIN(CLAVE) FROM TA_CONFIGURACION)")
                                    .arg(marca));
            // The program's end runs up to the exit itself; what the test process set up to be
            // cleaned at its end (folders other accounts use) stays the parent's to clean.
            static int status = 0;
            status = written ? 0 : 1;
            std::atexit([] { std::_Exit(status); });
            ExitProgramEnd().end(status);
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(journalsBeside(m_file), QStringList());
    EXPECT_EQ(onACopyOfTheFileAlone(m_file,
                  "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = (SELECT MIN(CLAVE) FROM "
                  "TA_CONFIGURACION)"),
        marca);
}

namespace {

struct CloseHook
{
    QtAdoProvider* provider;
    bool make;
    std::unique_ptr<AdoConnection> other;
};

// The end of a program whose first connection's close makes another connection (`make`) or
// destroys one still open: the exit status of the process, 0 when every connection was closed
// and the one destroyed is gone, 3 when the end still hangs after 10 s.
int endWithACloseThat(QtAdoProvider& provider, const QString& file, bool make)
{
    auto closing = provider.createConnection();
    sqlite3* handle = openedHandle(*closing, file);
    CloseHook hook { &provider, make, nullptr };
    if (!make) {
        hook.other = provider.createConnection();
        hook.other->Open(sqliteText(file));
    }
    // The close rolls the open transaction back, and the hook runs inside it.
    if (!handle || !closing->BeginTrans())
        return 2;
    sqlite3_rollback_hook(
        handle,
        [](void* data) {
            auto* h = static_cast<CloseHook*>(data);
            if (h->make)
                h->other = h->provider->createConnection();
            else
                h->other.reset();
        },
        &hook);
    std::promise<void> ended;
    std::thread([done = ended.get_future()] {
        if (done.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            std::_Exit(3);
    }).detach();

    QtAdoConnection::closeAll();

    ended.set_value();
    return closing->State() == adStateClosed && (make || !hook.other) ? 0 : 4;
}

} // namespace

// A close that makes or destroys another connection (here from SQLite's rollback hook, as any
// code a close runs may) does not hang the program's end.
TEST_F(SqliteProvider, the_end_closes_connections_that_a_close_makes_or_destroys)
{
    m_cnn.reset();
    for (const bool make : { true, false }) {
        SCOPED_TRACE(make ? "made during a close" : "destroyed during a close");

        EXPECT_EXIT(std::_Exit(endWithACloseThat(*m_provider, m_file, make)),
            ::testing::ExitedWithCode(0), "");
    }
}

// The last connection out puts the file back in its own journal: a copy of the file alone is the
// whole database, and it can be read where no journal can be made (a read-only folder or mount).
TEST_F(SqliteProvider, the_last_connection_out_leaves_the_file_whole_in_its_own_journal)
{
    auto second = m_provider->createConnection();
    ASSERT_TRUE(second->Open(sqliteText(m_file)));
    exec("CREATE TABLE HECHO (N int)");
    exec("INSERT INTO HECHO VALUES (7)");

    ASSERT_TRUE(m_cnn->Close());
    // The other one is still on the file: the write-ahead journal stays for it.
    EXPECT_TRUE(QFileInfo::exists(m_file + QStringLiteral("-wal")));
    ASSERT_TRUE(second->Close());

    EXPECT_EQ(journalsBeside(m_file), QStringList());
    // Bytes 18 and 19 of the header: 1 for the rollback journal, 2 for the write-ahead one.
    EXPECT_EQ(fileBytes(m_file).mid(18, 2), QByteArray("\x01\x01", 2));
    EXPECT_EQ(onACopyOfTheFileAlone(m_file, "SELECT N FROM HECHO"), QStringLiteral("7"));
}

// A path that holds no database is refused with one message saying what is there, and left as
// it is: SQLite would make an empty file a new database, and a FIFO opened to read would wait.
TEST_F(SqliteProvider, a_path_that_holds_no_database_is_refused_saying_what_it_is)
{
    const QDir dir(m_dir.path());
    const QString fifo = dir.filePath(QStringLiteral("TUBERIA.db"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString link = dir.filePath(QStringLiteral("ENLACE.db"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("NADA.db")), link));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("CARPETA.db")));
    const struct
    {
        QString path;
        std::optional<QByteArray> bytes; // a regular file's contents
        QString message;
    } rows[] = {
        { dir.filePath(QStringLiteral("VACIO.db")), QByteArray(),
            QStringLiteral("El archivo \"%1\" no es una base de datos.") },
        { dir.filePath(QStringLiteral("TEXTO.db")),
            QByteArray("Lista de precios\nArticulo;Precio\n"),
            QStringLiteral("El archivo \"%1\" no es una base de datos.") },
        // A database's first bytes and then none of its pages: told without SQLite's English.
        { dir.filePath(QStringLiteral("CORTADO.db")), QByteArray("SQLite format 3\0basura", 22),
            QStringLiteral("No se puede abrir la base de datos \"%1\": El archivo no es una base "
                           "de datos.") },
        { link, std::nullopt,
            QStringLiteral("No se puede abrir la base de datos \"%1\": es un enlace a un archivo "
                           "que no existe.") },
        { dir.filePath(QStringLiteral("CARPETA.db")), std::nullopt,
            QStringLiteral("No se puede abrir la base de datos \"%1\": es una carpeta, no un "
                           "archivo.") },
        { fifo, std::nullopt,
            QStringLiteral("No se puede abrir la base de datos \"%1\": es una tubería con nombre "
                           "(FIFO), no un archivo.") },
        { QStringLiteral("/dev/null"), std::nullopt,
            QStringLiteral("No se puede abrir la base de datos \"%1\": es un dispositivo, no un "
                           "archivo.") },
        { QStringLiteral("/dev/zero"), std::nullopt,
            QStringLiteral("No se puede abrir la base de datos \"%1\": es un dispositivo, no un "
                           "archivo.") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        if (row.bytes) {
            QFile file(row.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*row.bytes);
        }
        auto cnn = m_provider->createConnection();

        EXPECT_FALSE(cnn->Open(sqliteText(row.path)));

        EXPECT_EQ(cnn->LastError().description(), row.message.arg(row.path));
        EXPECT_EQ(cnn->State(), adStateClosed);
        if (row.bytes) {
            EXPECT_EQ(fileBytes(row.path), *row.bytes);
        }
        EXPECT_EQ(journalsBeside(row.path), QStringList());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("NADA.db"))));
}

// A file with two names on the disk, used by both at once, is read by each and written by none:
// SQLite keeps a journal beside each name, and two writers by two names damage the file.
TEST_F(SqliteProvider, a_file_with_two_names_is_read_by_both_and_written_by_neither)
{
    m_cnn.reset();
    const QString other = m_dir.filePath(QStringLiteral("DEMO2.db"));
    ASSERT_EQ(
        ::link(QFile::encodeName(m_file).constData(), QFile::encodeName(other).constData()), 0);
    const QByteArray before = fileBytes(m_file);
    std::unique_ptr<AdoConnection> both[]
        = { m_provider->createConnection(), m_provider->createConnection() };
    ASSERT_TRUE(both[0]->Open(sqliteText(m_file)))
        << both[0]->LastError().description().toStdString();
    ASSERT_TRUE(both[1]->Open(sqliteText(other)))
        << both[1]->LastError().description().toStdString();

    for (const auto& cnn : both) {
        AdoRecordset rs;
        ASSERT_TRUE(rs.Open(QStringLiteral("SELECT COUNT(*) FROM TA_CONFIGURACION"), cnn.get()));
        EXPECT_GT(rs.Fields(0).Value().toLongLong(), 0);
        rs.Close();
        EXPECT_FALSE(cnn->Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'x'")));
        EXPECT_TRUE(cnn->LastError().description().startsWith(
            QStringLiteral("No se puede escribir en la base de datos: el archivo tiene otro "
                           "nombre en el disco (un enlace duro)")))
            << cnn->LastError().description().toStdString();
    }
    for (const auto& cnn : both)
        cnn->Close();

    EXPECT_EQ(fileBytes(m_file), before);
    EXPECT_EQ(journalsBeside(m_file) + journalsBeside(other), QStringList());

    // Left with a write-ahead journal, its files may lie beside the other name: not read.
    sqlite3* shell = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &shell), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(shell, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(shell);
    auto cnn = m_provider->createConnection();

    EXPECT_FALSE(cnn->Open(sqliteText(other)));

    EXPECT_TRUE(cnn->LastError().description().endsWith(QStringLiteral(
        "Deje al archivo un solo nombre, y ábrala y ciérrela una vez por ese nombre.")))
        << cnn->LastError().description().toStdString();
}

namespace {

// A file's journal made elsewhere and copied while its connection is still open, as a run killed
// there leaves it: its write-ahead journal ("wal") of every price at 4242.42, or a rollback
// journal ("journal") holding the pages of a committed change to 4242.42 while a later change
// spilled into the file, which rolling the journal back writes into whatever file it lies beside.
// Written to `journal`; for "shm", a shared-memory file of 32 KiB of "x".
bool madeJournal(
    const QString& database, const QString& folder, const char* kind, const QString& journal)
{
    if (qstrcmp(kind, "shm") == 0) {
        // Whatever the file holds, SQLite would make it its index.
        QFile index(journal);
        return index.open(QIODevice::WriteOnly) && index.write(QByteArray(32768, 'x')) == 32768;
    }
    const QString copy = folder + QStringLiteral("/hecho.db");
    QFile::remove(copy);
    QFile::remove(journal);
    if (!QFile::copy(database, copy))
        return false;
    sqlite3* db = nullptr;
    bool made = sqlite3_open(QFile::encodeName(copy).constData(), &db) == SQLITE_OK;
    registerSqliteText(db);
    const bool wal = qstrcmp(kind, "wal") == 0;
    for (const char* sql : { wal ? "PRAGMA journal_mode = WAL" : "PRAGMA journal_mode = DELETE",
             "PRAGMA wal_autocheckpoint = 0", "UPDATE MA_PRECIOS SET PRECIO1 = 4242.42",
             wal ? "" : "PRAGMA cache_size = 1", wal ? "" : "BEGIN",
             wal ? "" : "UPDATE MA_PRECIOS SET PRECIO1 = PRECIO1 + 1" })
        made = made && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    const QString left = copy + (wal ? QStringLiteral("-wal") : QStringLiteral("-journal"));
    made = made && QFile::exists(left) && QFile::copy(left, journal);
    sqlite3_close(db);
    QFile::remove(copy);
    return made;
}

bool ponEn(const QString& ruta, uid_t dueno, gid_t grupo, mode_t modo)
{
    const QByteArray nombre = QFile::encodeName(ruta);
    return ::lchown(nombre.constData(), dueno, grupo) == 0
        && (S_ISLNK(modo) || ::chmod(nombre.constData(), modo) == 0);
}

// Runs the shell command `orden` as root with the file `ruta` as $1.
bool enShell(const char* orden, const QString& ruta)
{
    return QProcess::execute(QStringLiteral("/bin/sh"),
               { QStringLiteral("-c"), QLatin1String(orden), QStringLiteral("sh"), ruta })
        == 0;
}

// The shop's accounts as the system lists them for the runs a test starts: "cajero" (uid 1234)
// and "repositor" (uid 1235), both of the group "tienda" (4321) unless `repositorEnTienda` is
// false, and "repositor" alone of "deposito" (4322). Each run reads the prices as lector_precios
// does (see there), with the groups the lists give its account or those the test gives it.
class CuentasTienda
{
public:
    explicit CuentasTienda(bool repositorEnTienda = true)
        : m_cuentas(m_listas.path())
    {
        m_cuentas.addAccount(1234, QStringLiteral("cajero"));
        m_cuentas.addAccount(1235, QStringLiteral("repositor"));
        m_cuentas.addGroup(4321, QStringLiteral("tienda"),
            repositorEnTienda
                ? QStringList { QStringLiteral("cajero"), QStringLiteral("repositor") }
                : QStringList { QStringLiteral("cajero") });
        m_cuentas.addGroup(4322, QStringLiteral("deposito"), { QStringLiteral("repositor") });
    }

    struct Lectura
    {
        int salida;
        QString dice; // its output, or its error output when it failed
    };

    // Starts a run of `cuenta` on `base`; with `precio`, every price is set to it first.
    void empieza(QProcess& run, uid_t cuenta, const QString& base, const char* precio = nullptr,
        const std::vector<gid_t>& grupos = {}) const
    {
        m_cuentas.start(run, cuenta, QStringLiteral(RP_LECTOR_PRECIOS),
            precio ? QStringList { base, QLatin1String(precio) } : QStringList { base }, grupos);
    }

    static Lectura termina(QProcess& run)
    {
        run.waitForFinished(60000);
        return { run.exitCode(),
            QString::fromUtf8(
                run.exitCode() == 0 ? run.readAllStandardOutput() : run.readAllStandardError())
                .trimmed() };
    }

    Lectura lee(uid_t cuenta, const QString& base, const char* precio = nullptr,
        const std::vector<gid_t>& grupos = {}) const
    {
        QProcess run;
        empieza(run, cuenta, base, precio, grupos);
        return termina(run);
    }

    // A run of `cuenta` that sets every price to `precio` and keeps the file open; its line, or
    // its error output when it ended.
    QString sostiene(QProcess& run, uid_t cuenta, const QString& base, const char* precio,
        const std::vector<gid_t>& grupos = {}) const
    {
        m_cuentas.start(run, cuenta, QStringLiteral(RP_LECTOR_PRECIOS),
            { base, QLatin1String(precio), QStringLiteral("espera") }, grupos);
        while (!run.canReadLine() && run.waitForReadyRead(30000)) { }
        return run.canReadLine() ? QString::fromUtf8(run.readLine()).trimmed()
                                 : QString::fromUtf8(run.readAllStandardError());
    }

    // Whether a process of `cuenta` may open `ruta` to write, the kernel answering.
    bool escribe(uid_t cuenta, const QString& ruta) const
    {
        QProcess run;
        m_cuentas.start(run, cuenta, QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("[ -w \"$1\" ]"), QStringLiteral("sh"), ruta });
        run.waitForFinished(30000);
        return run.exitCode() == 0;
    }

private:
    QTemporaryDir m_listas;
    testsupport::SystemAccounts m_cuentas;
};

#define NECESITA_CUENTAS()                                                                         \
    if (!testsupport::mayPlayAnotherAccount()) {                                                   \
        ASSERT_NE(qEnvironmentVariable("CI"), QStringLiteral("true")) << "CI runs as root";        \
        GTEST_SKIP() << "the accounts run as uids 1234 and 1235 (setpriv)";                        \
    }

} // namespace

// What stands beside the database at a journal's name before a run opens it is judged before
// SQLite reads anything: a file of an account that may not write the database (the kernel's
// answer, the mask of the access list bounding the group whether the list names anyone or not)
// or that is no journal of the file's own (a second name of another file, a FIFO) is refused,
// naming it, and the file keeps its prices and stays whole. A journal of an account that may
// write it, the owner's own killed run's or a member's of a group that writes, is taken in.
TEST_F(SqliteProvider, a_file_at_a_journal_s_name_is_taken_in_only_from_who_may_write_the_file)
{
    NECESITA_CUENTAS();
    m_cnn.reset();
    const CuentasTienda tienda;
    const QString limpio = m_dir.filePath(QStringLiteral("limpio.db"));
    ASSERT_TRUE(QFile::copy(m_file, limpio));
    const QString ajeno = QStringLiteral(", del usuario repositor, que no puede escribir la base");
    const QString segundo = QStringLiteral(", que tiene otro nombre en el disco (un enlace duro)");
    const QString tuberia = QStringLiteral(", que es una tubería con nombre (FIFO), no un archivo");
    // The group kept from writing by a mask that a removed entry left, or set by hand.
    const char* mascaraQueQueda
        = "setfacl -m u:1236:rw- \"$1\" && setfacl -x u:1236 \"$1\" && chmod g-w \"$1\"";
    const char* mascaraQueLee = "setfacl -m m::r-- \"$1\"";
    const struct
    {
        const char* caso;
        mode_t carpeta; // root's, of the group "tienda"
        gid_t grupo; // of cajero's database, 0664 before `lista`
        const char* lista; // a shell command on the database
        const char* diario; // wal, journal, vacios (empty -wal and -shm), enlace, segundo, fifo
        uid_t dueno; // of what stands there
        const QString* dice; // after the journal's name; null when it is taken in
    } filas[] = {
        { "a reader's write-ahead journal", 01777, 1234, nullptr, "wal", 1235, &ajeno },
        { "a reader's hot rollback journal", 01777, 1234, nullptr, "journal", 1235, &ajeno },
        { "a reader's empty journal files", 01777, 1234, nullptr, "vacios", 1235, &ajeno },
        // Told by the link's owner, not by what it leads to.
        { "a reader's link to the database", 01777, 1234, nullptr, "enlace", 1235, &ajeno },
        { "an entry that lets the member only read", 01777, 4321, "setfacl -m u:1235:r-- \"$1\"",
            "wal", 1235, &ajeno },
        { "a mask left alone, write-ahead", 01777, 4321, mascaraQueQueda, "wal", 1235, &ajeno },
        { "a mask left alone, hot journal", 02775, 4321, mascaraQueQueda, "journal", 1235, &ajeno },
        { "a mask that reads, write-ahead", 02775, 4321, mascaraQueLee, "wal", 1235, &ajeno },
        { "a mask that reads, hot journal", 01777, 4321, mascaraQueLee, "journal", 1235, &ajeno },
        { "the owner's second name of another file", 01777, 1234, nullptr, "segundo", 1234,
            &segundo },
        { "the owner's FIFO", 01777, 1234, nullptr, "fifo", 1234, &tuberia },
        { "the owner's killed run's write-ahead journal", 01777, 1234, nullptr, "wal", 1234,
            nullptr },
        { "a member's write-ahead journal, the mask letting the group write", 01777, 4321,
            "setfacl -m u:1236:rw- \"$1\"", "wal", 1235, nullptr },
    };
    for (const auto& f : filas) {
        SCOPED_TRACE(f.caso);
        for (const QString& dejado : journalsBeside(m_file))
            QFile::remove(dejado);
        QFile::remove(m_file);
        ASSERT_TRUE(QFile::copy(limpio, m_file));
        ASSERT_TRUE(ponEn(m_dir.path(), 0, 4321, f.carpeta));
        ASSERT_TRUE(ponEn(m_file, 1234, f.grupo, 0664));
        ASSERT_TRUE(!f.lista || enShell(f.lista, m_file));
        const QByteArray antes = fileBytes(m_file);
        const QString diario = m_file
            + (qstrcmp(f.diario, "wal") == 0 || qstrcmp(f.diario, "segundo") == 0
                    ? QStringLiteral("-wal")
                    : QStringLiteral("-journal"));
        const std::map<QByteArray, const char*> planta {
            { "vacios", ": > \"$1-wal\" && : > \"$1-shm\" && chown 1235 \"$1-shm\"" },
            { "enlace", "ln -s \"$1\" \"$1-journal\"" },
            { "segundo", "echo otro > \"$1.txt\" && ln \"$1.txt\" \"$1-wal\"" },
            { "fifo", "mkfifo -m 600 \"$1-journal\"" },
        };
        if (planta.count(f.diario)) {
            ASSERT_TRUE(enShell(planta.at(f.diario), m_file));
        } else {
            ASSERT_TRUE(madeJournal(m_file, m_dir.path(), f.diario, diario));
        }
        const bool vacio = qstrcmp(f.diario, "vacios") == 0;
        ASSERT_TRUE(ponEn(vacio ? m_file + QStringLiteral("-wal") : diario, f.dueno, f.dueno,
            QFileInfo(diario).isSymLink() ? S_IFLNK : 0666));

        const CuentasTienda::Lectura run = tienda.lee(1234, m_file);

        if (f.dice) {
            EXPECT_EQ(run.salida, 1);
            EXPECT_TRUE(run.dice.startsWith(
                QStringLiteral("No se abre la base de datos \"%1\": a su lado está \"%2\"")
                    .arg(m_file, vacio ? m_file + QStringLiteral("-wal") : diario)
                + *f.dice))
                << run.dice.toStdString();
            EXPECT_TRUE(fileBytes(m_file) == antes) << "the file was changed";
        } else {
            EXPECT_EQ(run.salida, 0) << run.dice.toStdString();
            EXPECT_EQ(run.dice.section(u' ', 2), run.dice.section(u' ', 0, 0));
        }
        EXPECT_EQ(onACopyOfTheFileAlone(m_file, "PRAGMA integrity_check"), QStringLiteral("ok"));
    }
}

// Races of another account (uid 1235) against the owner's run (uid 1234) in a folder open to
// every account: started before the run and told by the system the moment the run first closes
// the database (after reading its header), it puts a file of its own at a journal's name (a
// second name of a journal it made, or a link to it). Whenever it comes, before SQLite opens the
// journal or while it works, it is never used and never waited on: the run either ends before
// it and reads the prices as they are, or ends 1 naming it and its account, and the file holds
// its prices and is whole. The same for the owner's link, in a folder of its own, to the file in
// the shared one (SQLite keeps the journals beside the file itself), for a second name of a file
// of the owner's own, and for the owner's FIFO at a journal's name or at the database's own.
TEST_F(SqliteProvider, a_file_put_at_a_journal_s_name_while_a_run_opens_it_is_not_used)
{
    NECESITA_CUENTAS();
    m_cnn.reset();
    const QString carpeta = m_dir.path();
    const QString ajena = m_dir.filePath(QStringLiteral("ajena"));
    const QString privada = m_dir.filePath(QStringLiteral("privada"));
    const QString limpio = m_dir.filePath(QStringLiteral("limpio.db"));
    ASSERT_TRUE(QDir().mkdir(ajena) && QDir().mkdir(privada));
    ASSERT_TRUE(QFile::link(m_file, privada + QStringLiteral("/DEMO.db")));
    for (const auto& [nombre, cuenta, modo] :
        { std::tuple(carpeta, 0, 01777), std::tuple(ajena, 1235, 0755),
            std::tuple(privada, 1234, 0700), std::tuple(m_file, 1234, 0644) })
        ASSERT_TRUE(ponEn(nombre, uid_t(cuenta), gid_t(cuenta), mode_t(modo)));
    ASSERT_TRUE(QFile::copy(m_file, limpio));
    const auto leePrecios = [&](const QString& base) {
        QProcess run;
        testsupport::startAsAccount(run, 1234, QStringLiteral(RP_LECTOR_PRECIOS), { base });
        return CuentasTienda::termina(run);
    };
    const CuentasTienda::Lectura antes = leePrecios(m_file);
    ASSERT_EQ(antes.salida, 0) << antes.dice.toStdString();
    const QString vigia = QStringLiteral(
        "import ctypes, os, select, struct, sys\n"
        "carpeta, nombre, hecho, diario, como = sys.argv[1:6]\n"
        "libc = ctypes.CDLL(None, use_errno=True)\n"
        "fd = libc.inotify_init1(os.O_CLOEXEC)\n"
        "if fd < 0 or libc.inotify_add_watch(fd, carpeta.encode(), 0x10) < 0: sys.exit(3)\n"
        "print('vigilando', flush=True)\n"
        "while select.select([fd], [], [], 30)[0]:\n"
        "    datos = os.read(fd, 65536)\n"
        "    while datos:\n"
        "        largo = struct.unpack_from('iIII', datos)[3]\n"
        "        if datos[16:16 + largo].rstrip(b'\\0') == nombre.encode():\n"
        "            if como == 'enlace': os.link(hecho, diario)\n"
        "            elif como == 'simbolico': os.symlink(hecho, diario)\n"
        "            else: os.mkfifo(hecho); os.rename(hecho, diario)\n"
        "            sys.exit(0)\n"
        "        datos = datos[16 + largo:]\n"
        "sys.exit(4)\n");
    const QString ajeno = QStringLiteral("\", del usuario 1235");
    const QString segundoNombre = QStringLiteral("\", que tiene otro nombre en el disco");
    const QString tuberia = QStringLiteral("\", que es una tubería con nombre (FIFO)");
    const QString propia = QStringLiteral("lo que hay con su nombre, del usuario 1234, es una "
                                          "tubería con nombre (FIFO), no un archivo.");
    const struct
    {
        const char* caso;
        const char* diario; // wal, journal, shm, or "" for the database itself
        const char* como; // enlace (a second name), simbolico (a link), tuberia (a FIFO)
        QString base; // as the owner's run names it
        uid_t dueno; // of what is put there
        const QString& dice; // after the journal's name, when the run is refused
    } filas[] = {
        { "a write-ahead journal", "wal", "enlace", m_file, 1235, ajeno },
        { "a hot rollback journal", "journal", "enlace", m_file, 1235, ajeno },
        { "a write-ahead journal, the file opened by a link", "wal", "enlace",
            privada + QStringLiteral("/DEMO.db"), 1235, ajeno },
        { "a hot rollback journal, the file opened by a link", "journal", "enlace",
            privada + QStringLiteral("/DEMO.db"), 1235, ajeno },
        { "a shared-memory file", "shm", "enlace", m_file, 1235, ajeno },
        { "another account's link to the owner's journal", "journal", "simbolico", m_file, 1235,
            ajeno },
        { "a second name of the owner's file as the shared-memory file", "shm", "enlace", m_file,
            1234, segundoNombre },
        { "the owner's FIFO at the write-ahead journal's name", "wal", "tuberia", m_file, 1234,
            tuberia },
        { "the owner's FIFO at the database's name", "", "tuberia", m_file, 1234, propia },
    };
    for (const auto& f : filas) {
        SCOPED_TRACE(f.caso);
        const bool base = !*f.diario;
        const QString hecho = ajena + QStringLiteral("/hecho-") + QLatin1String(f.diario);
        const QString diario = base ? m_file : m_file + u'-' + QLatin1String(f.diario);
        const QString vigilada = base ? carpeta : ajena;
        // A link leads to the owner's own journal: followed, it would be taken in.
        const bool simbolico = qstrcmp(f.como, "simbolico") == 0;
        if (qstrcmp(f.como, "tuberia") != 0) {
            ASSERT_TRUE(madeJournal(m_file, m_dir.path(), f.diario, hecho));
            ASSERT_TRUE(ponEn(hecho, simbolico ? 1234 : f.dueno, f.dueno, 0666));
        }
        ASSERT_TRUE(ponEn(ajena, f.dueno, f.dueno, 0755));
        const QByteArray plantado = fileBytes(hecho);
        int rechazadas = 0;
        for (int vuelta = 0; vuelta < 10; ++vuelta) {
            SCOPED_TRACE(vuelta);
            QProcess planta;
            testsupport::startAsAccount(planta, f.dueno, QStringLiteral("/usr/bin/python3"),
                { QStringLiteral("-c"), vigia, carpeta, QStringLiteral("DEMO.db"),
                    qstrcmp(f.como, "tuberia") == 0 ? vigilada + QStringLiteral("/tuberia") : hecho,
                    diario, QLatin1String(f.como) });
            while (!planta.canReadLine() && planta.waitForReadyRead(10000)) { }
            ASSERT_EQ(planta.readLine(), QByteArray("vigilando\n"));

            const CuentasTienda::Lectura run = leePrecios(f.base);

            if (!planta.waitForFinished(2000))
                planta.kill();
            planta.waitForFinished();
            if (run.salida == 0) {
                EXPECT_EQ(run.dice, antes.dice);
            } else {
                ++rechazadas;
                EXPECT_EQ(run.salida, 1);
                EXPECT_TRUE(run.dice.contains(base ? f.dice : diario + f.dice))
                    << run.dice.toStdString();
            }
            EXPECT_TRUE(fileBytes(hecho) == plantado) << "the file put there was written";
            for (const QString& dejado : journalsBeside(m_file) + QStringList { diario })
                QFile::remove(dejado);
            if (base || !QFileInfo::exists(m_file)) {
                ASSERT_TRUE(QFile::copy(limpio, m_file));
                ASSERT_TRUE(ponEn(m_file, 1234, 1234, 0644));
            }
        }
        // It came in time at least once: the race was run.
        EXPECT_GT(rechazadas, 0);
    }
    const CuentasTienda::Lectura despues = leePrecios(m_file);
    EXPECT_EQ(despues.dice, antes.dice);
    EXPECT_EQ(onACopyOfTheFileAlone(m_file, "PRAGMA integrity_check"), QStringLiteral("ok"));
}

// Accounts the database lets write share what SQLite keeps beside it while one has it open,
// whoever made it, and in whatever folder: the runs of one hold it open having set every price
// (or are killed so), the other's run reads those prices and sets its own, by turns, and what
// the first made is written by exactly the accounts that may write the database, whatever list
// the folder gives new files. An account that may only read the database is told so, and may not
// write what the owner made beside it either.
TEST_F(SqliteProvider, accounts_that_may_write_a_database_use_each_other_s_journals)
{
    NECESITA_CUENTAS();
    m_cnn.reset();
    const CuentasTienda tienda;
    const struct
    {
        const char* caso;
        mode_t carpeta; // root's, of the group "tienda"
        const char* defecto; // a shell command setting the folder's default access list, if any
        gid_t grupo; // of cajero's database
        mode_t modo;
        const char* lista; // a shell command setting the database's access list, if any
        bool matar; // the first run is killed, leaving what it made
        bool comparte; // the other account may write the database
    } filas[] = {
        { "an access list lets the other account write", 01777, nullptr, 1234, 0644,
            "setfacl -m u:1235:rw- \"$1\"", false, true },
        { "a group's database in a folder its group writes", 0775, nullptr, 4321, 0664, nullptr,
            false, true },
        { "a group's database in a sticky folder, its first run killed", 01777, nullptr, 4321, 0664,
            nullptr, true, true },
        // What cajero makes keeps its own group: the database's is named in its list.
        { "the owner is not of the file's group", 01777, nullptr, 4322, 0664, nullptr, true, true },
        // New files would let repositor only read them.
        { "a default list reads only, the first run killed", 0777,
            "setfacl -m d:u:1235:r-x \"${1%/*}\"", 1234, 0666, nullptr, true, true },
        // New files would let repositor write them.
        { "a default list writes, the other may only read", 0775,
            "setfacl -m d:u:1235:rw- \"${1%/*}\"", 1234, 0664, nullptr, true, false },
    };
    const char* precios[] = { "1111", "2222", "3333" };
    const char* otros[] = { "5555", "6666", "7777" };
    for (const auto& f : filas) {
        SCOPED_TRACE(f.caso);
        ASSERT_TRUE(ponEn(m_dir.path(), 0, 4321, f.carpeta));
        ASSERT_TRUE(enShell("setfacl -b \"$1\" \"${1%/*}\"", m_file));
        ASSERT_TRUE(!f.defecto || enShell(f.defecto, m_file));
        ASSERT_TRUE(ponEn(m_file, 1234, f.grupo, f.modo));
        ASSERT_TRUE(!f.lista || enShell(f.lista, m_file));
        for (int vuelta = 0; vuelta < (f.comparte ? 3 : 1); ++vuelta) {
            SCOPED_TRACE(vuelta);
            const uid_t primera = vuelta % 2 ? 1235 : 1234;
            const uid_t otra = vuelta % 2 ? 1234 : 1235;
            QProcess titular;
            const QString escrito = tienda.sostiene(titular, primera, m_file, precios[vuelta]);
            ASSERT_TRUE(escrito.endsWith(QStringLiteral(" 0"))) << escrito.toStdString();
            if (f.matar) {
                titular.kill();
                titular.waitForFinished();
            }
            for (const uid_t cuenta : { primera, otra }) {
                for (const char* junto : { "-wal", "-shm" })
                    EXPECT_EQ(tienda.escribe(cuenta, m_file + QLatin1String(junto)),
                        tienda.escribe(cuenta, m_file))
                        << junto << " by " << cuenta;
            }

            const CuentasTienda::Lectura visto = tienda.lee(otra, m_file);
            const CuentasTienda::Lectura cambiado = tienda.lee(otra, m_file, otros[vuelta]);

            EXPECT_EQ(visto.salida, 0) << visto.dice.toStdString();
            EXPECT_EQ(visto.dice, escrito);
            if (f.comparte) {
                EXPECT_EQ(cambiado.salida, 0) << cambiado.dice.toStdString();
                EXPECT_EQ(cambiado.dice,
                    visto.dice.section(u' ', 0, 0) + u' '
                        + QString::number(visto.dice.section(u' ', 0, 0).toLongLong()
                            * QByteArray(otros[vuelta]).toLongLong())
                        + QStringLiteral(" 0"));
            } else {
                EXPECT_EQ(cambiado.salida, 1);
                EXPECT_TRUE(
                    cambiado.dice.contains(QStringLiteral("es de solo lectura para este usuario")))
                    << cambiado.dice.toStdString();
            }
            if (!f.matar) {
                titular.closeWriteChannel();
                ASSERT_TRUE(titular.waitForFinished(30000));
                EXPECT_EQ(titular.exitCode(), 0) << titular.readAllStandardError().toStdString();
            }
        }
        for (const QString& dejado : journalsBeside(m_file))
            QFile::remove(dejado);
        EXPECT_EQ(onACopyOfTheFileAlone(m_file, "PRAGMA integrity_check"), QStringLiteral("ok"));
    }
}

// A run whose groups the system's lists do not tell (an account they have no name for, or one
// taken out of the database's group while its run keeps it) judges what it made by its own: its
// runs end 0, the second beside the first's journals too, and leave nothing, so the other
// accounts' runs after them end 0.
TEST_F(SqliteProvider, a_run_whose_groups_the_lists_do_not_tell_takes_its_own_journals)
{
    NECESITA_CUENTAS();
    m_cnn.reset();
    ASSERT_TRUE(ponEn(m_dir.path(), 0, 0, 01777));
    ASSERT_TRUE(ponEn(m_file, 1234, 4321, 0664));
    const struct
    {
        const char* caso;
        uid_t cuenta;
        std::vector<gid_t> grupos;
        bool enTienda; // the lists have repositor in "tienda"
    } filas[] = {
        { "an account the system has no name for", 1240, { 4321 }, true },
        { "repositor taken out of the group, its run keeping it", 1235, { 1235, 4321 }, false },
    };
    for (const auto& f : filas) {
        SCOPED_TRACE(f.caso);
        const CuentasTienda tienda(f.enTienda);
        QProcess primera;
        const QString escrito = tienda.sostiene(primera, f.cuenta, m_file, "1111", f.grupos);

        const CuentasTienda::Lectura segunda = tienda.lee(f.cuenta, m_file, "2222", f.grupos);
        primera.closeWriteChannel();
        primera.waitForFinished(30000);
        const QStringList dejados = journalsBeside(m_file);
        const CuentasTienda::Lectura otra = tienda.lee(1234, m_file, "3333");

        EXPECT_TRUE(escrito.endsWith(QStringLiteral(" 0"))) << escrito.toStdString();
        EXPECT_EQ(segunda.salida, 0) << segunda.dice.toStdString();
        EXPECT_EQ(primera.exitCode(), 0);
        EXPECT_EQ(dejados, QStringList());
        EXPECT_EQ(otra.salida, 0) << otra.dice.toStdString();
    }
}

// Two members of the database's group starting at once, in a folder of the group's without the
// setgid bit and in one open to every account: what one makes beside the database is already the
// group's, with the database's writers, when the other finds it. Both runs end 0, every round.
TEST_F(SqliteProvider, two_members_of_the_group_starting_at_once_both_write)
{
    NECESITA_CUENTAS();
    m_cnn.reset();
    const CuentasTienda tienda;
    ASSERT_TRUE(ponEn(m_file, 1234, 4321, 0664));
    for (const mode_t carpeta : { mode_t(0775), mode_t(01777) }) {
        ASSERT_TRUE(ponEn(m_dir.path(), 0, 4321, carpeta));
        for (int vuelta = 0; vuelta < 30; ++vuelta) {
            SCOPED_TRACE(QStringLiteral("carpeta %1, vuelta %2")
                             .arg(carpeta, 0, 8)
                             .arg(vuelta)
                             .toStdString());
            QProcess runs[2];
            tienda.empieza(runs[0], 1234, m_file, "1111");
            tienda.empieza(runs[1], 1235, m_file, "2222");
            for (QProcess& run : runs) {
                const CuentasTienda::Lectura leida = CuentasTienda::termina(run);
                EXPECT_EQ(leida.salida, 0) << leida.dice.toStdString();
            }
        }
    }
}

// Failures of the file itself come in the program's words alone: SQLite's English would only
// puzzle the operator.
TEST_F(SqliteProvider, failures_of_the_file_itself_are_told_in_spanish)
{
    exec("CREATE TABLE GRANDE (T text)");
    const struct
    {
        const char* setting;
        const char* text;
    } rows[] = {
        // No page more than the file has: as a full disk.
        { "PRAGMA max_page_count = 1",
            "La base de datos o el disco están llenos: el cambio no se guardó." },
        { "PRAGMA query_only = 1",
            "No se puede escribir en la base de datos: es de solo lectura para este usuario (el "
            "archivo o su carpeta)." },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.setting);
        reopen();
        exec(QString::fromUtf8(row.setting));

        EXPECT_FALSE(m_cnn->Execute(
            QStringLiteral("INSERT INTO GRANDE VALUES ('%1')").arg(QString(20000, u'x'))));

        EXPECT_EQ(m_cnn->LastError().description(), QString::fromUtf8(row.text));
    }
}

// The judge's sentence goes with the failure it caused, on that connection alone, whether the
// connection writes or only reads (SQLite takes a journal it cannot open for one to roll back,
// which a reader may not): once the file is gone, later failures of the same connection (of a
// statement, of a file it cannot open) and another connection's failure on the same database are
// told as themselves.
TEST(SqliteJournalGuard, a_refusal_is_told_with_its_own_failure_alone)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.filePath(QStringLiteral("a.db")));
    const QByteArray attach
        = "ATTACH '" + QFile::encodeName(dir.filePath(QStringLiteral("no/b.db"))) + "' AS b";
    sqlite3* db = nullptr;
    sqlite3* reader = nullptr;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(base.constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_open_v2(base.constData(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_open(base.constData(), &other), SQLITE_OK);
    ASSERT_EQ(::mkfifo((base + "-journal").constData(), 0600), 0);

    QStringList refused;
    for (sqlite3* c : { db, reader }) {
        EXPECT_NE(sqlite3_exec(c, "SELECT * FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
        refused << SqliteJournalGuard::refusalOf(c);
    }
    ASSERT_EQ(::unlink((base + "-journal").constData()), 0);
    EXPECT_EQ(sqlite3_exec(db, "SELECT * FROM nada", nullptr, nullptr, nullptr), SQLITE_ERROR);
    const QString afterAnother = SqliteJournalGuard::refusalOf(db);
    EXPECT_EQ(sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr), SQLITE_CANTOPEN);
    EXPECT_EQ(sqlite3_exec(other, attach.constData(), nullptr, nullptr, nullptr), SQLITE_CANTOPEN);

    for (const QString& r : refused)
        EXPECT_TRUE(r.contains(QStringLiteral("tubería con nombre (FIFO)"))) << r.toStdString();
    EXPECT_EQ(afterAnother, QString());
    EXPECT_EQ(SqliteJournalGuard::refusalOf(db), QString());
    EXPECT_EQ(SqliteJournalGuard::refusalOf(other), QString());
    for (sqlite3* c : { other, reader, db })
        sqlite3_close(c);
}

// An insert of many rows in one text is one shape: a second one writes its own rows from the
// statement compiled for the first. Such shapes stay compiled a few at a time: of ten more of
// other lengths, eight at most. A closed engine lets its kept statements go with its connection:
// opened again on another file, it reads that file.
TEST(SqliteEngineReopen, a_long_insert_writes_its_own_rows_and_few_stay_compiled)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const char* name : { "largo", "otro" }) {
        paths << dir.filePath(QLatin1String(name) + QStringLiteral(".db"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(paths.last()).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE T (ID int, V real)", nullptr, nullptr, nullptr),
            SQLITE_OK);
        if (paths.size() == 2)
            sqlite3_exec(db, "INSERT INTO T VALUES (7, 0.5)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    AdoErrors errors;
    SqliteEngine engine(errors);
    ASSERT_TRUE(engine.open(paths.at(0)));
    const auto insert = [](int first, int count = 600) {
        QStringList rows;
        for (int id = first; id < first + count; ++id)
            rows << QStringLiteral("(%1, 0.25)").arg(id);
        return QStringLiteral("INSERT INTO T (ID, V) VALUES ") + rows.join(u',');
    };
    const auto compiled = [&] {
        int inserts = 0;
        for (sqlite3_stmt* kept = sqlite3_next_stmt(engine.handle(), nullptr); kept;
             kept = sqlite3_next_stmt(engine.handle(), kept))
            inserts += QByteArray(sqlite3_sql(kept)).startsWith("INSERT INTO T") ? 1 : 0;
        return inserts;
    };
    for (int first : { 1, 1001 }) {
        qint64 affected = 0;
        ASSERT_TRUE(engine.execute(insert(first), &affected, nullptr));
        EXPECT_EQ(affected, 600);
    }

    const auto read = [&] {
        std::unique_ptr<AdoCursor> cursor = engine.openCursor(
            QStringLiteral("SELECT count(*) || ' ' || total(ID) || ' ' || total(V) FROM T"), false);
        AdoRow row;
        return cursor && cursor->fetch(row) ? row.values.value(0).toString() : QString();
    };
    EXPECT_EQ(read(), QStringLiteral("1200 %1.0 300.0").arg(2 * (600 * 599 / 2) + 600 * 1002));
    EXPECT_EQ(compiled(), 1);
    for (int k = 1; k <= 10; ++k)
        ASSERT_TRUE(engine.execute(insert(2000 + 1000 * k, 600 + k), nullptr, nullptr));
    EXPECT_EQ(compiled(), 8);

    engine.close();
    ASSERT_TRUE(engine.open(paths.at(1)));

    EXPECT_EQ(read(), QStringLiteral("1 7.0 0.5"));
    engine.close();
}

// A report sorted otherwise than its rows lie searches an index for each row: with SQLite's
// default 2 MB cache it reads a large file's pages over and over, and runs far slower. The
// program's connection keeps what it has read, far beyond that, until asked to let it go; closed,
// it has nothing to let go.
TEST_F(SqliteProvider, a_connection_keeps_the_pages_it_read_until_asked_to_let_them_go)
{
    {
        // About 12 MB of rows, six times SQLite's default cache.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db,
                      "CREATE TABLE GRANDE (T text); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                      "SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO GRANDE SELECT "
                      "hex(randomblob(2000)) FROM n",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    auto cnn = m_provider->createConnection();
    sqlite3* handle = openedHandle(*cnn, m_file);
    ASSERT_NE(handle, nullptr);

    AdoRecordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT T FROM GRANDE"), cnn.get()));
    int rows = 0;
    for (; !rs.Eof(); rs.MoveNext())
        ++rows;
    rs.Close();

    ASSERT_EQ(rows, 3000);
    int kept = 0;
    int most = 0;
    ASSERT_EQ(sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &kept, &most, 0), SQLITE_OK);
    EXPECT_GT(kept, 10 * 1024 * 1024);
    const sqlite3_int64 cached = sqlite3_memory_used();

    cnn->ReleaseMemory();

    EXPECT_LT(sqlite3_memory_used(), cached - 1'000'000);
    ASSERT_TRUE(cnn->Close());
    cnn->ReleaseMemory();
    EXPECT_EQ(cnn->State(), adStateClosed);
}

// A command time-out of 0 waits for a lock as long as it is held, as the server does.
TEST_F(SqliteProvider, a_command_timeout_of_0_waits_for_a_lock_without_end)
{
    auto holder = m_provider->createConnection();
    ASSERT_TRUE(holder->Open(sqliteText(m_file)));
    ASSERT_TRUE(holder->BeginTrans());
    m_cnn->setCommandTimeout(0);

    std::future<bool> write = std::async(std::launch::async, [&] {
        return m_cnn->Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = VALOR"));
    });

    // Still waiting while the lock is held (a write that did not wait has failed by now).
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    ASSERT_TRUE(holder->RollbackTrans());
    EXPECT_TRUE(write.get()) << m_cnn->LastError().description().toStdString();
}

} // namespace

// Under the old journal another process's write lock keeps even the schema from being read: a read
// fails at its first wait instead of waiting the time-out out again in another form.
TEST_F(SqliteProvider, a_read_of_a_file_held_under_the_old_journal_waits_once)
{
    m_cnn.reset();
    sqlite3* otro = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(m_file).constData(), &otro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  otro, "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
        SQLITE_OK);
    QtAdoProvider esperaCorta(
        QtAdoProvider::Settings { .programFolder = m_dir.path(), .lockWaitMs = 5 });
    const std::unique_ptr<AdoConnection> cnn = esperaCorta.createConnection();
    sqlite3* handle = openedHandle(*cnn, QStringLiteral("DEMO"));
    ASSERT_NE(handle, nullptr);
    // Each wait for the lock starts with a call of the busy handler that has waited nothing yet;
    // this one gives up at once, as a wait that has run out does.
    int waits = 0;
    sqlite3_busy_handler(
        handle,
        [](void* count, int tries) {
            if (tries == 0)
                ++*static_cast<int*>(count);
            return 0;
        },
        &waits);
    const struct
    {
        const char* sql;
        int cursor;
        int lock;
    } lecturas[] = {
        { "SELECT COUNT(*) FROM TA_CONFIGURACION", adOpenStatic, adLockReadOnly },
        { "SELECT * FROM TA_CONFIGURACION WHERE CLAVE = 'X'", adOpenForwardOnly, adLockReadOnly },
        { "SELECT TOP 1 * FROM TA_CONFIGURACION", adOpenDynamic, adLockOptimistic },
    };
    for (const auto& l : lecturas) {
        SCOPED_TRACE(l.sql);
        const int antes = cnn->timeoutCount();
        waits = 0;
        AdoRecordset rs;

        EXPECT_FALSE(rs.Open(QLatin1String(l.sql), cnn.get(), l.cursor, l.lock));

        EXPECT_EQ(waits, 1);
        EXPECT_EQ(cnn->timeoutCount() - antes, 1);
    }
    cnn->Close();
    sqlite3_close(otro);
}
