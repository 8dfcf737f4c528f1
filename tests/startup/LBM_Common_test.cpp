/*
 * Exercises the BASES.TXT connection registry: GrabarConexionBases appends one comma-separated
 * record per call, and LeeRegistrosBases reads records back as RegistroConexion values. Each test
 * points RP_TARIFOLIO_HOME at a fresh temporary folder and clears the global file path and port. A
 * path set in gArchivoBases takes writes directly; with it empty, writes go to the data folder's
 * BASES.TXT, which first receives the program folder file's records. Failures come as RuntimeError
 * with a number and a description.
 */
#include "startup/LBM_Common.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/Environment.h"
#include "platform/RuntimeError.h"
#include "platform/Utilidades.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "support/ToolProcess.h"

using testsupport::readFile;

namespace {

using LBM_Common::GrabarConexionBases;
using LBM_Common::LeeRegistrosBases;
using LBM_Common::RegistroConexion;

// Folder holding the BASES.TXT and BASES_corto.TXT fixtures read in the last test.
const QString Fixtures = QStringLiteral(STARTUP_FIXTURES);

class LBM_CommonTest : public ::testing::Test
{
protected:
    // Both globals outlive a test, so they are cleared before and after, and no case inherits
    // another's path or port.
    void SetUp() override
    {
        testsupport::environment().setVariable(QStringLiteral("RP_TARIFOLIO_HOME"), dir.path());
        LBM_Common::gArchivoBases.clear();
        LBM_Common::gPuertoBases.clear();
    }
    void TearDown() override
    {
        LBM_Common::gArchivoBases.clear();
        LBM_Common::gPuertoBases.clear();
    }

    QString bases() const { return dir.filePath(QStringLiteral("BASES.TXT")); }
    // The data folder follows XDG_DATA_HOME, which the permission test changes.
    static QString enDatos() { return dataFolder() + QStringLiteral("/BASES.TXT"); }
    void escribe(const QByteArray& contenido)
    {
        QFile file(bases());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contenido);
    }
    // The encrypted password as Latin-1 bytes, the form in which it appears in the file.
    QByteArray clave(const char* texto) const
    {
        return gUtilidades().Encripta(QString::fromUtf8(texto)).toLatin1();
    }
    // Writes a non-Oracle record with no instance; its server field already carries the port, as
    // "srv1:1450".
    void grabaVentas()
    {
        GrabarConexionBases(QStringLiteral("VENTAS / SRV1"), QStringLiteral("Ventas"),
            QStringLiteral("Ventas"), QStringLiteral("Ventas"), QStringLiteral("srv1:1450"),
            QString(), false);
    }

    QTemporaryDir dir;
};

// A data folder this account may not write, or cannot create, is named with the reason.
// Root writes anywhere, so as root the test runs as another account.
TEST_F(LBM_CommonTest, a_data_folder_the_account_cannot_write_is_named)
{
    // As root the write could not be refused, so the test asks to be run under another account
    // instead.
    if (::geteuid() == 0) {
        testsupport::expectPassAsAnotherAccount("root writes any data folder");
        return;
    }
    QTemporaryDir cerrada;
    ASSERT_TRUE(QDir(cerrada.path()).mkpath(QStringLiteral("Rp_Tarifolio")));
    // The temporary folder and Rp_Tarifolio inside it are made read-and-enter only, so neither can
    // be written.
    ASSERT_TRUE(QFile::setPermissions(cerrada.path(), QFile::ReadOwner | QFile::ExeOwner));
    ASSERT_TRUE(QFile::setPermissions(
        cerrada.filePath(QStringLiteral("Rp_Tarifolio")), QFile::ReadOwner | QFile::ExeOwner));
    // "datos" does not exist and its read-only parent cannot create it; in cerrada itself
    // Rp_Tarifolio exists but is read-only.
    const std::pair<QString, const char*> cases[] = {
        { cerrada.filePath(QStringLiteral("datos")), "no existe y este usuario no puede crearla" },
        { cerrada.path(), "este usuario no puede escribir en ella" },
    };

    for (const auto& [xdg, why] : cases) {
        testsupport::environment().setVariable(QStringLiteral("XDG_DATA_HOME"), xdg);
        LBM_Common::gArchivoBases.clear();
        try {
            grabaVentas();
            ADD_FAILURE() << why;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.description(),
                QStringLiteral("No se puede escribir en la carpeta de datos %1/Rp_Tarifolio: %2.")
                    .arg(xdg, QLatin1String(why)));
        }
    }
    // Write permission is given back so QTemporaryDir can remove the folders.
    QFile::setPermissions(cerrada.filePath(QStringLiteral("Rp_Tarifolio")),
        QFile::WriteOwner | QFile::ReadOwner | QFile::ExeOwner);
    QFile::setPermissions(cerrada.path(), QFile::WriteOwner | QFile::ReadOwner | QFile::ExeOwner);
}

