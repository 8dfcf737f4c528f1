/*
 * Tests the lookup statement builder. They cover normalising the caller's condition and row limit,
 * adjusting a whole statement the caller gives, building a statement from a stored mask record,
 * finding a table's mask in a mask file, and building a default statement from fixed column sets
 * or from a probe of the table's columns. Most tests run a table of cases through one static
 * function of ArmadoConsulta. They compare the statement it returns and the condition or search
 * column it writes back through a reference parameter. Mask files are written record after record
 * with MascarasConsulta::Codifica, so the reader sees the same encoding the program writes.
 */
#include "lookup/ArmadoConsulta.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using MascarasConsulta::RegistroMascaraConsulta;

namespace {

// Writes each record's encoding back to back, then `cola` as raw bytes after the last one, so a
// test can leave an incomplete record at the file's end.
void escribeMascaras(const QString& ruta, const QList<RegistroMascaraConsulta>& registros,
    const QByteArray& cola = QByteArray())
{
    QFile archivo(ruta);
    // ASSERT_TRUE in a void helper returns only from this helper; the calling test goes on and
    // fails later on the missing file.
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    for (const RegistroMascaraConsulta& r : registros)
        archivo.write(MascarasConsulta::Codifica(r));
    archivo.write(cola);
}

} // namespace

TEST(ArmadoConsulta, where_is_wrapped_when_longer_than_one_character_and_the_row_limit_defaults)
{
    // Cases show the wrapping rule: a condition at most one character long once trimmed, or one
    // whose first character is "(", is kept as given; any other is wrapped as " (...) ", so "A=1"
    // becomes " (A=1) ". " (A=1)" is wrapped again because its first character is the blank.
    const std::pair<const char*, const char*> casos[] = {
        { "", "" },
        { "x", "x" },
        { " x ", " x " }, // one character once trimmed
        { "(A=1) OR B=2", "(A=1) OR B=2" },
        { " (A=1)", " ( (A=1)) " }, // the first character is a blank, not "("
        { "A=1", " (A=1) " },
        { "WHERE A=1", " (WHERE A=1) " },
    };
    for (const auto& [where, esperado] : casos)
        EXPECT_EQ(
            ArmadoConsulta::normalizaWhere(QString::fromUtf8(where)), QString::fromUtf8(esperado))
            << where;

    // The row limit defaults to a thousand.
    const std::pair<const char*, int> limites[] = {
        { "", 1000 }, { " ", 1000 }, { "0", 1000 }, { "abc", 1000 }, { "250", 250 },
        { " 250 ", 250 }, { "250.6", 251 },
        { "-5", 1000 }, // a negative limit only makes the server fail
    };
    // Traced from the cases: "250.6" rounds to 251, surrounding blanks are ignored, and anything
    // that is not a positive number (empty, text, zero, negative) gives the default of 1000.
    for (const auto& [valor, filas] : limites)
        EXPECT_EQ(ArmadoConsulta::limiteFilas(QString::fromUtf8(valor)), filas) << valor;
}

TEST(ArmadoConsulta, a_whole_statement_gets_the_article_view_and_the_callers_condition)
{
    // statement | condition as normalised by the lookup | statement run | condition after
    const std::tuple<const char*, const char*, const char*, const char*> casos[] = {
        { "SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA", "",
            "SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS ORDER BY IDFAMILIA", "" },
        { "select * from v_ma_articulos a", "", "select * from VT_MA_ARTICULOS a", "" },
        // Appended after whatever the statement ends with, ORDER BY included.
        { "SELECT A FROM T ORDER BY A", " (B=1) ", "SELECT A FROM T ORDER BY A WHERE  (B=1) ",
            " WHERE  (B=1) " },
        { "SELECT A FROM T", " (WHERE B=1) ", "SELECT A FROM T (WHERE B=1) ", " (WHERE B=1) " },
        { "SELECT A FROM T", " ", "SELECT A FROM T", " " },
    };
    // The condition is passed by reference and rewritten. A wrapped one such as " (B=1) " becomes
    // " WHERE  (B=1) " and is appended to the statement as it stands. One already holding WHERE,
    // or only blanks, stays unchanged; the blank one adds nothing. The lowercase v_ma_articulos
    // comes back as VT_MA_ARTICULOS.
    for (const auto& [sql, whereDado, sentencia, whereDespues] : casos) {
        QString where = QString::fromUtf8(whereDado);
        EXPECT_EQ(ArmadoConsulta::sentenciaDada(QString::fromUtf8(sql), where),
            QString::fromUtf8(sentencia))
            << sql;
        EXPECT_EQ(where, QString::fromUtf8(whereDespues)) << sql;
    }
}

