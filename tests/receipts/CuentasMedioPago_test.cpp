/*
 * Tests the account lookups by payment medium against the fixture's database, with cases kept in
 * tables and each run under a trace of its name. The first test adds one cheque account and puts
 * every account check behind the same signature, so each case can compare the verdict, the
 * description and, where the check returns one, the code. The second test checks that each
 * withholding lookup answers only for its own account. The third test refills TA_CUENTASIVA for
 * each case and reads the four accounts that CuentaIVADF picks for a collection or a payment.
 */
#include "receipts/CuentasMedioPago.h"

#include <functional>

#include <gtest/gtest.h>

#include "ReciboPrueba.h"
#include "support/QtPrinters.h"

using namespace CuentasMedioPago;

using CuentasMedioPagoTest = ReciboPrueba;

TEST_F(CuentasMedioPagoTest, account_checks_find_by_code_or_alternative_code_and_test_the_medium)
{
    // The padded description, the lower-case medium 'ch' and the alternative code 'ALT' let the
    // cases show trimming, a case-blind medium and a lookup by the alternative code.
    exec("INSERT INTO MA_CUENTAS (Codigo, CodigoOpcional, Descripcion, "
         "MedioDePago, TipoVista) VALUES ('9.9', 'ALT', ' Cheques x ', 'ch', 'XX')");
    // The bank, DC and DB checks give the code back; the others take it as given.
    using Chequeo = std::function<bool(const QString&, QString&, QString&)>;
    // The wrapped checks take the code before the description, so each lambda swaps the last two
    // arguments to fit Chequeo's order and passes an empty third argument.
    const Chequeo banco = [](const QString& o, QString& d, QString& c) {
        return ValidaCuentaBancaria(o, c, QString(), d);
    };
    const Chequeo dc = [](const QString& o, QString& d, QString& c) {
        return ValidaCuentaMedioDC(o, c, QString(), d);
    };
    const Chequeo db = [](const QString& o, QString& d, QString& c) {
        return ValidaCuentaMedioDB(o, c, QString(), d);
    };
    struct Caso
    {
        const char* nombre;
        Chequeo chequeo;
        const char* opcional;
        const char* codigo;
        bool acepta;
        const char* descripcion; // "?" untouched
        const char* codigoDevuelto; // nullptr: the check does not give it back
    };
    // In "a cheque account of another kind is no bank", 'ALT' finds account 9.9, so its
    // description and code come back even though the check refuses it.
    const QList<Caso> casos = {
        { "cash by code", ValidaCuentaEfectivo, "", "1.1.01", true, "Caja", nullptr },
        { "withholding media count as cash", ValidaCuentaEfectivo, "", " 2.1.01 ", true,
            "Retencion IVA", nullptr },
        { "cash by alternative code", ValidaCuentaEfectivo, "CJ", "", true, "Caja", nullptr },
        { "cash falls back from alternative code to code", ValidaCuentaEfectivo, "1.1.01", "", true,
            "Caja", nullptr },
        { "a cheque account is no cash but gives its description", ValidaCuentaEfectivo, "", "9.9",
            false, "Cheques x", nullptr },
        { "cash with nothing to look up empties the description", ValidaCuentaEfectivo, "", "",
            false, "", nullptr },
        { "cheque, medium in any case", ValidaCuentaCheque, "", "9.9", true, "Cheques x", nullptr },
        { "cheque by alternative code has no fallback", ValidaCuentaCheque, "1.1.01", "", false,
            "?", nullptr },
        { "card", ValidaCuentaTarjeta, "", "1.1.04", true, "Tarjeta Visa", nullptr },
        { "bank needs both BC and CH", banco, "", "1.1.03", true, "Banco Central", "1.1.03" },
        { "a cheque account of another kind is no bank", banco, "ALT", "x", false, "Cheques x",
            "9.9" },
        { "DB by code", db, "", "1.1.06", true, "Debito bancario", "1.1.06" },
        { "DB with both codes empty looks nothing up", db, "", "", false, "?", "" },
        { "DC", dc, "", "1.1.05", true, "Caja dolares", "1.1.05" },
        { "an unknown account leaves the outputs alone", dc, "", "nada", false, "?", "nada" },
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts from "?", so a check that never writes the description leaves "?" in it
        // and fails any case expecting a value.
        QString descripcion = QStringLiteral("?");
        QString codigo = QLatin1String(caso.codigo);

        const bool acepta = caso.chequeo(QLatin1String(caso.opcional), descripcion, codigo);

        EXPECT_EQ(acepta, caso.acepta);
        EXPECT_EQ(descripcion, caso.descripcion);
        // The code is compared only for the wrapped checks, which write it back.
        if (caso.codigoDevuelto)
            EXPECT_EQ(codigo, caso.codigoDevuelto);
    }
}

