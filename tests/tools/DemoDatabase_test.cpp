#include "demo/DemoDatabase.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/Utilidades.h"
#include "support/DemoDatabaseFiles.h"
#include "support/ToolProcess.h"
#include "platform/qt/SqliteText.h"

namespace {

// Opens a generated file with the program's text semantics; closes it when done.
class Connection
{
public:
    explicit Connection(const QString& path)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        m_open = db.open() && registerSqliteText(db);
    }

    ~Connection() { QSqlDatabase::removeDatabase(m_name); }

    bool isOpen() const { return m_open; }

    // All values of one column of a statement, as text.
    QStringList column(const QString& sql, int index = 0) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        EXPECT_TRUE(query.exec(sql))
            << sql.toStdString() << ": " << query.lastError().text().toStdString();
        QStringList values;
        while (query.next())
            values << query.value(index).toString();
        return values;
    }

    QString scalar(const QString& sql) const
    {
        const QStringList values = column(sql);
        return values.isEmpty() ? QStringLiteral("<no row>") : values.first();
    }

private:
    QString m_name;
    bool m_open = false;
};

QByteArray digest(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// A database's integrity check and its article count, as "ok 300".
QString wholeWithArticles(const QString& path)
{
    Connection db(path);
    return db.scalar(QStringLiteral("PRAGMA integrity_check")) + u' '
        + db.scalar(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS"));
}

// rp_demo_db's arguments to write `articles` articles into `dir`, then `more`.
QStringList demoArgs(const QString& dir, int articles, const QStringList& more = {})
{
    return QStringList { QStringLiteral("--out"), dir, QStringLiteral("--articles"),
        QString::number(articles) }
    + more;
}

struct Ended
{
    int exitCode;
    QString errors;
};

Ended runDemoDb(const QStringList& args)
{
    QProcess writer;
    writer.start(QStringLiteral(RP_DEMO_DB_EXE), args);
    EXPECT_TRUE(writer.waitForFinished(60000));
    return { writer.exitCode(), QString::fromUtf8(writer.readAllStandardError()) };
}

// Whether another process holds the lock of the file at `path`.
bool lockedElsewhere(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const bool free = ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
    file.close();
    return !free;
}

// Changes every article through the write-ahead journal and closes the file as a killed program
// leaves it: the changes only in the journal, which stays beside the file with its index.
void leaveJournal(const QString& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    registerSqliteText(db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    EXPECT_EQ(sqlite3_exec(db,
                  "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
                  "UPDATE V_MA_ARTICULOS SET Descripcion = Descripcion || ' (otra)'",
                  nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class DemoDatabaseTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        ASSERT_EQ(DemoDatabase::write({ s_dir->path(), 300 }), QString());
    }

    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    static QString demoPath() { return s_dir->filePath(QStringLiteral("DEMO.db")); }

    static QTemporaryDir* s_dir;
};

QTemporaryDir* DemoDatabaseTest::s_dir = nullptr;

} // namespace

TEST_F(DemoDatabaseTest, holds_the_tables_and_rows_start_up_and_the_price_list_rely_on)
{
    Connection db(demoPath());
    ASSERT_TRUE(db.isOpen());
    const QStringList present = db.column(
        QStringLiteral("SELECT upper(name) FROM sqlite_master WHERE type IN ('table','view')"));
    const QStringList expected = { "TA_CONFIGURACION", "TA_USUARIOS", "MA_CUENTAS", "SS_MA_CUENTAS",
        "V_TA_UNIDADNEGOCIO", "V_MA_ARTICULOS", "VT_MA_ARTICULOS", "STK_MA_ARTICULOS",
        "V_TA_DEPOSITO", "SS_V_TA_DEPOSITO", "VT_CLIENTES", "VT_PROVEEDORES", "MA_CONTACTOS",
        "V_TA_VENDEDORES", "V_TA_TECNICOS", "V_MA_MANTENIMIENTOS", "V_TA_TAREAS", "TA_TAREAS",
        "TA_MENU", "CONTROL_ACCESO", "V_MV_CPTEACCIONES", "AUX_ERR", "MV_ASIENTOS",
        "SS_MV_ASIENTOS", "V_TA_FAMILIAS", "SS_V_TA_FAMILIAS", "V_TA_CAJAS", "SS_V_TA_CAJAS",
        "AC_CUENTASDIARIO", "SS_AC_CUENTASDIARIO", "AC_CUENTASDIARIO_CCOSTO",
        "SS_AC_CUENTAS_DIARIO_CCOSTO", "TA_REPORTES", "V_MV_CPTE_ELECTRONICOS", "V_MV_CPTE",
        "V_TA_CPTE", "V_MA_PRECIOSCAB", "V_MA_PRECIOS", "V_TA_RUBROS", "V_TA_UNIDAD", "V_TA_STATUS",
        "V_MV_MUTUALES", "V_MV_TROPA_STOCK", "V_TA_CPRA_VTA", "AUX_ANALISISCOSTOS",
        "TA_CONFIG_FORM", "V_MV_FALTANTES", "MA_POSICIONES", "TA_CCOSTO", "V_MA_EMAILMOV",
        "V_MA_EMAIL", "MA_CUENTASADIC", "MA_CONTACTOS_CUENTAS", "VT_E_MAIL",
        "VT_MA_CUENTAS_CONTACTOS", "TA_CLASIFICACIONES", "MA_CUENTAS_ARCHIVOS_RELACIONADOS",
        "C_MV_CPTE", "AUX_MV_CPTE", "AUX_MV_CPTEQR", "TA_MONEDAS", "V_MV_CPTE_OBSERV",
        "TA_COTIZACION", "V_MV_CPTEINSUMOS", "VT_V_MV_INSUMOS_NPPENDIENTE", "V_MV_CPTETAREAS",
        "V_MV_DIARIOS", "STK_DESPACHOS", "MV_APLICACION", "V_MV_STOCK", "TA_CONDIVA", "V_TA_BANCOS",
        "VE_SALDOAPLICACION", "TA_CUENTASIVA", "TA_CONFIG_IMP_CPTE" };
    for (const QString& name : expected)
        EXPECT_TRUE(present.contains(name)) << name.toStdString();
    struct Case
    {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        { "SELECT Administrador FROM TA_USUARIOS WHERE NOMBRE='admin' AND SISTEMA='zr417px'", "1" },
        { "SELECT Administrador FROM TA_USUARIOS WHERE NOMBRE='vendedor ' AND SISTEMA='ZR417PX'",
            "0" },
        // codes compare like the suite's server: the unit read back with a blank finds its row
        { "SELECT razon_social FROM v_ta_unidadNegocio WHERE codigo='   1 '",
            "Ferretería y Almacén El Progreso S.R.L." },
        { "SELECT PDV FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(PDV)='0002'", "0002" },
        // keys are stored upper-cased by the writers and read in mixed case
        { "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE='email_de'",
            "ventas@elprogreso.example" },
        { "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE='nom_pclase4'", "Mayorista" },
        { "SELECT COUNT(*) FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NOM_PCLASE_'", "8" },
        { "SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE='NOMBRE'",
            "Ferretería y Almacén El Progreso S.R.L." },
        { "SELECT Nombre FROM TA_MENU INNER JOIN TA_TAREAS ON TA_TAREAS.TAREA = TA_MENU.Clave "
          "WHERE TA_TAREAS.USUARIO = 'VENDEDOR ' AND TA_MENU.Proceso LIKE '%Rp_Tarifolio%'",
            "Listas de Precios" },
        { "SELECT COUNT(*) FROM V_MA_ARTICULOS", "300" },
        // the twelve price-list reports and, LIKE ignoring case, the cost analysis
        { "SELECT COUNT(*) FROM TA_REPORTES WHERE NOMBRE LIKE 'RP_ListaPrecios%'", "13" },
        { "SELECT Archivo FROM TA_REPORTES WHERE NOMBRE='ma_pre2'", "MA_PRE2.rpt" },
        { "SELECT COUNT(*) FROM V_MA_PRECIOSCAB WHERE TIPOLISTA='V' AND NOT GRUPO IS NULL "
          "GROUP BY TIPOLISTA",
            "4" },
        { "SELECT COUNT(*) FROM V_MA_PRECIOSCAB WHERE TIPOLISTA='C'", "3" },
        { "SELECT PORCRECARGO FROM V_ta_Cpra_Vta WHERE idCOND_CPRA_VTA='   6'", "12.5" },
        // families form a tree: every code longer than three has its parent
        { "SELECT COUNT(*) FROM V_TA_FAMILIAS f WHERE length(f.IdFamilia) > 3 AND NOT EXISTS "
          "(SELECT 1 FROM V_TA_FAMILIAS p WHERE p.IdFamilia = substr(f.IdFamilia, 1, "
          "length(f.IdFamilia) - 3))",
            "0" },
        { "SELECT COUNT(*) FROM V_MA_ARTICULOS a WHERE NOT EXISTS (SELECT 1 FROM MA_PRECIOS p "
          "WHERE p.IdArticulo = a.IDARTICULO AND p.IdLista = '   1')",
            "0" },
        { "SELECT COUNT(*) > 0 FROM V_MA_ARTICULOS WHERE SUSPENDIDO <> 0", "1" },
        { "SELECT COUNT(*) > 0 FROM V_MA_PRECIOS WHERE FhOfertaDesde IS NOT NULL", "1" },
        { "SELECT COUNT(*) > 0 FROM V_MV_CPTEINSUMOS i INNER JOIN V_MV_CPTE c ON c.TC = i.TC "
          "AND c.IDCOMPROBANTE = i.IDCOMPROBANTE",
            "1" },
        { "SELECT COUNT(*) FROM V_MV_CPTE WHERE length(IDCOMPROBANTE) <> 13", "0" },
        // the receipt copies rely on the print buffer's leading columns in this order
        { "SELECT group_concat(upper(name)) FROM (SELECT name FROM "
          "pragma_table_info('AUX_MV_CPTE') "
          "ORDER BY cid LIMIT 19)",
            "TC,USUARIO,TIPO,SECCION,IDCOMPROBANTE,IDCOMPLEMENTO,COLUMNA1,COLUMNA2,COLUMNA3,"
            "COLUMNA4,COLUMNA5,COLUMNA6,COLUMNA7,COLUMNA8,ENCABEZADO,PIEDEPAGINA,COLUMNA9,"
            "COLUMNA10,"
            "COLUMNA11" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(db.scalar(QString::fromUtf8(c.sql)).toStdString(), c.expected) << c.sql;
    // The statistics database holds the time-out its connection is opened with.
    Connection stats(s_dir->filePath(QStringLiteral("KZQ_ESTADISTICAS.db")));
    EXPECT_EQ(stats.scalar(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE "
                                          "CLAVE='TimeOut' AND GRUPO='BASEDEDATOS'")),
        QStringLiteral("90"));
    EXPECT_EQ(stats.scalar(
                  QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE='ftp_codigocta'")),
        QStringLiteral("DEMO0001"));
    // The demo passwords are stored scrambled.
    for (const auto& [user, password] :
        { std::pair(DemoDatabase::kAdminUser, DemoDatabase::kAdminPassword),
            std::pair(DemoDatabase::kOrdinaryUser, DemoDatabase::kOrdinaryPassword) }) {
        const QString stored = db.scalar(
            QStringLiteral("SELECT Password FROM TA_USUARIOS WHERE NOMBRE='%1'").arg(user));
        EXPECT_NE(stored, QLatin1String(password)) << user;
        EXPECT_EQ(Utilidades().Desencripta(stored).toStdString(), password) << user;
    }
}

TEST_F(DemoDatabaseTest, price_list_orders_come_from_indexes)
{
    Connection db(demoPath());
    const QString base = QStringLiteral(
        "EXPLAIN QUERY PLAN SELECT * FROM V_MA_PRECIOS INNER JOIN V_MA_ARTICULOS "
        "ON V_MA_PRECIOS.IdArticulo = V_MA_ARTICULOS.IDARTICULO LEFT JOIN STK_MA_ARTICULOS "
        "ON STK_MA_ARTICULOS.IDARTICULO = V_MA_ARTICULOS.IDARTICULO "
        "WHERE V_MA_PRECIOS.TIPOLISTA = 'V' ORDER BY V_MA_PRECIOS.IdLista, ");
    const char* const orders[] = {
        "V_MA_ARTICULOS.IDARTICULO",
        "V_MA_ARTICULOS.Descripcion",
        "V_MA_ARTICULOS.idrubro, V_MA_ARTICULOS.IDARTICULO",
        "V_MA_ARTICULOS.idrubro, V_MA_ARTICULOS.Descripcion",
        "V_MA_ARTICULOS.idfamilia, V_MA_ARTICULOS.IDARTICULO",
        "V_MA_ARTICULOS.idfamilia, V_MA_ARTICULOS.Descripcion",
        "V_MA_ARTICULOS.cuentaProveedor, V_MA_ARTICULOS.IDARTICULO",
        "V_MA_ARTICULOS.cuentaProveedor, V_MA_ARTICULOS.Descripcion",
    };
    for (const char* order : orders) {
        // The plan's fourth column describes each step; a sort step means no index delivered it.
        const QStringList steps = db.column(base + QString::fromLatin1(order), 3);

        EXPECT_FALSE(steps.isEmpty());
        EXPECT_FALSE(steps.join(QLatin1Char('\n')).contains(QLatin1String("TEMP B-TREE")))
            << order << "\n"
            << steps.join(QLatin1Char('\n')).toStdString();
    }
}

// Writers into one folder at the same time: each writes a file of its own and puts it in place in
// one step, so every one of them ends well and the folder holds a whole database all along. The
// same options write the same bytes, in a process of its own or in this one.
TEST(DemoDatabase, writers_into_one_folder_at_once_all_end_well)
{
    QTemporaryDir dir;
    QTemporaryDir lone;
    ASSERT_EQ(DemoDatabase::write({ lone.path(), 200 }), QString());
    ASSERT_EQ(DemoDatabase::write({ dir.path(), 200 }), QString());
    const QString demo = dir.filePath(QStringLiteral("DEMO.db"));
    std::vector<std::unique_ptr<QProcess>> writers;

    for (int i = 0; i < 3; ++i) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(QStringLiteral(RP_DEMO_DB_EXE), demoArgs(dir.path(), 200));
    }
    bool alwaysThere = true;
    for (const auto& writer : writers) {
        while (!writer->waitForFinished(1))
            alwaysThere = alwaysThere && QFileInfo(demo).isFile();
    }

    for (const auto& writer : writers) {
        EXPECT_EQ(writer->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer->exitCode(), 0) << writer->readAllStandardError().toStdString();
    }
    EXPECT_TRUE(alwaysThere);
    for (const char* name : { "DEMO.db", "KZQ_ESTADISTICAS.db" })
        EXPECT_EQ(
            digest(dir.filePath(QLatin1String(name))), digest(lone.filePath(QLatin1String(name))))
            << name;
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
        (QStringList { QStringLiteral("Comanderas.cfg"), QStringLiteral("DEMO.db"),
            QStringLiteral("KZQ_ESTADISTICAS.db") }));
}

// Bad options get a message, and a measuring run makes its database only when there is none (one
// another run placed first, and may be reading, is kept): the old files stay as they were.
TEST(DemoDatabase, bad_options_or_keeping_an_existing_file_leave_the_old_files)
{
    QTemporaryDir dir;
    ASSERT_EQ(DemoDatabase::write({ dir.path(), 5 }), QString());
    const QByteArray before = digest(dir.filePath(QStringLiteral("DEMO.db")));
    QFile blocker(dir.filePath(QStringLiteral("archivo")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const struct
    {
        DemoDatabase::Options options;
        QString said;
    } rows[] = {
        { { dir.path(), 0 }, QStringLiteral("La cantidad de artículos debe ser 1 o más.") },
        { { blocker.fileName(), 5 },
            QStringLiteral("No se puede crear la carpeta %1").arg(blocker.fileName()) },
        { { .folder = dir.path(), .articles = 7, .keepExisting = true }, QString() },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(DemoDatabase::write(row.options), row.said);

        EXPECT_EQ(digest(dir.filePath(QStringLiteral("DEMO.db"))), before);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 4);
}

// A journal beside the database belongs to the old file, or to none when the file is missing (a
// program killed while it had it open leaves its write-ahead journal): the new file placed there
// must never read it as its own, so each is gone before it is placed.
TEST(DemoDatabase, journals_beside_the_old_or_a_missing_file_never_reach_the_new_one)
{
    for (const char* suffix : { "", "-wal", "-shm", "-journal" }) {
        SCOPED_TRACE(*suffix ? suffix : "a killed program's journal");
        QTemporaryDir dir;
        const QString demo = dir.filePath(QStringLiteral("DEMO.db"));
        if (*suffix) {
            QFile journal(demo + QLatin1String(suffix));
            ASSERT_TRUE(journal.open(QIODevice::WriteOnly) && journal.write("de otro archivo") > 0);
        } else {
            ASSERT_EQ(DemoDatabase::write({ dir.path(), 200 }), QString());
            leaveJournal(demo);
            ASSERT_TRUE(QFile::exists(demo + QStringLiteral("-wal")));
        }

        EXPECT_EQ(DemoDatabase::write({ dir.path(), 300 }), QString());

        for (const char* beside : { "-wal", "-shm", "-journal" })
            EXPECT_FALSE(QFile::exists(demo + QLatin1String(beside))) << beside;
        EXPECT_EQ(wholeWithArticles(demo), QStringLiteral("ok 300"));
    }
}

// Other accounts of a shared installation read the demo files: they get the mode SQLite gives
// the files it makes, under the account's umask, which a stricter one narrows.
TEST(DemoDatabase, files_are_readable_by_all_under_the_usual_umask)
{
    const struct
    {
        mode_t umask;
        mode_t mode;
    } rows[] = { { 022, 0644 }, { 027, 0640 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.umask);
        QTemporaryDir dir;
        const mode_t before = ::umask(row.umask);

        const QString error = DemoDatabase::write({ dir.path(), 50 });

        EXPECT_EQ(::umask(before), row.umask);
        EXPECT_EQ(error, QString());
        for (const char* name : { "DEMO.db", "KZQ_ESTADISTICAS.db" }) {
            struct stat datos = {};
            ASSERT_EQ(
                ::stat(QFile::encodeName(dir.filePath(QLatin1String(name))).constData(), &datos),
                0);
            EXPECT_EQ(datos.st_mode & 07777, row.mode) << name;
        }
    }
}

// A program still on the old file would share its journal with every program on the new one,
// or read on in a file no longer there: the writer leaves the file to it, says so and ends with
// an error, and replaces neither file, as both are checked first; once the program has closed
// it, the same run replaces them.
TEST(DemoDatabase, a_file_a_program_has_open_is_not_replaced)
{
    const struct
    {
        const char* held;
        const char* how; // the statement the program holds the file with
    } rows[] = {
        // As the program opens a file it writes: with the write-ahead journal.
        { "DEMO.db", "PRAGMA journal_mode = WAL" },
        { "KZQ_ESTADISTICAS.db", "PRAGMA journal_mode = WAL" },
        // In its own journal a program holds the file only while it reads or writes it.
        { "DEMO.db", "BEGIN" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.held) + ", " + row.how);
        QTemporaryDir dir;
        ASSERT_EQ(DemoDatabase::write({ dir.path(), 200 }), QString());
        const QString demo = dir.filePath(QStringLiteral("DEMO.db"));
        const QString open = dir.filePath(QLatin1String(row.held));
        {
            Connection program(open);
            program.column(QLatin1String(row.how));
            ASSERT_FALSE(
                program.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).isEmpty());

            const Ended refused = runDemoDb(demoArgs(dir.path(), 300));

            EXPECT_EQ(refused.exitCode, 1);
            EXPECT_EQ(refused.errors,
                QStringLiteral(
                    "No se pudo generar la base de demostración: No se puede reemplazar %1: "
                    "otro programa lo tiene abierto; ciérrelo y vuelva a intentarlo. Quedó "
                    "como estaba.\n")
                    .arg(open));
            EXPECT_EQ(wholeWithArticles(demo), QStringLiteral("ok 200"));
            EXPECT_TRUE(QDir(dir.path()).entryList({ QStringLiteral("*.nuevo") }).isEmpty());
        }

        const Ended replaced = runDemoDb(demoArgs(dir.path(), 300));

        EXPECT_EQ(replaced.exitCode, 0) << replaced.errors.toStdString();
        EXPECT_EQ(wholeWithArticles(demo), QStringLiteral("ok 300"));
    }
}

// The name's turn is a lock on a hidden file beside the database, in a folder others may write:
// what stands at that name and is no file (a link, a FIFO) is neither followed nor waited on.
// The run ends at once naming it, with nothing made where a link points.
TEST(DemoDatabase, a_turn_name_that_is_no_file_is_refused_at_once)
{
    QTemporaryDir dir;
    const QString turn = dir.filePath(QStringLiteral(".DEMO.db.colocacion"));
    const QString elsewhere = dir.filePath(QStringLiteral("fuera"));
    const struct
    {
        const char* label;
        std::function<bool()> plant;
    } rows[] = {
        { "a link to nothing", [&] { return QFile::link(elsewhere, turn); } },
        { "a FIFO", [&] { return ::mkfifo(QFile::encodeName(turn).constData(), 0666) == 0; } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        ASSERT_TRUE(row.plant());

        const QString error = DemoDatabase::write({ dir.path(), 50 });

        EXPECT_TRUE(error.contains(turn)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(elsewhere));
        ASSERT_EQ(::unlink(QFile::encodeName(turn).constData()), 0);
    }
}

// Whether the process `pid` has the file at `path` open: a writer that opened the name's turn
// file tries its lock until it is given up.
bool holdsOpen(qint64 pid, const QString& path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd :
        fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            return true;
    }
    return false;
}

// Starts rp_demo_db into `dir` while this process holds the name's turn `turn`, and waits until
// the writer waits for it.
void startWaitingWriter(QProcess& writer, const QString& dir, const QString& turn)
{
    writer.start(QStringLiteral(RP_DEMO_DB_EXE), demoArgs(dir, 50));
    while (!holdsOpen(writer.processId(), turn) && !writer.waitForFinished(1)) { }
    ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
}

// Where no file stands yet, a writer finds the name free and clears journals beside it only in
// the name's turn: a file another run places meanwhile, and a program opens, keeps its journal,
// and is not replaced while open.
TEST(DemoDatabase, a_file_placed_while_a_writer_waits_for_the_name_keeps_its_journal)
{
    QTemporaryDir other;
    ASSERT_EQ(DemoDatabase::write({ other.path(), 200 }), QString());
    QTemporaryDir dir;
    const QString demo = dir.filePath(QStringLiteral("DEMO.db"));
    QFile turn(dir.filePath(QStringLiteral(".DEMO.db.colocacion")));
    ASSERT_TRUE(turn.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(turn.handle(), LOCK_EX), 0);
    QProcess writer;
    startWaitingWriter(writer, dir.path(), turn.fileName());

    // Another run's file, placed and opened by a program meanwhile.
    ASSERT_TRUE(QFile::rename(other.filePath(QStringLiteral("DEMO.db")), demo));
    Connection program(demo);
    program.column(QStringLiteral("PRAGMA journal_mode = WAL"));
    ASSERT_EQ(program.scalar(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")),
        QStringLiteral("200"));
    ASSERT_TRUE(QFile::exists(demo + QStringLiteral("-wal")));
    turn.close();
    ASSERT_TRUE(writer.waitForFinished(60000));

    EXPECT_EQ(writer.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(writer.readAllStandardError())
                    .contains(QStringLiteral("No se puede reemplazar %1").arg(demo)));
    EXPECT_TRUE(QFile::exists(demo + QStringLiteral("-wal")));
    EXPECT_EQ(program.scalar(QStringLiteral("SELECT COUNT(*) FROM V_MA_ARTICULOS")),
        QStringLiteral("200"));
}

// A run removes its turn file before it lets its lock go: a writer that was waiting then holds a
// lock on a file no longer at the name, which is no turn, and waits for the file now there.
TEST(DemoDatabase, a_turn_file_removed_by_its_holder_is_no_turn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral(".DEMO.db.colocacion"));
    QFile first(path);
    ASSERT_TRUE(first.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(first.handle(), LOCK_EX), 0);
    QProcess writer;
    startWaitingWriter(writer, dir.path(), path);

    // The holder is done: its file goes, and the next run's is at the name, held.
    ASSERT_TRUE(QFile::remove(path));
    QFile next(path);
    ASSERT_TRUE(next.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(next.handle(), LOCK_EX), 0);
    first.close();
    while (!holdsOpen(writer.processId(), path) && !writer.waitForFinished(1)) { }

    EXPECT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
    next.close();
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Runs killed with kill -9 at any moment leave a whole database in the folder. The files they
// were writing are removed by a later run; the file of a run still writing is left to it.
TEST(DemoDatabase, killed_writers_leave_a_whole_database_and_their_files_go_with_a_later_run)
{
    QTemporaryDir dir;
    ASSERT_EQ(DemoDatabase::write({ dir.path(), 200 }), QString());
    const QString demo = dir.filePath(QStringLiteral("DEMO.db"));
    const QStringList run = demoArgs(dir.path(), 3000);
    const auto workFiles
        = [&] { return QDir(dir.path()).entryList({ QStringLiteral("*.nuevo") }, QDir::Files); };
    // The file a run has made since `before`, once it has reached `size`.
    const auto madeSince = [&](const QStringList& before, qint64 size) {
        for (const QString& name : workFiles()) {
            if (!before.contains(name) && QFileInfo(dir.filePath(name)).size() >= size)
                return name;
        }
        return QString();
    };

    for (const qint64 size : { qint64(0), qint64(2 << 20) }) {
        const QStringList before = workFiles();
        QProcess writer;
        writer.start(QStringLiteral(RP_DEMO_DB_EXE), run);
        QString own;
        while ((own = madeSince(before, size)).isEmpty() && !writer.waitForFinished(1)) { }
        ASSERT_EQ(writer.state(), QProcess::Running) << size;

        writer.kill();
        writer.waitForFinished();

        EXPECT_EQ(wholeWithArticles(demo), QStringLiteral("ok 200"));
        // The earlier run's file went when this one started.
        EXPECT_EQ(workFiles(), QStringList { own }) << size;
    }
    const QStringList left = workFiles();
    QProcess live;
    live.start(QStringLiteral(RP_DEMO_DB_EXE), run);
    QString own;
    while ((own.isEmpty() || !lockedElsewhere(dir.filePath(own))) && !live.waitForFinished(1))
        own = madeSince(left, 0);
    ASSERT_EQ(live.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(live.processId()), SIGSTOP);

    EXPECT_EQ(DemoDatabase::write({ dir.path(), 200 }), QString());

    EXPECT_EQ(workFiles(), QStringList { own });
    ::kill(static_cast<pid_t>(live.processId()), SIGCONT);
    ASSERT_TRUE(live.waitForFinished(60000));
    EXPECT_EQ(live.exitCode(), 0) << live.readAllStandardError().toStdString();
    EXPECT_TRUE(workFiles().isEmpty());
    EXPECT_EQ(wholeWithArticles(demo), QStringLiteral("ok 3000"));
}

namespace {

// A folder every account may make files in, as /tmp (1777), where the owner (uid 1234) writes
// the demo databases and another account (uid 1235) has put things at the names it uses.
class SharedFolder
{
public:
    explicit SharedFolder(mode_t mode = 01777)
    {
        EXPECT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), mode), 0);
    }

    QString path() const { return m_dir.path(); }
    QString filePath(const char* name) const { return m_dir.filePath(QLatin1String(name)); }

    // Demo files of the owner's in the folder, as an earlier run of the owner's leaves them.
    void writeOwnersFiles() const
    {
        ASSERT_EQ(DemoDatabase::write({ path(), 20 }), QString());
        for (const char* name : { "DEMO.db", "KZQ_ESTADISTICAS.db", "Comanderas.cfg" })
            give(filePath(name), 1234, 0);
    }

    // `path` given to `account` with `mode`.
    static void give(const QString& path, uid_t account, mode_t mode)
    {
        const QByteArray name = QFile::encodeName(path);
        EXPECT_EQ(::lchown(name.constData(), account, account), 0) << name.constData();
        if (mode != 0) {
            EXPECT_EQ(::chmod(name.constData(), mode), 0) << name.constData();
        }
    }

    // Starts `command` as `account` through setpriv, a program of ours from a copy that account
    // may reach; with `group` (not 0) among its groups.
    static void startAs(
        QProcess& process, uid_t account, const QStringList& command, gid_t group = 0)
    {
        if (group == 0) {
            testsupport::startAsAccount(process, account, command.first(), command.mid(1));
            return;
        }
        process.start(QStringLiteral("setpriv"),
            QStringList { QStringLiteral("--reuid=%1").arg(account),
                QStringLiteral("--regid=%1").arg(account), QStringLiteral("--groups=%1").arg(group),
                testsupport::copyForAnotherAccount(command.first()) }
                + command.mid(1));
    }

    struct Run
    {
        int exitCode = -1;
        QString errors;
        qint64 ms = 0;
    };

    // rp_demo_db into this folder as the owner, killed when it has not ended in `limitMs`.
    Run writeAsOwner(int limitMs = 60000) const { return writeAs(1234, 0, limitMs); }

    // The same as `account`, with `group` (not 0) among its groups.
    Run writeAs(uid_t account, gid_t group, int limitMs = 60000) const
    {
        QProcess writer;
        QElapsedTimer clock;
        clock.start();
        startAs(writer, account,
            QStringList { QStringLiteral(RP_DEMO_DB_EXE) } + demoArgs(path(), 50), group);
        Run run;
        if (!writer.waitForFinished(limitMs)) {
            writer.kill();
            writer.waitForFinished();
            run.errors = QStringLiteral("<still running, killed>");
        } else {
            run.exitCode = writer.exitCode();
            run.errors = QString::fromUtf8(writer.readAllStandardError());
        }
        run.ms = clock.elapsed();
        return run;
    }

private:
    QTemporaryDir m_dir;
};

#define SKIP_WITHOUT_ACCOUNTS()                                                                    \
    if (!testsupport::mayPlayAnotherAccount()) {                                                   \
        ASSERT_NE(qEnvironmentVariable("CI"), QStringLiteral("true")) << "CI runs as root";        \
        GTEST_SKIP() << "the owner and the other side run as uids 1234 and 1235";                  \
    }

} // namespace

// The name's turn is a file of the owner's own: one of another account's is refused at once,
// naming it and its owner; the owner's own file held by another account (as earlier runs left it
// readable by all) is waited for a bounded time, then the holder is named. Neither run changes
// the database.
TEST(DemoDatabase, a_turn_another_account_holds_is_refused_or_waited_for_a_bounded_time)
{
    SKIP_WITHOUT_ACCOUNTS();
    const struct
    {
        const char* label;
        uid_t owner; // of the file at the name before the holder takes it; 0: none there
        mode_t mode;
        qint64 minMs;
        const char* said;
    } rows[] = {
        { "another account's file", 0, 0, 0, "del usuario 1235, y solo sirve un archivo común" },
        // As a killed run of that account leaves it: the owner cannot even open it.
        { "another account's private file", 1235, 0600, 0,
            "del usuario 1235, y solo sirve un archivo común" },
        { "the owner's file, held", 1234, 0644, 29000, "se esperó 30 s" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        SharedFolder shared;
        shared.writeOwnersFiles();
        const QString demo = shared.filePath("DEMO.db");
        const QByteArray before = digest(demo);
        const QString turn = shared.filePath(".DEMO.db.colocacion");
        // A run leaves none behind; one as earlier runs left it is put there.
        ASSERT_FALSE(QFileInfo::exists(turn));
        if (row.owner != 0) {
            QFile file(turn);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            SharedFolder::give(turn, row.owner, row.mode);
        }
        const bool ownersFile = row.owner == 1234;
        QProcess holder;
        SharedFolder::startAs(holder, 1235,
            { QStringLiteral("/usr/bin/flock"), QStringLiteral("-F"), turn, QStringLiteral("sleep"),
                QStringLiteral("120") });
        ASSERT_TRUE(holder.waitForStarted());
        while (!lockedElsewhere(turn) && !holder.waitForFinished(10)) { }
        ASSERT_EQ(holder.state(), QProcess::Running) << holder.readAllStandardError().toStdString();
        const qint64 pid = holder.processId();

        const SharedFolder::Run run = shared.writeAsOwner();

        holder.kill();
        holder.waitForFinished();
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(row.said))) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(ownersFile ? demo : turn)) << run.errors.toStdString();
        if (ownersFile) {
            EXPECT_TRUE(run.errors.contains(QStringLiteral("proceso %1 sleep").arg(pid)))
                << run.errors.toStdString();
        }
        EXPECT_GE(run.ms, row.minMs);
        EXPECT_LT(run.ms, 45000);
        EXPECT_EQ(digest(demo), before);
    }
}