TEST(ArmadoConsulta, statement_from_a_mask_configured_enough)
{
    // table | columns | the mask's condition | the caller's search column | the caller's
    // condition, normalised | statement | search column after
    using Caso = std::array<const char*, 7>;
    // Traced from the cases: article masks read from VT_MA_ARTICULOS with SUSPENDIDO = 0, and
    // customer and supplier tables get Dada_De_Baja = 0. The search column defaults to the first
    // listed column unless the caller names one. The mask's own condition replaces the caller's,
    // and the 1000 passed in becomes TOP 1000.
    const Caso casos[] = {
        { "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|", "", "", "",
            "SELECT TOP 1000 DESCRIPCION,IDARTICULO FROM VT_MA_ARTICULOS  with(nolock)  WHERE "
            "SUSPENDIDO = 0 ORDER BY DESCRIPCION",
            "DESCRIPCION" },
        { "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|", "", "CODIGO", "",
            "SELECT TOP 1000 RAZON_SOCIAL,CODIGO,CONTACTO FROM VT_CLIENTES  with(nolock)  WHERE "
            "Dada_De_Baja = 0 ORDER BY CODIGO",
            "CODIGO" },
        { "vt_proveedores", "|RAZON_SOCIAL|CODIGO|", "", "", "",
            "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM vt_proveedores  with(nolock)  WHERE "
            "Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
            "RAZON_SOCIAL" },
        // The mask's condition wins over the caller's.
        { "MA_CONTACTOS", "|Nombre|Telefono|", "Activo = 1", "", " (Tipo = 2) ",
            "SELECT TOP 1000 Nombre,Telefono FROM MA_CONTACTOS  with(nolock)  WHERE Activo = 1 "
            "ORDER BY Nombre",
            "Nombre" },
        { "MA_CONTACTOS", "|Nombre|Telefono|", "", "", " (Tipo = 2) ",
            "SELECT TOP 1000 Nombre,Telefono FROM MA_CONTACTOS  with(nolock)  WHERE  (Tipo = 2)  "
            "ORDER BY Nombre",
            "Nombre" },
        { "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|", "", "", "",
            "SELECT TOP 1000 NOMBRE,IDVENDEDOR FROM V_TA_VENDEDORES  with(nolock)  ORDER BY NOMBRE",
            "NOMBRE" },
        // Columns beginning with two commas leave no search column: one blank before the hint
        // and no order.
        { "T", "||A|B|", "", "", "", "SELECT TOP 1000 ,A,B FROM T with(nolock) ", "" },
        // A single column is enough when the caller names the search column.
        { "T", "|A|", "", "A", "", "SELECT TOP 1000 A FROM T  with(nolock)  ORDER BY A", "A" },
        { "T", "", "", "A", "", "SELECT TOP 1000 * FROM T  with(nolock)  ORDER BY A", "A" },
    };
    for (const auto& [tabla, campos, whereMascara, campoBusqueda, where, esperada, campoDespues] :
        casos) {
        // A mask record built from title, table, column list and condition; only the title stays
        // fixed across the cases.
        const RegistroMascaraConsulta mascara { QStringLiteral("X"), QString::fromUtf8(tabla),
            QString::fromUtf8(campos), QString::fromUtf8(whereMascara) };
        QString campo = QString::fromUtf8(campoBusqueda);
        // `campo` goes in as the caller's search column and comes back as the column the statement
        // is ordered by.
        const auto sentencia
            = ArmadoConsulta::sentenciaDeMascara(mascara, 1000, campo, QString::fromUtf8(where));
        // ASSERT stops the whole test at the first case that gives no statement, since
        // dereferencing it would fail.
        ASSERT_TRUE(sentencia.has_value()) << tabla << campos;
        EXPECT_EQ(*sentencia, QString::fromUtf8(esperada)) << tabla << campos;
        EXPECT_EQ(campo, QString::fromUtf8(campoDespues)) << tabla << campos;
    }

    // A mask with one column and no search column is not configured.
    for (const char* campos : { "|A|", "", "   " }) {
        QString campo;
        // With one column or none and no search column from the caller, there is nothing to search
        // by: no statement is returned and `campo` stays empty.
        const RegistroMascaraConsulta mascara { QString(), QStringLiteral("T"),
            QString::fromUtf8(campos), QString() };

        EXPECT_FALSE(ArmadoConsulta::sentenciaDeMascara(mascara, 1000, campo, QString())) << campos;
        EXPECT_EQ(campo, QString());
    }
}