TEST_F(CuentasMedioPagoTest, withholding_tests_give_back_the_code_of_their_medium_only)
{
    EXPECT_EQ(CuentaRetencionIVA("2.1.01"), "2.1.01");
    EXPECT_EQ(CuentaRetencionGanancias("2.1.02"), "2.1.02");
    EXPECT_EQ(CuentaRetencionIBrutos("2.1.03"), "2.1.03");
    EXPECT_EQ(CuentaRetencionOtras("2.1.04"), "2.1.04");
    // An account of another withholding kind yields an empty string, not its own code.
    EXPECT_EQ(CuentaRetencionIVA("2.1.02"), QString());
    EXPECT_EQ(CuentaRetencionOtras(QString()), QString());
    // An apostrophe in a code is matched as part of the code, not read as the statement's quote.
    EXPECT_EQ(CuentaRetencionIVA("2.1'01"), QString());
}

TEST_F(CuentasMedioPagoTest, withholding_and_discount_accounts_by_direction_with_fallbacks)
{
    struct Caso
    {
        const char* nombre;
        // In each row the first four columns serve collections, the next four serve payments and
        // the last three are common to both.
        const char* fila; // values for the table's 11 columns, or nullptr for an empty table
        bool cobranza;
        const char* esperado; // IVA|IIBB|Ganancias|Descuento
    };
    // From "a|c|b|d", the collection columns hold IVA, Ganancias, IIBB and discount in that order,
    // and the common columns x, y and z give IVA, Ganancias and IIBB. Spaces, NULL and '' all
    // count as blank.
    const QList<Caso> casos = {
        { "collection columns", "'a','b','c','d','e','f','g','h','x','y','z'", true, "a|c|b|d" },
        { "payment columns, never the collection's", "'a','b','c','d','e','f','g','h','x','y','z'",
            false, "e|g|f|h" },
        { "blank columns fall back to the common ones and the setting",
            "' ',NULL,'','  ',' ','','','','x','y','z'", true, "x|z|y|otorgado" },
        { "payments fall back to their own setting", "' ',NULL,'','  ',' ','','','','x','y','z'",
            false, "x|z|y|obtenido" },
        { "an empty table: a collection still gets the discounts it grants", nullptr, true,
            "|||otorgado" },
        { "an empty table for a payment", nullptr, false, "|||obtenido" },
    };
    configura("CuentaDesCuentosOtorgados", "otorgado");
    configura("CuentaDesCuentosObtenidos", "obtenido");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The table is emptied for every case, so a row left by an earlier case can't answer the
        // next one.
        exec("DELETE FROM TA_CUENTASIVA");
        if (caso.fila)
            exec(QStringLiteral("INSERT INTO TA_CUENTASIVA VALUES (%1)")
                     .arg(QLatin1String(caso.fila)));
        // With an empty table the expected "|||…" shows that the three tax outputs are set to
        // empty rather than left at "?".
        QString iva = QStringLiteral("?"), iibb = iva, ganancias = iva, descuento = iva;

        CuentaIVADF(iva, iibb, ganancias, descuento, caso.cobranza);

        EXPECT_EQ(QStringList({ iva, iibb, ganancias, descuento }).join(u'|'), caso.esperado);
    }
}