namespace {

// Runs `sql` on the file at `path` through SQLite's own interface.
void execOn(sqlite3* db, const char* sql)
{
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// Puts beside `demo` a journal, of SQLite's kind `suffix`, that would set every price to 4242.42:
// made on a copy of the file in `scratch`, as a program killed in the middle leaves one. A
// write-ahead journal holds the change as committed; a rollback journal of a transaction never
// committed holds the changed pages as the ones to put back.
void plantJournal(const QString& demo, const QString& scratch, const char* suffix)
{
    const QString copy = scratch + QStringLiteral("/copia.db");
    ASSERT_TRUE(QFile::copy(demo, copy));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &db), SQLITE_OK);
    registerSqliteText(db);
    const bool wal = qstrcmp(suffix, "-wal") == 0;
    if (wal) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        execOn(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
    }
    execOn(db, "UPDATE MA_PRECIOS SET PRECIO1 = 4242.42, PRECIO5 = 4242.42");
    if (!wal)
        execOn(
            db, "PRAGMA synchronous = OFF; BEGIN; UPDATE MA_PRECIOS SET PRECIO1 = 1, PRECIO5 = 1");
    // Taken while the transaction is open: the rollback journal is hot.
    EXPECT_TRUE(QFile::copy(copy + QLatin1String(suffix), demo + QLatin1String(suffix)));
    sqlite3_close(db);
}

} // namespace