TEST(ArmadoConsulta, finds_the_first_mask_of_a_table_ignoring_case_and_padding)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("consultas.qzk"));
    // The table name carries a NUL and a 0xFF after the name, as padding of a fixed record might.
    // The search for "V_TA_RUBROS" below must still find this record.
    RegistroMascaraConsulta conNulos { QStringLiteral("RUBROS"),
        QStringLiteral("V_TA_RUBROS") + QChar(0) + QChar(0xFF),
        QStringLiteral("|Descripcion|idrubro|"), QString() };
    // Two records for V_MA_ARTICULOS with the columns in opposite order; the 200 trailing blanks
    // must neither stop the search nor make it fail.
    escribeMascaras(ruta,
        { { QStringLiteral("A"), QStringLiteral("OTRA"), QStringLiteral("|X|"), {} }, conNulos,
            { QStringLiteral("ART 1"), QStringLiteral("V_MA_ARTICULOS"),
                QStringLiteral("|DESCRIPCION|IDARTICULO|"), {} },
            { QStringLiteral("ART 2"), QStringLiteral("V_MA_ARTICULOS"),
                QStringLiteral("|IDARTICULO|DESCRIPCION|"), {} } },
        QByteArray(200, ' ')); // a torn last record

    // The name asked for is lowercase and padded with blanks and still matches. Of the two article
    // masks, the first one in the file ("ART 1") is the one returned.
    const auto articulos = ArmadoConsulta::buscaMascara(ruta, QStringLiteral(" v_ma_articulos "));
    const auto rubros = ArmadoConsulta::buscaMascara(ruta, QStringLiteral("V_TA_RUBROS"));
    const auto ninguna = ArmadoConsulta::buscaMascara(ruta, QStringLiteral("V_TA_MARCAS"));
    // A missing file gives no mask, not an error.
    const auto sinArchivo = ArmadoConsulta::buscaMascara(
        carpeta.filePath(QStringLiteral("no")), QStringLiteral("OTRA"));

    ASSERT_TRUE(articulos.has_value());
    // Trimmed because the stored fields may come back padded.
    EXPECT_EQ(articulos->Titulo.trimmed(), QStringLiteral("ART 1"));
    ASSERT_TRUE(rubros.has_value());
    EXPECT_EQ(rubros->Campos.trimmed(), QStringLiteral("|Descripcion|idrubro|"));
    EXPECT_FALSE(ninguna.has_value());
    EXPECT_FALSE(sinArchivo.has_value());
}