// The program folder of an installation cannot be written: the registry grows in the data folder,
// keeping the records the program folder's file has.
TEST_F(LBM_CommonTest, a_record_goes_to_the_data_folder_after_the_program_folders_records)
{
    const QByteArray ventas = "VENTAS / SRV1,Ventas,Ventas," + clave("Ventas") + ",srv1:1450\r\n";
    // Run twice: with no program-folder file, and with one holding a record; either way the
    // data-folder file is the program file's content plus the new record, and the program file
    // stays unchanged.
    for (const QByteArray& antes : { QByteArray(), QByteArray("A / B,A,A,X,B\r\n") }) {
        QFile::remove(enDatos());
        LBM_Common::gArchivoBases.clear();
        if (!antes.isEmpty())
            escribe(antes);

        grabaVentas();

        EXPECT_EQ(LBM_Common::gArchivoBases, enDatos());
        EXPECT_EQ(readFile(enDatos()), antes + ventas);
        EXPECT_EQ(readFile(bases()), antes);
    }
}

TEST_F(LBM_CommonTest, appends_after_the_line_end_or_closes_a_last_line_with_a_lone_cr)
{
    const std::pair<QByteArray, QByteArray> casos[] = {
        { QByteArray(), QByteArray() }, // empty file: no leading line break
        { "A / B,A,A,X,B\r\n", QByteArray() },
        { "A / B,A,A,X,B", "\r" }, // last line left open: lone CR
        { "A / B,A,A,X,B\r\n   ", QByteArray() }, // a last line of blanks counts as empty
    };

    for (const auto& [antes, separador] : casos) {
        escribe(antes);
        // With the path set, the record goes into the program folder's file itself.
        LBM_Common::gArchivoBases = bases();

        // For "A / B,A,A,X,B" with no line end, a lone "\r" is written before the record; an empty
        // file or one ending in "\r\n" gets nothing before it, and a trailing line of blanks is
        // kept as is, with the record after it.
        grabaVentas();

        EXPECT_EQ(readFile(bases()),
            antes + separador + "VENTAS / SRV1,Ventas,Ventas," + clave("Ventas") + ",srv1:1450\r\n")
            << antes.constData();
    }
}

TEST_F(LBM_CommonTest, fields_trimmed_oracle_mark_instance_and_port)
{
    // The port stays set, so both records get ":1521" after their server.
    LBM_Common::gPuertoBases = QStringLiteral("1521");
    // Every field is trimmed; true writes "#" before the server, and the instance follows it as
    // "/INST", giving "#ORA1/INST:1521".
    GrabarConexionBases(QStringLiteral("  AÑO / ORA1 "), QStringLiteral(" Año"),
        QStringLiteral("Año "), QStringLiteral("Año"), QStringLiteral("ORA1  "),
        QStringLiteral("INST"), true);
    GrabarConexionBases(QStringLiteral("X / S"), QStringLiteral("X"), QStringLiteral("X"),
        QStringLiteral("X"), QStringLiteral("S"), QString(), false);

    // Windows-1252 bytes, "#" before the server, the suffix after the trimmed server.
    EXPECT_EQ(readFile(enDatos()),
        "A\xD1O / ORA1,A\xF1o,A\xF1o," + clave("Año") + ",#ORA1/INST:1521\r\n" + "X / S,X,X,"
            + clave("X") + ",S:1521\r\n");
}

