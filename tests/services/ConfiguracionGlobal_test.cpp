/*
 * Drives CargaConfiguracionGlobal and the related readers over settings written into
 * TA_CONFIGURACION and TA_USUARIOS, then checks the globals in m_globales and m_ajustesDatos.
 * Tables of key, stored value, member pointer and expected value let one loop write every setting
 * and another check each global, so a new setting is one more row. Before each test the fixture
 * connects to the demo database and logs in as VENDEDOR.
 */
#include "services/ConfiguracionGlobal.h"

#include <gtest/gtest.h>

#include "platform/RuntimeError.h"
#include "services/BaseInicio.h"
#include "services/Formatos.h"

namespace {

class ConfiguracionGlobal : public BaseInicio
{
protected:
    void SetUp() override
    {
        BaseInicio::SetUp();
        conecta();
        // VENDEDOR has a row in TA_USUARIOS, which the load reads for proforma, price classes and
        // business unit; the defaults test switches to a user with no row.
        m_inicio.gUsuarioLogeado = QStringLiteral("VENDEDOR");
    }
};

} // namespace

TEST_F(ConfiguracionGlobal, each_setting_sets_its_global_by_its_reading_rule)
{
    // key | value stored | global | value it gets
    const std::tuple<const char*, const char16_t*, bool Globales::*, bool> marcas[] = {
        { "MostrarStockenConsultas", u"si", &Globales::gMostrarStockEnConsultas, true },
        // SI is compared untrimmed: a stored " SI" is off.
        { "EXIGECLAVECONSULTALIKEARTICULOS", u" SI", &Globales::gExigeClaveConsultaLike, false },
        { "UsaConsultaLike", u"Si", &Globales::gUsaConsultaLike, true },
        { "UsaMultilesMonedas", u"SI", &Globales::gUsaMultiplesMonedas, true },
        { "USACCOSTO", u"SI", &Globales::gUsaCCosto, true },
        { "USA_STK_STOCK_UDKG", u"NO", &Globales::gUsaStockUdKg, false },
        // SI-trim: blanks around do not matter here.
        { "RazonSocialPorUneg", u" si ", &Globales::gRazonSocialPorUneg, true },
        { "VALIDACODIGOBARRA", u"SI", &Globales::gValidaCodigoBarra, true },
        { "ModuloOrdenDeTrabajo", u" no ", &Globales::gModuloOrdenDeTrabajo, false },
        // set-not-NO makes its NO test on the untrimmed value.
        { "V_ModificaCPrecio", u" no ", &Globales::gVModificaCPrecio, true },
        { "C_ModificaCPrecio", u"NO", &Globales::gCModificaCPrecio, false },
        { "MADERERA", u"x", &Globales::gMaderera, true },
        { "PideClave_StockNeg", u"SI", &Globales::gPideClaveStockNeg, true },
        { "PideClave_MarkUpBase", u"NO", &Globales::gPideClaveMarkUpBase, false },
        { "PideClave_LimiteCredito", u"", &Globales::gPideClaveLimiteCredito, false },
        { "SS_BloqueoActivo", u"SI", &Globales::gBloqueoActivo, true },
        { "UTILIZARFECHADIA", u"SI", &Globales::gUtilizarFechaDia, true },
        { "AsignacionAutomaticaDeLoteING", u"SI", &Globales::gAsignaLoteING, true },
        { "AsignacionAutomaticaDeLoteINGOP", u"no", &Globales::gAsignaLoteINGOP, false },
    };
    // Text settings come back trimmed, except CantidadDecimales, which keeps " 3 " as stored.
    const std::tuple<const char*, const char16_t*, QString Globales::*, const char16_t*> textos[]
        = {
              { "TituloClientes", u"  Socios  ", &Globales::gTituloClientes, u"Socios" },
              { "TituloProveedores", u"Fabricas ", &Globales::gTituloProveedores, u"Fabricas" },
              { "CantidadDecimales", u" 3 ", &Globales::gCantidadDecimales, u" 3 " },
              { "UNIDADDEMEDIDA_M3", u" M3 ", &Globales::gUnidadMedidaM3, u"M3" },
              { "UNIDADDEMEDIDA_BL", u"BL", &Globales::gUnidadMedidaBL, u"BL" },
              { "UNIDADDEMEDIDA_KG", u"KG", &Globales::gUnidadMedidaKG, u"KG" },
              { "MAD_TIRAS", u" T ", &Globales::gMadTiras, u"T" },
              { "MAD_ML_M2", u"MM", &Globales::gMadMLM2, u"MM" },
              { "CuentaCtroDist", u" 4.1.01 ", &Globales::gCuentaCtroDist, u"4.1.01" },
              { "Top_Default", u"500", &Globales::gTopDefault, u"500" },
          };
    // These numbers follow their own rules: PERIODO " 12abc" gives 12 from its leading digits,
    // MaxDto " 12,5 " gives 12.5 with a comma, and MaxDtoProforma reads "7.25" with a point.
    QList<QPair<QString, QString>> claves
        = { { QStringLiteral("PERIODO"), QStringLiteral(" 12abc") },
              { QStringLiteral("CFondo"), QStringLiteral("255") },
              { QStringLiteral("CLetra"), QStringLiteral("65280") },
              { QStringLiteral("MaxDto"), QStringLiteral(" 12,5 ") },
              { QStringLiteral("MaxDtoProforma"), QStringLiteral("7.25") } };
    for (const auto& [clave, valor, global, esperado] : marcas)
        claves.append({ QString::fromLatin1(clave), QString::fromUtf16(valor) });
    for (const auto& [clave, valor, global, esperado] : textos)
        claves.append({ QString::fromLatin1(clave), QString::fromUtf16(valor) });
    configuracion(claves);

    // The folder passed with its trailing slash becomes the prefix of gArchivoDocTareas, as
    // checked at the end.
    CargaConfiguracionGlobal(carpeta() + u'/');

    for (const auto& [clave, valor, global, esperado] : marcas)
        EXPECT_EQ(m_globales.*global, esperado) << clave;
    for (const auto& [clave, valor, global, esperado] : textos)
        EXPECT_EQ(m_globales.*global, QString::fromUtf16(esperado)) << clave;
    EXPECT_EQ(m_globales.gPeriodo, 12);
    EXPECT_EQ(m_globales.gColorFondo, 255);
    EXPECT_EQ(m_globales.gColorLetra, 65280);
    EXPECT_EQ(m_globales.gMaxDto.toString(), QStringLiteral("12.5"));
    EXPECT_EQ(m_globales.gMaxDtoProforma.toString(), QStringLiteral("7.25"));
    EXPECT_EQ(m_globales.gTablaConfiguracion, QStringLiteral("ta_configuracion"));
    EXPECT_EQ(m_globales.gArchivoDocTareas, carpeta() + QStringLiteral("/KZQDOCTareas.qzk"));
}