TEST(ArmadoConsulta, statement_from_the_defaults)
{
    // The probe's answer for the table: the columns it reports, in this order.
    const QStringList tropa = { QStringLiteral("CODIGO"), QStringLiteral("DESCRIPCION"),
        QStringLiteral("PRECIO"), QStringLiteral("ID") };
    // name | the caller's search column | condition | optional statement | columns probed |
    // statement | search column after
    const std::tuple<const char*, const char*, const char*, const char*, QStringList, const char*,
        const char*>
        casos[] = {
            { "V_TA_Unidad", "", "", "", {},
                "SELECT TOP 1000 Descripcion,IdUnidad FROM V_TA_Unidad  ORDER BY IdUnidad",
                "IdUnidad" },
            // The fixed sets overwrite the caller's search column.
            { "v_ta_deposito", "Descripcion", "", "", {},
                "SELECT TOP 1000 Descripcion,Unidad,IdDeposito FROM v_ta_deposito  ORDER BY "
                "IdDeposito",
                "IdDeposito" },
            { "V_TA_STATUS", "", " (Tipo = 'A') ", "", {},
                "SELECT TOP 1000 Descripcion,Tipo,CodigoEstado FROM V_TA_STATUS WHERE   (Tipo = "
                "'A')  "
                "ORDER BY CodigoEstado",
                "CodigoEstado" },
            // The probe lists the fields last first and searches by the description.
            { "V_TA_PRECIOS", "", "", "", tropa,
                "SELECT TOP 1000 PRECIO,DESCRIPCION,CODIGO FROM V_TA_PRECIOS  ORDER BY DESCRIPCION",
                "DESCRIPCION" },
            { "V_MV_TROPA_STOCK", "", "", "", tropa,
                "SELECT TOP 1000 ID,PRECIO,DESCRIPCION,CODIGO FROM V_MV_TROPA_STOCK  ORDER BY ID",
                "ID" },
            { "T", "", "", "",
                { QStringLiteral("ID"), QStringLiteral("Codigo"),
                    QStringLiteral("FECHAHORA_GRABACION"), QStringLiteral("Importe") },
                "SELECT TOP 1000 Importe,Codigo FROM T  ORDER BY Codigo", "Codigo" },
            { "T", "", "", "SELECT * FROM OTRA", tropa, "SELECT * FROM OTRA", "" },
            // Nothing probed: every column, and no order without a search column.
            { "NO_EXISTE", "", "", "", {}, "SELECT TOP 1000  *  FROM NO_EXISTE ", "" },
        };
    for (const auto& [nombre, campoBusqueda, where, opcional, campos, esperada, campoDespues] :
        casos) {
        QString campo = QString::fromUtf8(campoBusqueda);
        int sondeos = 0;
        // The probe lambda counts its calls and checks it is asked about the named table. It
        // returns the case's columns, or none when the case lists none.
        const QString sentencia = ArmadoConsulta::sentenciaPorDefecto(QString::fromUtf8(nombre),
            1000, campo, QString::fromUtf8(where), QString::fromUtf8(opcional),
            [&](const QString& sondeado) {
                ++sondeos;
                EXPECT_EQ(sondeado, QString::fromUtf8(nombre));
                return campos;
            });
        // Traced: for V_TA_PRECIOS the probe's CODIGO, DESCRIPCION, PRECIO, ID become
        // PRECIO,DESCRIPCION,CODIGO ordered by DESCRIPCION. For V_MV_TROPA_STOCK the same answer
        // keeps ID and orders by it. An optional statement is returned unchanged with no search
        // column.
        EXPECT_EQ(sentencia, QString::fromUtf8(esperada)) << nombre;
        EXPECT_EQ(campo, QString::fromUtf8(campoDespues)) << nombre;
        // The probe runs at most once per statement, also for tables with a fixed column set.
        EXPECT_LE(sondeos, 1);
    }
}
