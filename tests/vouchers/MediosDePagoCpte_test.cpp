/*
 * Tests ObtieneMediosDePagoCpte, which totals the journal lines of receipts applied to a voucher
 * into four groups: cash, card, other and cheque, each with a label. The fixture adds accounts
 * tagged with a payment-medium code. Before each table row, recibo rewrites one receipt applied to
 * invoice 0009 00000077 A. Each row then renders the four label=total pairs joined by "|" and
 * compares them with the expected string.
 */
#include "vouchers/MediosDePagoCpte.h"

#include <gtest/gtest.h>

#include "support/DemoDatabaseTest.h"
#include "support/QtPrinters.h"

using namespace ImpresionCpte;

namespace {

class MediosDePagoCpteTest : public testsupport::DemoDatabaseTest
{
protected:
    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        abrePrincipal();
        // Six accounts, two of them cash (EF), so a receipt can mix two cash accounts. The third
        // value is the medium code that decides the group: DC and RI both land in OTROS.
        const char* cuentas[]
            = { "('9EF1', 'Caja Mostrador', 'EF')", "('9EF2', 'Caja Fuerte', 'EF')",
                  "('9TJ1', 'Tarjeta Visa', 'TJ')", "('9CH1', 'Cheques de terceros', 'CH')",
                  "('9DC1', 'Débito', 'DC')", "('9RI1', 'Retención IVA', 'RI')" };
        for (const char* cuenta : cuentas)
            exec(QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion, MedioDePago) VALUES ")
                + QLatin1String(cuenta));
    }

    // A receipt of type `tipo` applied to invoice 0009 00000077 A, with its journal lines
    // ("account amount side", the amount "NULL" for none).
    void recibo(const char* tipo, std::initializer_list<const char*> lineas)
    {
        // Removing the previous row's application and branch 0009's journal lines first keeps each
        // row's totals its own, instead of adding up across rows.
        exec("DELETE FROM MV_APLICACION WHERE NUMERO_ORIGEN = '00000077'");
        exec("DELETE FROM MV_ASIENTOS WHERE SUCURSAL = '0009'");
        exec(QStringLiteral("INSERT INTO MV_APLICACION (TC, Sucursal, Numero, Letra, "
                            "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN) VALUES ('%1', '0009', "
                            "'00000500', 'X', '0009', '00000077', 'A')")
                 .arg(QLatin1String(tipo)));
        // Each line splits on single spaces into account, amount and side. The amount goes into
        // the SQL unquoted, so "NULL" stores a null, and the side is quoted as given, lowercase
        // "d" included.
        for (const char* linea : lineas) {
            const QStringList partes = QString::fromUtf8(linea).split(u' ');
            exec(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, CUENTA, "
                                "Importe, [DEBE-HABER]) VALUES ('%1', '0009', '00000500', 'X', "
                                "'%2', %3, '%4')")
                     .arg(QLatin1String(tipo), partes[0], partes[1], partes[2]));
        }
    }
};

TEST_F(MediosDePagoCpteTest, totals_the_receipt_lines_by_payment_medium)
{
    const struct
    {
        const char* tc;
        const char* tipoRecibo;
        std::initializer_list<const char*> lineas;
        // "cash|card|other|cheque", each "label=total"
        const char* esperado;
    } filas[] = {
        { "FC", "CBCT", { "9EF1 100.5 D", "9EF1 20 D" }, "Caja Mostrador=120.5|=0|=0|=0" },
        { "FC", "CBCT", { "9EF1 100 D", "9EF2 50 D" }, "EFECTIVO=150|=0|=0|=0" },
        // A, B, A again: the first account's name comes back.
        { "FC", "CBCT", { "9EF1 1 D", "9EF2 1 D", "9EF1 1 D" }, "Caja Mostrador=3|=0|=0|=0" },
        { "FC", "CBCT", { "9TJ1 300 H", "9TJ1 50 d" }, "=0|Tarjeta Visa=-250|=0|=0" },
        { "FC", "CBCT", { "9DC1 10 D", "9RI1 5 D" }, "=0|=0|OTROS=15|=0" },
        { "FC", "CBCT", { "9CH1 999.99 D" }, "=0|=0|=0|Cheques de terceros=999.99" },
        // A line with no amount counts as 0.
        { "FC", "CBCT", { "9CH1 NULL D" }, "=0|=0|=0|Cheques de terceros=0" },
        // A proforma is paid by CBFP receipts, an invoice by CBCT ones only.
        { "FP", "CBFP", { "9EF1 7 D" }, "Caja Mostrador=7|=0|=0|=0" },
        { "FP", "CBCT", { "9EF1 7 D" }, "=0|=0|=0|=0" },
        { "FC", "CB", { "9EF1 7 D" }, "=0|=0|=0|=0" },
    };
    for (const auto& f : filas) {
        SCOPED_TRACE(std::string(f.tc) + " " + f.tipoRecibo + " " + f.esperado);
        recibo(f.tipoRecibo, f.lineas);

        // The id joins branch 0009, number 00000077 and letter A, the invoice that recibo applied
        // the receipt to.
        const MediosDePago m = ObtieneMediosDePagoCpte(f.tc, "000900000077A");

        // The label comes first, then the total as Currency prints it, with no trailing zeros:
        // 120.5, 150, 0.
        const auto par = [](const QString& etiqueta, Currency total) {
            return etiqueta + u'=' + total.toString();
        };
        EXPECT_EQ(
            QStringList({ par(m.DescEfectivo, m.TotalEfectivo), par(m.DescTarjeta, m.TotalTarjeta),
                            par(m.DescOtros, m.TotalOtros), par(m.DescCheque, m.TotalCheque) })
                .join(u'|'),
            f.esperado);
    }
}

} // namespace
