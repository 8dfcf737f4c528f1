/*
 * Tests the SQL statement helpers. AgregaCampoValor fills the optional field/value list in
 * Globales::gCamposValores, which must first be started with the nueva flag. ArmaListaValores and
 * ArmaSentenciaSQL turn that list into INSERT or UPDATE text. AdaptaSQLMotor rewrites statements
 * only once the connection string names an Oracle provider. CargaArchivoEnCampo and
 * CargaArchivoEnCampoPorPartes copy a file into a binary column of the demo database. Failures
 * come out as RuntimeError, and the tests compare its number.
 */
#include "services/ConstructorSentencias.h"

#include <functional>

#include <QFile>

#include <gtest/gtest.h>

#include "data/DataObjects.h"
#include "platform/AdoField.h"
#include "platform/AdoRecordset.h"
#include "platform/RuntimeError.h"
#include "platform/Service.h"
#include "services/Globales.h"
#include "support/DemoDatabaseTest.h"
#include "support/FakeDialogs.h"
#include "support/TestFiles.h"

using testsupport::readFile;

using namespace ConstructorSentencias;

namespace {

class ConstructorSentenciasTest : public ::testing::Test
{
protected:
    QList<CampoValor>& lista() { return *m_globales.gCamposValores; }

    void agrega(const char* campo, const char* valor, const char* tipo, bool nueva = false)
    {
        QString v = QString::fromUtf8(valor);
        AgregaCampoValor(QString::fromUtf8(campo), v, QString::fromUtf8(tipo), nueva);
    }

    // Returns the number of a RuntimeError thrown by call, or 0 when call returns normally; any
    // other exception propagates out of the test.
    static int errorOf(const std::function<void()>& call)
    {
        try {
            call();
        } catch (const RuntimeError& error) {
            return error.number();
        }
        return 0;
    }

    // Each ScopedService is declared after the object it registers, so it is built after that
    // object and destroyed before it.
    DataObjects m_data;
    ScopedService<DataObjects> m_dataService { m_data };
    Globales m_globales;
    ScopedService<Globales> m_globalesService { m_globales };
};

} // namespace

TEST_F(ConstructorSentenciasTest, values_go_to_a_started_list_as_sql_without_apostrophes)
{
    // Adding to a list never started is out of range.
    EXPECT_EQ(errorOf([&] { agrega("a", "1", ""); }), 9);

    // nueva set to true starts the list; an empty type keeps the value as written.
    agrega("a", "1", "", true);
    QString sentencia = QStringLiteral("INSERT INTO T ");
    ArmaListaValores(sentencia, m_globales.gCamposValores, true);

    EXPECT_EQ(sentencia, QStringLiteral("INSERT INTO T (a) VALUES (1)"));
    EXPECT_FALSE(m_globales.gCamposValores.has_value());
    EXPECT_EQ(errorOf([&] { agrega("b", "2", ""); }), 9);

    QString nombre = QStringLiteral("D'Angelo");

    // Type "'" quotes the value and strips apostrophes; "@" turns the decimal comma into a point
    // ("1234,5" becomes "1234.5"); "null" with "'" becomes an unquoted Null.
    AgregaCampoValor(QStringLiteral("Nombre"), nombre, QStringLiteral("'"), true);
    agrega("Importe", "1234,5", "@");
    agrega("Baja", "null", "'");
    agrega("Codigo", "12", "");

    EXPECT_TRUE(ContieneApostrofe(QStringLiteral("D'Angelo")));
    // An acute accent is not an apostrophe, so it is left in place.
    EXPECT_FALSE(ContieneApostrofe(QStringLiteral("D´Angelo")));
    EXPECT_EQ(nombre, QStringLiteral("DAngelo")); // the caller's variable loses it too
    ASSERT_EQ(lista().size(), 4);
    EXPECT_EQ(lista()[0].Valor, QStringLiteral("'DAngelo'"));
    EXPECT_EQ(lista()[1].Valor, QStringLiteral("1234.5"));
    EXPECT_EQ(lista()[2].Valor, QStringLiteral("Null"));
    EXPECT_EQ(lista()[3].Valor, QStringLiteral("12"));
    EXPECT_EQ(lista()[3].Campo, QStringLiteral("Codigo"));
}

TEST_F(ConstructorSentenciasTest, statements_are_separated_by_empty_elements)
{
    QStringList& sentencias = m_globales.gSentenciasSQL;
    sentencias = QStringList { QString() };
    agrega("a", "1", "", true);
    agrega("b", "x", "'");
    QString condicion = QStringLiteral("Id = 5");
    QString conWhere = QStringLiteral("where Id = 6");

    ArmaSentenciaSQL(
        m_globales.gCamposValores, sentencias, QStringLiteral("T"), true, condicion, true);
    ArmaSentenciaSQL(
        m_globales.gCamposValores, sentencias, QStringLiteral("T"), true, conWhere, true);
    ArmaSentenciaSQL(
        m_globales.gCamposValores, sentencias, QStringLiteral("T"), false, condicion, false);

    EXPECT_EQ(sentencias,
        (QStringList { QString(), QStringLiteral("UPDATE T SET a = 1,b = 'x'  WHERE Id = 5"),
            QString(), QStringLiteral("UPDATE T SET a = 1,b = 'x' where Id = 6"), QString(),
            QStringLiteral("INSERT INTO T (a,b) VALUES (1,'x')"), QString() }));
    EXPECT_EQ(condicion, QStringLiteral(" WHERE Id = 5"));
    // Not kept: one empty entry, so the next list starts with NuevaLista.
    ASSERT_EQ(lista().size(), 1);
    EXPECT_TRUE(lista()[0].Campo.isEmpty());
}