TEST_F(ConfiguracionGlobal, an_empty_settings_table_gives_the_defaults)
{
    configuracion({});
    m_inicio.gUsuarioLogeado = QStringLiteral("NADIE");
    // A colour set beforehand must be overwritten: with no CFondo row the load writes 0xFFFF00.
    m_globales.gColorFondo = 0xFFFFFF;

    CargaConfiguracionGlobal(carpeta() + u'/');

    // With nothing stored, decimals become " " and the top is "1000"; ModuloOrdenDeTrabajo
    // defaults on while UsaConsultaLike and MADERERA default off.
    EXPECT_EQ(m_globales.gCantidadDecimales, QStringLiteral(" "));
    EXPECT_EQ(m_globales.gTopDefault, QStringLiteral("1000"));
    EXPECT_TRUE(m_globales.gModuloOrdenDeTrabajo);
    EXPECT_FALSE(m_globales.gUsaConsultaLike);
    EXPECT_FALSE(m_globales.gMaderera);
    EXPECT_EQ(m_globales.gColorFondo, 0xFFFF00);
    EXPECT_EQ(m_globales.gColorLetra, 0);
    EXPECT_EQ(m_globales.gCondIva, 1);
    // A user with no row still gets business unit "   1".
    EXPECT_EQ(m_globales.gUNegocio, QStringLiteral("   1"));
    EXPECT_FALSE(m_ajustesDatos.gConfidencialidad);
}