TEST_F(LBM_CommonTest, refuses_commas_and_line_breaks_before_writing)
{
    escribe("A / B,A,A,X,B\r\n");
    LBM_Common::gArchivoBases = bases();
    // Each case puts a comma, a line feed or a carriage return into the database or server field.
    const std::pair<const char*, const char*> casos[] = { { "Ven,tas", "SRV" },
        { "Ventas", "SRV,1" }, { "Ven\ntas", "SRV" }, { "Ventas", "S\rRV" } };
    for (const auto& [base, servidor] : casos) {
        try {
            GrabarConexionBases(QStringLiteral("N"), QString::fromUtf8(base),
                QString::fromUtf8(base), QString::fromUtf8(base), QString::fromUtf8(servidor),
                QString(), false);
            ADD_FAILURE() << "accepted " << base << " " << servidor;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), 5);
            EXPECT_TRUE(error.description().startsWith(
                QStringLiteral("No se puede registrar la conexion: el dato \"")));
            EXPECT_TRUE(error.description().endsWith(
                QStringLiteral("\" contiene una coma o un salto de linea.")));
        }
    }
    // The failing calls leave the file exactly as it was.
    EXPECT_EQ(readFile(bases()), QByteArray("A / B,A,A,X,B\r\n"));
}

// Each record as "name|database|user|password|server"; a short line shifts the records after it
// and the file ends inside one.
TEST_F(LBM_CommonTest, reads_the_records_a_file_holds_and_says_where_it_fails)
{
    // The file starts without a line end, so the write below closes its last line with a lone CR.
    escribe("A / B,A,A,X,B");
    LBM_Common::gArchivoBases = bases();
    grabaVentas();
    const QString blancos = dir.filePath(QStringLiteral("blancos.txt"));
    // A tab and a blank before fields, and a line of blanks and tabs after the record.
    testsupport::writeFile(blancos, "\tA / B , A,A,X,B\r\n \t \r\n");
    // file | its records | the error reading it
    const std::tuple<QString, QStringList, int> casos[] = {
        { Fixtures + QStringLiteral("/BASES.TXT"),
            { QStringLiteral("VENTAS / SRV1|Ventas|Ventas|0A1B|srv1:1450"),
                QStringLiteral("AÑO / SRV2|Año|Año|0C|#SRV2"),
                QStringLiteral("COMPRAS / SRV1|Compras|Compras|FF|SRV1") },
            0 },
        // A last line closed by a lone CR still ends its record.
        { bases(),
            { QStringLiteral("A / B|A|A|X|B"),
                QStringLiteral("VENTAS / SRV1|Ventas|Ventas|") + clave("Ventas")
                    + QStringLiteral("|srv1:1450") },
            0 },
        // "A / B,A,A,X" lacks its server: the next line's display name takes its place.
        { Fixtures + QStringLiteral("/BASES_corto.TXT"), { QStringLiteral("A / B|A|A|X|C / D") },
            62 },
        // Blanks and tabs before a field and after the last record are not data.
        { blancos, { QStringLiteral("A / B|A|A|X|B") }, 0 },
        { dir.filePath(QStringLiteral("no.txt")), {}, 53 },
    };
    // error stays 0 when nothing is thrown, and records read before a failure are kept: the short
    // file yields one record along with error 62, and a missing file throws 53 with no records.
    for (const auto& [archivo, esperados, errorEsperado] : casos) {
        SCOPED_TRACE(archivo.toStdString());
        QList<RegistroConexion> registros;
        int error = 0;

        try {
            LeeRegistrosBases(archivo, registros);
        } catch (const RuntimeError& e) {
            error = e.number();
        }

        QStringList leidos;
        for (const RegistroConexion& r : registros)
            leidos << QStringList { r.nombre, r.base, r.usuario, r.password, r.servidor }.join(
                u'|');
        EXPECT_EQ(leidos, esperados);
        EXPECT_EQ(error, errorEsperado);
    }
}

} // namespace