// What another account has among the owner's files is never written through nor replaced, and
// the run ends 1 naming it, every file as it was: its link at the kitchen-printer file (written as
// a new file renamed over the name) to a file of the owner's; in a sticky folder its statistics
// database or kitchen-printer file, which the owner may not replace (known before any file is
// replaced); a database of its own the owner may not even read (whether a program has it open
// cannot be told); its journal beside the owner's database, refused by the writer's own
// connection as by every one, never rolled into the file. What it has at a killed run's work-file
// name is no work file of this run's: a FIFO is neither waited on nor removed, and a file nobody
// holds locked, in a folder where the owner could remove it, is left too; the run ends well.
TEST(DemoDatabase, another_account_s_file_among_the_owner_s_leaves_every_file_as_it_was)
{
    SKIP_WITHOUT_ACCOUNTS();
    const QString prefix
        = QStringLiteral("No se pudo generar la base de demostración: No se puede reemplazar %1: ");
    const QString sticky = QStringLiteral("es del usuario 1235 y la carpeta no deja a otro usuario "
                                          "reemplazarlo; solo puede quitarlo 1235 o root. Quedó "
                                          "como estaba.\n");
    const QString beside = QStringLiteral(
        "No se abre la base de datos \"%1\": a su lado está \"%2\", del usuario 1235");
    const QString workFile = QStringLiteral("DEMO.db.AAAAAA.nuevo");
    const struct
    {
        const char* label;
        mode_t folder;
        QString theirs; // what of the other account's stands at that name
        mode_t mode;
        QString said; // after the prefix naming the file not replaced; "%1" DEMO.db, "%2" theirs;
                      // null when the run ends well
    } rows[] = {
        // The owner's own file is written only by renaming a new one over the link.
        { "a link at the kitchen-printer file", 01777, QStringLiteral("Comanderas.cfg"), 0,
            QStringLiteral("") },
        { "its statistics database in a sticky folder", 01777,
            QStringLiteral("KZQ_ESTADISTICAS.db"), 0666, sticky },
        { "its kitchen-printer file in a sticky folder", 01777, QStringLiteral("Comanderas.cfg"),
            0666, sticky },
        { "its database the owner cannot read", 0777, QStringLiteral("DEMO.db"), 0600,
            QStringLiteral("No se puede abrir el archivo de la base de datos o su diario (falta el "
                           "permiso o el lugar para escribirlo). Quedó como estaba.\n") },
        { "its write-ahead journal", 01777, QStringLiteral("DEMO.db-wal"), 0666, beside },
        { "its hot rollback journal", 01777, QStringLiteral("DEMO.db-journal"), 0666, beside },
        { "a FIFO at a work file's name in a sticky folder", 01777, workFile, S_IFIFO | 0666,
            QString() },
        { "an unlocked work file in a folder all may write", 0777, workFile, 0666, QString() },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        SharedFolder shared(row.folder);
        shared.writeOwnersFiles();
        const QString demo = shared.filePath("DEMO.db");
        const QString theirs = shared.path() + u'/' + row.theirs;
        const bool link = row.mode == 0;
        const bool journal = row.theirs.startsWith(QStringLiteral("DEMO.db-"));
        QTemporaryDir scratch;
        if (link) {
            ASSERT_TRUE(QFile::remove(theirs));
            ASSERT_TRUE(QFile::link(demo, theirs));
        } else if (journal) {
            plantJournal(demo, scratch.path(), row.theirs.mid(7).toLatin1().constData());
        } else if (row.mode & S_IFIFO) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(theirs).constData(), 0666), 0);
        } else if (!QFileInfo::exists(theirs)) {
            QFile file(theirs);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("suyo") == 4);
        }
        SharedFolder::give(theirs, 1235, row.mode & 07777);
        std::map<QString, QByteArray> before;
        for (const char* name : { "DEMO.db", "KZQ_ESTADISTICAS.db", "Comanderas.cfg" })
            before[QLatin1String(name)] = digest(shared.filePath(name));

        const SharedFolder::Run run = shared.writeAsOwner(20000);

        if (row.said.isNull()) {
            EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
            EXPECT_TRUE(QFileInfo(theirs).exists());
            EXPECT_EQ(wholeWithArticles(demo), QStringLiteral("ok 50"));
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.startsWith(
            prefix.arg(journal ? demo : theirs) + (link ? QString() : row.said.arg(demo, theirs))))
            << run.errors.toStdString();
        EXPECT_TRUE(!link || QFileInfo(theirs).isSymLink());
        for (const auto& [name, digestBefore] : before)
            EXPECT_EQ(digest(shared.path() + u'/' + name), digestBefore) << name.toStdString();
        if (journal) {
            ASSERT_TRUE(QFile::remove(theirs));
            Connection db(demo);
            EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
            EXPECT_EQ(db.scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM MA_PRECIOS WHERE PRECIO5 = 4242.42")),
                QStringLiteral("0"));
        }
    }
}