TEST_F(ConstructorSentenciasTest, statements_adapt_to_oracle_only)
{
    const QString top = QStringLiteral("Select TOP 1 * from T");
    EXPECT_EQ(AdaptaSQLMotor(top), top);
    EXPECT_EQ(AdaptaSQLMotor(QStringLiteral("LEN")), QStringLiteral("LEN"));

    // Only this Oracle provider in the connection string turns adaptation on; before it, TOP and
    // LEN came back unchanged.
    m_data.gDB.gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=XE;");

    EXPECT_EQ(AdaptaSQLMotor(top), QStringLiteral("Select  *  from T WHERE ROWNUM <=  1 "));
    EXPECT_EQ(AdaptaSQLMotor(QStringLiteral("len")), QStringLiteral("LENGTH"));
    EXPECT_EQ(AdaptaSQLMotor(QStringLiteral("LTRIM")), QStringLiteral("LTRIM"));
    EXPECT_EQ(AdaptaSQLMotor(QStringLiteral("SELECT * FROM T")), QStringLiteral("SELECT * FROM T"));
    EXPECT_EQ(errorOf([] { AdaptaSQLMotor(QStringLiteral("SELECT TOP 5 Codigo FROM T")); }), 5);
}

namespace {

class CargaArchivoTest : public testsupport::DemoDatabaseTest
{
protected:
    // Each byte depends on both its offset and offset/1024, so a 1,024-byte piece stored at the
    // wrong place changes the content.
    QString archivo(const char* name, int size)
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + i / 1024) % 256); // a chunk out of place would show
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // Stores the file as LOGO_EMPRESA of a new print-buffer row and reads it back.
    Value guardaYLee(const QString& usuario, const std::function<void(AdoField&)>& carga)
    {
        // Opens an empty updatable recordset (WHERE 1 = 0), adds a row for usuario, and lets carga
        // fill LOGO_EMPRESA. It then reads the column back by Usuario, so each call needs its own
        // user.
        DB_Dll& db = m_objects.gDB;
        AdoRecordset rs;
        db.AbrirRecordset(QStringLiteral("SELECT * FROM AUX_MV_CPTEQR WHERE 1 = 0"), rs, nullptr,
            adOpenDynamic, adLockOptimistic);
        rs.AddNew();
        rs.Fields(QStringLiteral("Usuario")).setValue(Value(usuario));
        carga(rs.Fields(QStringLiteral("LOGO_EMPRESA")));
        EXPECT_TRUE(rs.Update()) << rs.LastError().description().toStdString();
        db.CierraRecordset(rs);
        QString lectura = QStringLiteral("SELECT LOGO_EMPRESA FROM AUX_MV_CPTEQR WHERE Usuario = '")
            + usuario + u'\'';
        db.AbrirRecordset(lectura, rs);
        const Value stored = rs.Fields(0).Value();
        db.CierraRecordset(rs);
        return stored;
    }
};

} // namespace

TEST_F(CargaArchivoTest, a_file_comes_back_identical_from_a_binary_column_a_missing_one_not)
{
    abrePrincipal();
    // 3,000 bytes: a piece of 952, then two of 1,024; 2,048: an empty piece, then two.
    const QString piezas = archivo("logo.bmp", 3000);
    const QString justo = archivo("justo.bmp", 2048);
    // A 5,000-byte file loaded in one call.
    const QString entero = archivo("qr.png", 5000);

    const Value porPartes = guardaYLee(
        QStringLiteral("A"), [&](AdoField& campo) { CargaArchivoEnCampoPorPartes(campo, piezas); });
    const Value exacto = guardaYLee(
        QStringLiteral("B"), [&](AdoField& campo) { CargaArchivoEnCampoPorPartes(campo, justo); });
    const Value deUnaVez = guardaYLee(
        QStringLiteral("C"), [&](AdoField& campo) { CargaArchivoEnCampo(campo, entero); });

    EXPECT_EQ(porPartes.toBytes(), readFile(piezas));
    EXPECT_EQ(exacto.toBytes(), readFile(justo));
    EXPECT_EQ(deUnaVez.toBytes(), readFile(entero));

    // A missing file leaves the field as it was.
    const QString falta = m_dir.filePath(QStringLiteral("no-esta.png"));

    // A field that already holds a value keeps it when the file is missing.
    const Value uno = guardaYLee(QStringLiteral("D"), [&](AdoField& campo) {
        campo.setValue(Value(QByteArray("previo")));
        CargaArchivoEnCampo(campo, falta);
    });
    const Value otro = guardaYLee(
        QStringLiteral("E"), [&](AdoField& campo) { CargaArchivoEnCampoPorPartes(campo, falta); });

    EXPECT_EQ(uno.toBytes(), QByteArray("previo"));
    // The chunked loader on a new row leaves the field null, and neither loader shows a message
    // box.
    EXPECT_TRUE(otro.isNull());
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}