// The VAT condition falls back on the company and keeps a number.
TEST_F(ConfiguracionGlobal, the_user_row_narrows_proforma_and_gives_unit_price_classes_and_vat)
{
    // The setting turns proforma on, but the user's verproforma 0 turns it off; clasepusa '1,2,3'
    // loses its commas to give "123".
    configuracion({ { QStringLiteral("UsaFacturaProforma"), QStringLiteral("SI") },
        { QStringLiteral("SS_CONFIDENCIALIDAD"), QStringLiteral("SI") } });
    exec(QStringLiteral("UPDATE TA_USUARIOS SET verproforma = 0, clasepusa = '1,2,3', "
                        "UNegocio = '   1' WHERE NOMBRE = 'VENDEDOR'"));

    CargaConfiguracionGlobal(carpeta() + u'/');

    EXPECT_FALSE(m_globales.gUsaFacturaProforma);
    EXPECT_EQ(m_globales.gClasePUsa, QStringLiteral("123"));
    EXPECT_EQ(m_globales.gUNegocio, QStringLiteral("   1"));
    EXPECT_TRUE(m_ajustesDatos.gConfidencialidad);

    // No business unit of the user's: the company's CONDIVAEMPRESA is missing, so the unit's VAT
    // condition reads " ", which is no number, and the older CONDIVA stays.
    configuracion({ { QStringLiteral("CONDIVA"), QStringLiteral("4") } });
    exec(QStringLiteral("UPDATE TA_USUARIOS SET UNegocio = '  99' WHERE NOMBRE = 'VENDEDOR'"));

    CargaConfiguracionGlobal(carpeta() + u'/');

    EXPECT_EQ(m_globales.gCondIva, 4);
    EXPECT_EQ(m_globales.gCondicionIvaUN, QStringLiteral(" "));

    // With both present, CONDIVAEMPRESA's 2 wins over CONDIVA's 4.
    configuracion({ { QStringLiteral("CONDIVA"), QStringLiteral("4") },
        { QStringLiteral("CONDIVAEMPRESA"), QStringLiteral("2") } });
    CargaConfiguracionGlobal(carpeta() + u'/');

    EXPECT_EQ(m_globales.gCondIva, 2);
}

TEST_F(ConfiguracionGlobal, business_unit_data_from_the_unit_or_the_company)
{
    configuracion({ { QStringLiteral("NOMBRE"), QStringLiteral("La Empresa") },
        { QStringLiteral("cuit"), QStringLiteral("30-1") },
        { QStringLiteral("CONDIVAEMPRESA"), QStringLiteral("1") },
        { QStringLiteral("INICIOACTIVIDADES"), QStringLiteral(" 01/01/2000 ") },
        { QStringLiteral("NROINGRESOSBRUTOS"), QStringLiteral("IB-0") },
        { QStringLiteral("CALLE"), QStringLiteral("San Martin") },
        { QStringLiteral("NUMERO"), QStringLiteral("123") },
        { QStringLiteral("PISO"), QStringLiteral("2") },
        { QStringLiteral("Departamento"), QStringLiteral("B") },
        { QStringLiteral("INICIO_ACTIVIDADES_UN_7"), QStringLiteral("02/02/2020") },
        { QStringLiteral("INGRESOS_BRUTOS_UN_7"), QStringLiteral("IB-7") },
        { QStringLiteral("CONDICIONIVA_UN_7"), QStringLiteral(" 3 ") },
        { QStringLiteral("DOMICILIO_UN_7"), QStringLiteral("Mitre 7") } });
    // Unit codes are stored padded to four characters; the unit passed as "7" still finds '   7'.
    exec(QStringLiteral("INSERT INTO V_TA_UNIDADNEGOCIO (codigo, razon_social, Cuit, PDV) "
                        "VALUES ('   7', 'Sucursal Siete', '30-7', ' 07 ')"));
    exec(QStringLiteral("INSERT INTO V_TA_UNIDADNEGOCIO (codigo, razon_social, Cuit, PDV) "
                        "VALUES ('   8', 'Sin Cuit', '', '0008')"));
    // unit | name, tax number, start, gross income, VAT, point of sale, address | what the caller
    // held before: a found unit's data, or the company's in its place, stand whatever it was
    const std::tuple<const char16_t*, const char16_t*, const char16_t*> filas[] = {
        { u"7", u"Sucursal Siete|30-7|02/02/2020|IB-7|3|07|Mitre 7", u"previo" },
        // A unit without its own tax number trades under the company's identity, but keeps its
        // point of sale.
        { u"8", u"La Empresa|30-1|01/01/2000|IB-0|1|0008|San Martin 123  2 B", u"previo" },
        // No unit: company data only; the point of sale stays as passed.
        { u"", u"La Empresa|30-1|01/01/2000|IB-0|1|PV|San Martin 123  2 B", u"" },
        { u"  99", u"La Empresa|30-1|01/01/2000|IB-0|1|PV|San Martin 123  2 B", u"" },
    };
    // Each call starts with every output set to the row's prior text and the point of sale set to
    // "PV", so an output left untouched shows in the joined line.
    for (const auto& [unidad, esperado, previo] : filas) {
        QStringList salida(7, QString::fromUtf16(previo));
        salida[5] = QStringLiteral("PV");

        // For unit 7, the name, tax number and point of sale come from the unit table, with ' 07 '
        // trimmed to "07". Start date, gross income, VAT " 3 " and address come from the _UN_7
        // settings, trimmed where padded.
        DatosEmpresaUNegocio(QString::fromUtf16(unidad), salida[0], salida[1], salida[2], salida[3],
            salida[4], salida[5], salida[6]);

        // The company address joins CALLE, NUMERO, PISO and Departamento into "San Martin 123  2
        // B", with two blanks before the floor.
        EXPECT_EQ(salida.join(u'|'), QString::fromUtf16(esperado));
    }
    // After the calls both globals hold the company's condition 1, not unit 7's 3.
    EXPECT_EQ(m_globales.gCondicionIvaUN, QStringLiteral("1"));
    EXPECT_EQ(m_globales.gCondIva, 1);
}