// Accounts of one group take turns writing into the folder their group shares (setgid, 02775):
// each run ends well, leaves nothing that refuses the next account, and passes the database's
// permissions on, so the next member writes the file the last one placed.
TEST(DemoDatabase, accounts_of_a_group_write_into_its_folder_one_after_the_other)
{
    SKIP_WITHOUT_ACCOUNTS();
    constexpr gid_t Shop = 1300;
    SharedFolder shared(02775);
    ASSERT_EQ(::chown(QFile::encodeName(shared.path()).constData(), 0, Shop), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 02775), 0);
    const SharedFolder::Run first = shared.writeAs(1234, Shop);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    // The shop lets its group write its databases.
    for (const char* name : { "DEMO.db", "KZQ_ESTADISTICAS.db" })
        ASSERT_EQ(::chmod(QFile::encodeName(shared.filePath(name)).constData(), 0664), 0);

    for (const uid_t account : { uid_t(1235), uid_t(1234) }) {
        SCOPED_TRACE(account);

        const SharedFolder::Run run = shared.writeAs(account, Shop);

        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        struct stat datos = {};
        ASSERT_EQ(::stat(QFile::encodeName(shared.filePath("DEMO.db")).constData(), &datos), 0);
        EXPECT_EQ(datos.st_uid, account);
        EXPECT_EQ(datos.st_mode & 07777, 0664u);
        EXPECT_EQ(datos.st_gid, Shop);
    }
    EXPECT_EQ(QDir(shared.path()).entryList(QDir::Files | QDir::Hidden),
        (QStringList { QStringLiteral("Comanderas.cfg"), QStringLiteral("DEMO.db"),
            QStringLiteral("KZQ_ESTADISTICAS.db") }));
}

// A large demo invoice has as many lines as asked, up to a count no invoice reaches.
TEST(DemoDatabase, a_voucher_line_count_no_invoice_reaches_is_refused)
{
    for (const char* lines : { "2147483647", "30" }) {
        SCOPED_TRACE(lines);
        const bool refused = lines[1] != '0';
        QTemporaryDir dir;

        const Ended run = runDemoDb(
            demoArgs(dir.path(), 20, { QStringLiteral("--voucher-lines"), QLatin1String(lines) }));

        EXPECT_EQ(run.exitCode, refused ? 2 : 0);
        EXPECT_EQ(run.errors,
            refused ? QStringLiteral("Ninguna factura tiene tantas líneas: %1 (a lo sumo 100000)\n")
                          .arg(QLatin1String(lines))
                    : QString());
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("DEMO.db"))), !refused);
    }
}