TEST_F(ConfiguracionGlobal, hours_with_the_configured_separator)
{
    // separator | minutes | forced to hours | text
    const std::tuple<const char16_t*, double, bool, const char16_t*> filas[] = {
        { u"", 125, false, u"02:05" }, // a blank setting means ":"
        { u"h", 125, false, u"02h05" },
        { u".", 90, false, u"1.50" }, // always a point, whatever the regional settings
        { u".", 30, false, u".50" },
        { u".", 1500, false, u"25.00" },
        { u".", 90, true, u"01:30" },
    };
    // FmtHoraDecimal sees each row's separator without a reload of the configuration.
    for (const auto& [separador, minutos, forzar, esperado] : filas) {
        configuracion({ { QStringLiteral("SeparadorHora"), QString::fromUtf16(separador) } });
        qint32 horas = -1;
        qint32 resto = -1;

        // With ":" or "h" the text is zero-padded hours and minutes, 125 giving 02 and 05. With
        // "." it is hours and hundredths: 90 gives 1.50, 30 gives .50 with no leading zero, and
        // 1500 gives 25.00 with no wrap at a day. Forcing hours gives 01:30 with ":" even under
        // ".".
        const QString texto = FmtHoraDecimal(Value(minutos), horas, resto, forzar);

        EXPECT_EQ(texto, QString::fromUtf16(esperado)) << minutos;
    }
    qint32 horas = 0;
    qint32 resto = 0;
    configuracion({});
    // Without the flag the hours and minutes come back through the references: 125 is 2 * 60 + 5.
    FmtHoraDecimal(Value(qint32(125)), horas, resto);
    EXPECT_EQ(horas, 2);
    EXPECT_EQ(resto, 5);
    // Text that is no number throws RuntimeError instead of returning.
    EXPECT_THROW(FmtHoraDecimal(Value(QStringLiteral("dos")), horas, resto), RuntimeError);
}

TEST(LecturaConfiguracion, server_name_without_group_and_port_and_16_bit_whole_numbers)
{
    // The name is what lies after the first '/' and before the first ':', so "a/b/c:1:2" keeps
    // "b/c" and a bare port leaves nothing.
    EXPECT_EQ(ExtraeNombreServidor(QStringLiteral("grupo/SRV1:1433")), QStringLiteral("SRV1"));
    EXPECT_EQ(ExtraeNombreServidor(QStringLiteral("SRV1")), QStringLiteral("SRV1"));
    EXPECT_EQ(ExtraeNombreServidor(QStringLiteral(":1433")), QString());
    EXPECT_EQ(ExtraeNombreServidor(QStringLiteral("a/b/c:1:2")), QStringLiteral("b/c"));

    // EnteroCorto reads a 16-bit whole number and refuses the rest.
    const std::pair<const char*, const char*> casos[] = {
        { " 12 ", "12" },
        { "12abc", "error 13" },
        { "32767", "32767" },
        { "-32768", "-32768" },
        { "32768", "error 6" },
        { "-32769", "error 6" },
        { " ", "error 13" },
    };
    // Blanks around a number are allowed. Text that is no number gives error 13, and a value
    // outside -32768..32767 gives error 6, read from RuntimeError::number.
    for (const auto& [texto, leido] : casos) {
        QString resultado;
        try {
            resultado = QString::number(EnteroCorto(QString::fromLatin1(texto)));
        } catch (const RuntimeError& error) {
            resultado = QStringLiteral("error %1").arg(error.number());
        }
        EXPECT_EQ(resultado, QString::fromLatin1(leido)) << texto;
    }
}
