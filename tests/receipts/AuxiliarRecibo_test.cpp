/*
 * Exercises GeneraAuxiliarRecibo_PagoCobranza through the ReciboPrueba fixture. aplica seeds
 * applied documents and asiento seeds journal lines. genera runs the routine for a voucher type,
 * and filas reads the buffer table AUX_MV_CPTE back as rows of '|'-joined columns. Each buffer row
 * pairs an applied document on the left with a payment medium on the right, and the longer list
 * sets the row count; the formulas list receives the totals for the printed form. Further tests
 * cover amount validation, both decimal separators, copies and blank rows, rows of other
 * workstations, and failures that are logged, put to the operator, or reported as a lock. The last
 * test uses a scripted connection to check that a lock met mid-run rolls the transaction back.
 */
#include "receipts/AuxiliarRecibo.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include "ReciboPrueba.h"
#include "support/BloqueoPrueba.h"
#include "support/QtPrinters.h"
#include "platform/ErrorLog.h"
#include "platform/Environment.h"
#include "support/FakeAdoProvider.h"
#include "support/FakeDialogs.h"
#include "support/ServidorGuion.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace {

// One applied document: voucher type, the id as branch, number and letter run together (0999,
// 00000011, A), and the amount as text.
struct Documento
{
    const char* tco;
    const char* id;
    const char* importe;
};

// One journal line: account, amount as text, and D or H for the debit or credit side.
struct Linea
{
    const char* cuenta;
    const char* importe;
    const char* debeHaber;
};

using AuxiliarRecibo = ReciboPrueba;

} // namespace

TEST_F(AuxiliarRecibo, body_pairs_documents_with_printed_lines_the_longer_list_leading)
{
    struct Caso
    {
        const char* nombre;
        QList<Documento> documentos;
        QList<Linea> lineas;
        QStringList esperado; // COLUMNA2|COLUMNA3|COLUMNA4|COLUMNA8
    };
    // The fixture's accounts print as media: 1.1.01 Caja, 1.1.02 Valores a depositar, 1.1.03 Banco
    // Central, 1.1.04 Tarjeta Visa(Propio), 1.1.06 Debito bancario. C001 and 2.1.01 give no medium
    // column.
    const QList<Caso> casos = {
        { "two documents, five media: rows 3 to 5 carry only a medium",
            { { "FC", "099900000011A", "100" }, { "FC", "099900000012A", "200" } },
            { { "1.1.01", "10", "D" }, { "1.1.02", "20", "D" }, { "1.1.03", "30", "D" },
                { "1.1.04", "40", "D" }, { "1.1.06", "50", "D" } },
            { "FC-099900000011A|100,00|Caja|10,00",
                "FC-099900000012A|200,00|Valores a depositar|20,00", "||Banco Central|30,00",
                "||Tarjeta Visa(Propio)|40,00", "||Debito bancario|50,00" } },
        { "four documents, one medium: rows 2 to 4 carry only a document",
            { { "FC", "099900000011A", "1" }, { "FC", "099900000012A", "2" },
                { "FC", "099900000013A", "3" }, { "ND", "099900000014A", "4" } },
            { { "1.1.01", "10", "D" } },
            { "FC-099900000011A|1,00|Caja|10,00", "FC-099900000012A|2,00||",
                "FC-099900000013A|3,00||", "ND-099900000014A|4,00||" } },
        { "a tie leads with the documents",
            { { "FC", "099900000011A", "1" }, { "FC", "099900000012A", "2" } },
            { { "1.1.01", "10", "D" }, { "C001", "12", "H" } },
            { "FC-099900000011A|1,00|Caja|10,00", "FC-099900000012A|2,00||" } },
        { "the holder's line first is skipped and the pairing shifts",
            { { "FC", "099900000011A", "1" }, { "FC", "099900000012A", "2" } },
            { { "C001", "30", "H" }, { "1.1.01", "10", "D" }, { "1.1.02", "20", "D" } },
            { "FC-099900000011A|1,00|Caja|10,00",
                "FC-099900000012A|2,00|Valores a depositar|20,00" } },
        { "the last line is no medium: the last row keeps only its keys",
            { { "FC", "099900000011A", "1" } },
            { { "1.1.01", "10", "D" }, { "1.1.02", "20", "D" }, { "C001", "30", "H" } },
            { "FC-099900000011A|1,00|Caja|10,00", "||Valores a depositar|20,00", "|||" } },
        { "a line without an account is skipped, not totalled as a withholding",
            { { "FC", "099900000011A", "1" } }, { { "", "5", "D" }, { "1.1.01", "10", "D" } },
            { "FC-099900000011A|1,00|Caja|10,00" } },
        { "a withholding keeps its row with the right half empty",
            { { "FC", "099900000011A", "1" } }, { { "2.1.01", "3", "D" }, { "1.1.01", "10", "D" } },
            { "FC-099900000011A|1,00||", "||Caja|10,00" } },
        { "one document applied twice prints once with the summed amount",
            { { "FC", "099900000011A", "100" }, { "FC", "099900000011A", "23.5" } },
            { { "1.1.01", "10", "D" } }, { "FC-099900000011A|123,50|Caja|10,00" } },
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Each case starts from empty application and journal tables, so no earlier rows enter the
        // pairing.
        exec("DELETE FROM MV_APLICACION");
        exec("DELETE FROM MV_ASIENTOS");
        for (const Documento& d : caso.documentos)
            aplica("CB", d.tco, d.id, d.importe);
        for (const Linea& l : caso.lineas)
            asiento("CB", l.cuenta, l.importe, l.debeHaber);

        QStringList formulas;
        EXPECT_TRUE(genera("CB", formulas, "C001"));

        // For example, two documents against five media give five rows, and the last three carry
        // only the medium half.
        EXPECT_EQ(filas({ "COLUMNA2", "COLUMNA3", "COLUMNA4", "COLUMNA8" }), caso.esperado);
    }
}

TEST_F(AuxiliarRecibo, document_date_and_amount_come_from_the_table_the_leading_list_chooses)
{
    // FCC is a purchase document of the demo's voucher types.
    documento("C_MV_CPTE", "FCC", "099900000055B", "2024-02-10", "1500");
    exec("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "
         "FECHASUBDIARIO, CABIMPORTE, CUENTA, Importe) VALUES ('FCC', '0999', "
         "'00000055', 'B', '2024-02-01', '2024-02-05', 1499, 'C001', 0)");
    // The balance row is matched on origin type, branch, number, letter and account, and shows 250
    // under both orders.
    exec("INSERT INTO VE_SALDOAPLICACION (TCO_ORIGEN, SUCURSAL_ORIGEN, "
         "NUMERO_ORIGEN, LETRA_ORIGEN, CUENTA, SALDO) VALUES ('FCC', '0999', "
         "'00000055', 'B', 'C001', 250)");
    aplica("OPG", "FCC", "099900000055B", "1250");
    asiento("OPG", "1.1.01", "1250", "H");
    // These three columns hold the document's date, amount and balance.
    const QStringList columnas { "COLUMNA1", "COLUMNA9", "COLUMNA11" };

    // With one line against one document, the tie leads with the documents: date and amount come
    // from the C_MV_CPTE header (10/02, 1500).
    genera("OPG");
    const QStringList documentosLideran = filas(columnas);
    // A second line makes the lines the longer list. The rerun then takes FECHASUBDIARIO and
    // CABIMPORTE from MV_ASIENTOS (05/02, 1499).
    asiento("OPG", "1.1.02", "1", "H");
    genera("OPG");
    const QStringList asientosLideran = filas(columnas);

    EXPECT_EQ(documentosLideran.value(0), "10/02/2024|1500,00|250,00");
    // Journal lines leading look in the sales headers, then in the journal's own header columns.
    EXPECT_EQ(asientosLideran.value(0), "05/02/2024|1499,00|250,00");
}

// A purchase invoice whose entry the site did not book, on an order its journal lines lead: read
// from the purchase headers, where it printed with no date and no amount and the documents'
// total 0; once the entry is booked, the entry's header still decides. Without a balance row its
// balance shows 0.
TEST_F(AuxiliarRecibo, a_purchase_invoice_without_its_entry_prints_from_its_header)
{
    documento("C_MV_CPTE", "FCC", "099900000056B", "2024-02-12", "3057500");
    aplica("OPG", "FCC", "099900000056B", "3057500");
    // Two lines against one document make the lines lead in both runs.
    asiento("OPG", "1.1.01", "3000000", "H");
    asiento("OPG", "1.1.02", "57500", "H");
    const QStringList columnas { "COLUMNA1", "COLUMNA9", "COLUMNA11" };

    QStringList sinAsiento;
    genera("OPG", sinAsiento);
    const QStringList filasSinAsiento = filas(columnas);
    exec("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "
         "FECHASUBDIARIO, CABIMPORTE, CUENTA, Importe) VALUES ('FCC', '0999', "
         "'00000056', 'B', '2024-02-12', '2024-02-14', 3057500, 'C001', 0)");
    QStringList conAsiento;
    genera("OPG", conAsiento);

    // The missing balance prints as a bare 0, without decimals.
    EXPECT_EQ(filasSinAsiento.value(0), "12/02/2024|3057500,00|0");
    EXPECT_EQ(
        sinAsiento.filter("Prm_ImporteCpte"), QStringList { "Prm_ImporteCpte = '3.057.500,00'" });
    // Once the entry row exists, its FECHASUBDIARIO (14/02) replaces the header date (12/02), and
    // the amount stays 3057500.
    EXPECT_EQ(filas(columnas).value(0), "14/02/2024|3057500,00|0");
    EXPECT_EQ(
        conAsiento.filter("Prm_ImporteCpte"), QStringList { "Prm_ImporteCpte = '3.057.500,00'" });
}

// An applied amount money cannot hold, or a text that is no amount, stops the receipt and the
// payment order naming the voucher, the field and the document, and leaves nothing to print
// (an engine's sum would take the text as 0). The largest amount money holds, stored as a
// number, prints whole.
TEST_F(AuxiliarRecibo, an_applied_amount_that_is_no_amount_stops_the_receipt)
{
    const struct
    {
        const char* tc;
        const char* importe; // as an SQL literal
        const char* motivo; // the end of the message; nullptr: the receipt is written
        // The COLUMNA3 text expected when the receipt is written.
        const char* aplicado = nullptr;
    } casos[] = {
        { "CB", "1234.5", nullptr, "1234,50" },
        { "CB", "922337203685477.58", nullptr, "922337203685477,58" },
        // A sum of texts would read 1234.
        { "CB", "'1234,5'", "'1234,5' no es un importe" },
        { "CB", "1e15",
            "Desbordamiento: el importe 1000000000000000 excede el rango de la moneda" },
        { "OPG", "-1e15",
            "Desbordamiento: el importe -1000000000000000 excede el rango de la "
            "moneda" },
        { "CB", "9e999", "Desbordamiento: el importe inf excede el rango de la moneda" },
        // The money column keeps a text that reads as a number as that number.
        { "CB", "'1e15'",
            "Desbordamiento: el importe 1000000000000000 excede el rango de la moneda" },
        { "PG", "'NaN'", "'NaN' no es un importe" },
        { "CB", "'abc'", "'abc' no es un importe" },
        { "CB", "''", "'' no es un importe" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.importe);
        exec("DELETE FROM MV_APLICACION");
        exec("DELETE FROM MV_ASIENTOS");
        // The amount is written into MV_APLICACION.IMPORTE as given, so quoted cases store text
        // and unquoted ones a number.
        aplica(c.tc, "FC", "099900000011A", c.importe);
        asiento(c.tc, "1.1.01", "10", "D");
        QStringList formulas;
        InformeRecibo informe;

        const bool escrito = genera(c.tc, formulas, QString(), 1, -1, &informe);

        if (!c.motivo) {
            EXPECT_TRUE(escrito);
            EXPECT_EQ(filas({ "COLUMNA3" }).value(0), c.aplicado);
            continue;
        }
        EXPECT_FALSE(escrito);
        // The report names the voucher with the fixture's id 000100000099X, then the table and
        // column, the applied document, and the reason.
        EXPECT_EQ(informe.importeInvalido,
            QStringLiteral("No se imprimió el comprobante %1 000100000099X: MV_APLICACION.IMPORTE "
                           "de FC 099900000011A: %2")
                .arg(QLatin1String(c.tc), QString::fromUtf8(c.motivo)));
        // A rejected amount leaves no buffer rows and raises no dialog; the reason is only in the
        // report.
        EXPECT_TRUE(filas({ "TC" }).isEmpty());
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    }
}

TEST_F(AuxiliarRecibo, media_columns_by_kind_and_leading_list_under_both_separators)
{
    struct Caso
    {
        const char* nombre;
        const char* tc;
        bool documentoDelante; // one applied document: the documents lead
        Linea linea;
        QStringList extra;
        const char* esperado; // COLUMNA4|5|6|7|8|10|12|13, written with ","
    };
    const QList<Caso> casos = {
        { "cash on the credit side of a collection is negated", "CB", true,
            { "1.1.01", "150", "H" }, { "Moneda='1'" }, "Caja||||-150,00|1|1|" },
        { "CBCT never negates", "CBCT", true, { "1.1.01", "150", "H" }, { "Moneda='1'" },
            "Caja||||150,00|1|1|" },
        { "a payment's debit cash line is negated when the documents lead", "PG", true,
            { "1.1.01", "80", "D" }, { "Moneda='1'" }, "Caja||||-80,00|1|1|" },
        { "and kept when the lines lead", "PG", false, { "1.1.01", "80", "D" }, { "Moneda='1'" },
            "Caja||||80,00|1|1|80" },
        { "foreign cash with the lines leading shows rate and quantity", "CB", false,
            { "1.1.01", "35000", "D" }, { "Moneda='2'", "Cotizacion=350" },
            "Caja||Cotiz: 350 Cant: 100||35000,00|2|350|100" },
        { "foreign cash with the documents leading does not", "CB", true,
            { "1.1.01", "35000", "D" }, { "Moneda='2'", "Cotizacion=350" },
            "Caja||||35000,00|2|350|" },
        { "a rate of 0 divides nothing", "CB", false, { "1.1.01", "35000", "D" },
            { "Moneda='2'", "Cotizacion=0" }, "Caja||Cotiz:  Cant: ||35000,00|2||" },
        { "a quotient keeps its decimals with the workstation's separator", "CB", false,
            { "1.1.05", "1000", "D" }, { "Moneda='2'", "Cotizacion=312.5" },
            "Caja dolares||Cotiz: 312,5 Cant: 3,2||1000,00|2|312,5|3,2" },
        { "own cheque with the drawer's identification", "CB", true, { "1.1.02", "500", "H" },
            { "ChPropio=1", "NROCOMPROBANTEBANCARIO='ab-12'", "tj_observaciones=' 20-12345678/9 '",
                "IdBanco='7'", "vencimiento='2024-04-30'" },
            "Valores a depositar(Propio)|AB-12 (20123456789)|7-Banco Siete|30/04/2024|500,00|   "
            "1||" },
        { "a cheque without bank or due date", "CB", true, { "1.1.02", "500", "H" },
            { "NROCOMPROBANTEBANCARIO='77'" }, "Valores a depositar|77|-||500,00|   1||" },
        { "a bank account prints as a cheque", "PG", true, { "1.1.03", "90", "D" },
            { "NROCOMPROBANTEBANCARIO='T1'", "IdBanco='7'" },
            "Banco Central|T1|7-Banco Siete||90,00|   1||" },
        { "a bank debit prints as a cheque", "PG", false, { "1.1.06", "60", "D" },
            { "NROCOMPROBANTEBANCARIO='DB9'", "Moneda='2'" },
            "Debito bancario|DB9|-||60,00|   1||" },
        { "card with coupon, member and instalments", "CB", true, { "1.1.04", "1200", "H" },
            { "TJ_NroCupon='ab123'", "TJ_NroSocio='4455'", "TJ_cuotas=3", "Moneda='2'" },
            "Tarjeta Visa(Propio)|AB123|Socio: 4455| Nº Cuotas 3|1200,00|   1||" },
        { "a card without member number leaves its label out", "CB", true, { "1.1.04", "10", "D" },
            { "TJ_NroCupon='c1'", "TJ_cuotas=1" },
            "Tarjeta Visa(Propio)|C1|| Nº Cuotas 1|10,00|   1||" },
        { "a DC line in dollars with the lines leading", "CB", false, { "1.1.05", "70000", "D" },
            { "Moneda='2'", "Cotizacion=350" },
            "Caja dolares||Cotiz: 350 Cant: 200||70000,00|2|350|200" },
        { "a DC line on the credit side of a CBFP is negated", "CBFP", true,
            { "1.1.05", "500", "H" }, { "Moneda='1'", "Cotizacion=1" },
            "Caja dolares||||-500,00|1|1|" },
    };
    // Each case runs under both decimal separators. The commas in the expected strings are all
    // decimal ones, so a blanket replace gives the dot version.
    for (const QLocale& locale : { QLocale(QLocale::Spanish, QLocale::Argentina),
             QLocale(QLocale::English, QLocale::UnitedStates) }) {
        QLocale::setDefault(locale);
        const bool punto = locale.decimalPoint() == QLatin1String(".");
        for (const Caso& caso : casos) {
            SCOPED_TRACE(std::string(caso.nombre) + (punto ? " (.)" : " (,)"));
            exec("DELETE FROM MV_APLICACION");
            exec("DELETE FROM MV_ASIENTOS");
            // With this setting, an own cheque appends the drawer's identification in parentheses,
            // digits only: ' 20-12345678/9 ' becomes (20123456789).
            configura("IncluirCuitLibrador", "si");
            // Without the document, the single line is the longer list and leads.
            if (caso.documentoDelante)
                aplica(caso.tc, "FC", "099900000011A", "1");
            asiento(
                caso.tc, caso.linea.cuenta, caso.linea.importe, caso.linea.debeHaber, caso.extra);
            QString esperado = QString::fromUtf8(caso.esperado);
            // In the quotient case, 1000 / 312.5 = 3.2, written 3,2 or 3.2 by locale.
            if (punto)
                esperado.replace(u',', u'.');

            genera(caso.tc);

            EXPECT_EQ(filas({ "COLUMNA4", "COLUMNA5", "COLUMNA6", "COLUMNA7", "COLUMNA8",
                                "COLUMNA10", "COLUMNA12", "COLUMNA13" })
                          .value(0),
                esperado);
        }
    }
    // The default locale is process-wide, so it goes back to the Spanish (Argentina) one the other
    // tests' comma amounts assume.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
}

TEST_F(AuxiliarRecibo, other_vouchers_blank_rows_and_copies_stay_within_this_workstation)
{
    aplica("CB", "FC", "099900000011A", "100");
    aplica("CB", "FC", "099900000012A", "50");
    notaDeCreditoListada();
    asiento("CB", "1.1.01", "120", "D");
    // A row under another user must come through the run untouched.
    exec(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, COLUMNA4) "
                        "VALUES ('CB', 'OTRO|PUESTO', '1', '%1', 'ajeno')")
             .arg(QLatin1String(Id)));
    exec(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, COLUMNA4) "
                        "VALUES ('FC', '%1', '1', '099900000001A', 'viejo')")
             .arg(QLatin1String(Puesto)));
    QStringList formulas;

    // The type in another letter case, as the suite's server compares: the receipt's own
    // applications still stay out of the other vouchers.
    genera("Cb", formulas, QString(), 3, 10);

    const QStringList todas
        = filas({ "TIPO", "COLUMNA4", "COLUMNA6", "COLUMNA8", "COLUMNA10", "COLUMNA13" });
    // Three copies of ten rows each: here the fourth argument gives the copy count and the fifth
    // the rows per copy.
    ASSERT_EQ(todas.size(), 30);
    // Filler rows carry two blanks in COLUMNA4, which sets them apart from rows whose medium half
    // is just empty.
    const QStringList primera { "1|Caja||120,00||", "1|||||", "1|||||",
        "1|NC|NC 099900000007A|30,00|   1|", "1|  ||||", "1|  ||||", "1|  ||||", "1|  ||||",
        "1|  ||||", "1|  ||||" };
    for (int copia = 1; copia <= 3; ++copia) {
        QStringList esperado = primera;
        // TIPO holds the copy number, so each copy is the first one with its leading 1 replaced.
        esperado.replaceInStrings(QRegularExpression("^1"), QString::number(copia));
        EXPECT_EQ(todas.mid((copia - 1) * 10, 10), esperado) << copia;
    }
    EXPECT_EQ(filas({ "COLUMNA4" }, "OTRO|PUESTO"), QStringList { "ajeno" });
    // The other voucher counts as a payment medium.
    EXPECT_EQ(formulas.value(5), "Prm_ImporteMP = '150,00'");
    EXPECT_EQ(formulas.value(12), "TOTAL =  '-30,00'");
}

TEST_F(AuxiliarRecibo, formulas_fill_entries_1_to_12_and_keep_entry_0)
{
    struct Caso
    {
        const char* nombre;
        const char* tc;
        QList<Documento> documentos;
        QList<Linea> lineas;
        QStringList esperado; // entries 1..12
    };
    const QList<Caso> casos = {
        { "a collection closes with TOTAL, even when negative", "cbct",
            { { "FC", "099900000011A", "1234.5" } },
            { { "1.1.01", "1000", "D" }, { "2.1.01", "100", "D" }, { "2.1.05", "20", "D" },
                { "2.1.04", "5", "D" }, { "4.1.01", "9.5", "D" } },
            { "Prm_ImporteCpte = '0,00'", "Prm_ImporteAplicado = '1234.50'",
                "Prm_ImporteSaldo = '0,00'", "Prm_ImporteEnLetras = 'Mil Pesos Con 00/100'",
                "Prm_ImporteMP = '1.000,00'", "Prm_RetGanancias = '0,00'", "Prm_RetIVA = '105,00'",
                "Prm_RetIBrtos = '0,00'", "Prm_RetSUSS = '20,00'",
                "Prm_DescuentosOtorgados = '9,50'", "Prm_Concepto = 'Cobro de D''Angelo'",
                "TOTAL =  '-100,00'" } },
        { "a payment order paying more than it applies has an advance", "OPG",
            { { "FC", "099900000011A", "100" } }, { { "1.1.01", "250", "H" } },
            { "Prm_ImporteCpte = '0,00'", "Prm_ImporteAplicado = '100.00'",
                "Prm_ImporteSaldo = '0,00'",
                "Prm_ImporteEnLetras = 'Doscientos Cincuenta Pesos Con 00/100'",
                "Prm_ImporteMP = '250,00'", "Prm_RetGanancias = '0,00'", "Prm_RetIVA = '0,00'",
                "Prm_RetIBrtos = '0,00'", "Prm_RetSUSS = '0,00'",
                "Prm_DescuentosOtorgados = '0,00'", "Prm_Concepto = ''", "Anticipo =  '150,00'" } },
        { "one paying less has none", "PG", { { "FC", "099900000011A", "100" } },
            { { "1.1.01", "60", "H" } },
            { "Prm_ImporteCpte = '0,00'", "Prm_ImporteAplicado = '100.00'",
                "Prm_ImporteSaldo = '0,00'", "Prm_ImporteEnLetras = 'Sesenta Pesos Con 00/100'",
                "Prm_ImporteMP = '60,00'", "Prm_RetGanancias = '0,00'", "Prm_RetIVA = '0,00'",
                "Prm_RetIBrtos = '0,00'", "Prm_RetSUSS = '0,00'",
                "Prm_DescuentosOtorgados = '0,00'", "Prm_Concepto = ''", "Anticipo =  '0'" } },
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        exec("DELETE FROM MV_APLICACION");
        exec("DELETE FROM MV_ASIENTOS");
        for (const Documento& d : caso.documentos)
            aplica(caso.tc, d.tco, d.id, d.importe);
        bool primera = true;
        for (const Linea& l : caso.lineas) {
            // The concept is the first text among the lines, whatever their kind.
            asiento(caso.tc, l.cuenta, l.importe, l.debeHaber,
                { primera ? QStringLiteral("Detalle=''")
                          : QStringLiteral("Detalle=' Cobro de D''Angelo '") });
            primera = false;
        }
        // Twenty-one placeholders check that entry 0 survives, entries 1 to 12 are overwritten,
        // and the rest are dropped: mid(1) must have exactly twelve entries.
        QStringList formulas(21, "x");
        formulas[0] = QStringLiteral("propia = 'si'");

        // First case: 2.1.01 (100) and 2.1.04 (5) both add to RetIVA 105, 2.1.05 gives RetSUSS 20,
        // and 4.1.01 gives the discount 9.50. Only 1000 counts as media, against 1234.50 applied,
        // and TOTAL reads -100,00.
        genera(caso.tc, formulas);

        // Second case: 250 paid against 100 applied leaves an advance of 150. The third pays 60
        // against 100, so its Anticipo is '0'.
        EXPECT_EQ(formulas.value(0), "propia = 'si'");
        EXPECT_EQ(formulas.mid(1), caso.esperado);
    }
}

TEST_F(AuxiliarRecibo, a_receipt_without_lines_takes_its_withholdings_from_the_header)
{
    // With no journal lines, the header's five amounts feed the withholding and discount formulas.
    exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, RetGan_Importe, "
                        "RetIVA_importe, RETIBR_Importe, ImpDescuento1, retsuss_importe) VALUES "
                        "('CB', '%1', 1, 2, 3, 4, 5)")
             .arg(QLatin1String(Id)));
    aplica("CB", "FC", "099900000011A", "15");
    QStringList formulas;

    genera("CB", formulas);

    // ImpDescuento1 (4) comes after RetSUSS (5) in formula order.
    EXPECT_EQ(formulas.mid(6, 5),
        (QStringList { "Prm_RetGanancias = '1,00'", "Prm_RetIVA = '2,00'", "Prm_RetIBrtos = '3,00'",
            "Prm_RetSUSS = '5,00'", "Prm_DescuentosOtorgados = '4,00'" }));
}

TEST_F(AuxiliarRecibo, a_receipt_with_nothing_to_print_clears_the_buffer_and_says_so)
{
    // A leftover row of this workstation under another voucher type.
    exec(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, IDCOMPROBANTE) VALUES ('FC', "
                        "'%1', 'x')")
             .arg(QLatin1String(Puesto)));
    QStringList formulas { "a" };
    InformeRecibo informe;

    // With nothing applied and no lines, the run succeeds and sets sinMovimientos. The read below
    // must be empty, the leftover row included, and the formulas stay as passed.
    EXPECT_TRUE(genera("CB", formulas, QString(), 2, 10, &informe));

    EXPECT_TRUE(informe.sinMovimientos);
    EXPECT_TRUE(filas({ "TC" }).isEmpty());
    EXPECT_EQ(formulas, QStringList { "a" });
}

TEST_F(AuxiliarRecibo, a_rejected_statement_is_passed_over_with_a_log_line)
{
    aplica("CB", "FC", "099900000011A", "15");
    // The renamed column makes the balance statement fail. The run logs it, counts one skipped
    // error and leaves COLUMNA11 empty.
    exec("ALTER TABLE VE_SALDOAPLICACION RENAME COLUMN SALDO TO OTRO");
    InformeRecibo informe;
    QStringList formulas;

    EXPECT_TRUE(genera("CB", formulas, QString(), 1, -1, &informe));

    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    EXPECT_EQ(filas({ "COLUMNA3", "COLUMNA11" }), QStringList { "15,00|" });
    EXPECT_EQ(informe.erroresOmitidos.size(), 1);
    const QByteArray log = testsupport::readFile(
        QDir(temporaryFolder()).filePath(QString::fromLatin1(ErrorLog::FileName)));
    EXPECT_TRUE(log.contains("GeneraAuxiliarRecibo_PagoCobranza")) << log.toStdString();
    // Thirteen entries: entry 0 plus the twelve formulas.
    EXPECT_EQ(formulas.size(), 13);
}

TEST_F(AuxiliarRecibo, other_errors_are_answered_by_the_operator)
{
    struct Caso
    {
        const char* nombre;
        QList<int> respuestas;
        bool completo;
        int filasEsperadas;
        int formulasEsperadas;
    };
    const QList<Caso> casos = {
        { "ignore goes on with the next blank row", { Msg::Ignore, Msg::Ignore }, true, 2, 13 },
        { "retry runs the same insert again, abort leaves", { Msg::Retry, Msg::Abort }, false, 2,
            0 },
    };
    aplica("CB", "FC", "099900000011A", "15");
    // The second blank row and every later one break a unique key.
    exec("CREATE UNIQUE INDEX UX_BLANCOS ON AUX_MV_CPTE (USUARIO, COLUMNA4)");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        testsupport::messages().clear();
        for (int respuesta : caso.respuestas)
            testsupport::messages().answer(respuesta);
        QStringList formulas;

        // At four rows per copy there is one document row and three blanks, and the second and
        // third blanks collide on the index. Ignore skips both, leaving two rows. Retry fails
        // again and Abort stops with no formulas.
        EXPECT_EQ(genera("CB", formulas, QString(), 1, 4), caso.completo);

        EXPECT_EQ(testsupport::messages().shown().size(), caso.respuestas.size());
        // The first dialog's title names the routine that failed.
        EXPECT_TRUE(testsupport::messages().shown().value(0).title.contains(
            "GeneraAuxiliarRecibo_PagoCobranza"));
        EXPECT_EQ(filas({ "TC" }).size(), caso.filasEsperadas);
        EXPECT_EQ(formulas.size(), caso.formulasEsperadas);
    }
}

// Retry runs again only the statement that failed: the other voucher is stored once and its
// amount counted once.
TEST_F(AuxiliarRecibo, retry_stores_the_failed_row_once_and_counts_its_amount_once)
{
    aplica("CB", "FC", "099900000011A", "100");
    notaDeCreditoListada();
    asiento("CB", "1.1.01", "70", "D");
    // The other voucher's row is refused until the operator answers.
    exec("CREATE TABLE RECHAZO (X int)");
    exec("INSERT INTO RECHAZO (X) VALUES (1)");
    {
        // The trigger goes in over a second connection to the same file, which is closed and
        // removed before the run.
        QSqlDatabase directa = QSqlDatabase::addDatabase("QSQLITE", "disparador");
        directa.setDatabaseName(m_file);
        ASSERT_TRUE(directa.open());
        ASSERT_TRUE(QSqlQuery(directa).exec(
            "CREATE TRIGGER rechaza BEFORE INSERT ON AUX_MV_CPTE WHEN NEW.COLUMNA4 = 'NC' AND "
            "EXISTS (SELECT 1 FROM RECHAZO) BEGIN SELECT RAISE(ABORT, 'fila rechazada'); END"));
    }
    QSqlDatabase::removeDatabase("disparador");
    testsupport::messages().answer(Msg::Retry);
    // Showing the dialog empties RECHAZO, so the queued Retry reruns an insert that now passes.
    testsupport::messages().onShow = [&] { exec("DELETE FROM RECHAZO"); };
    QStringList formulas;

    EXPECT_TRUE(genera("CB", formulas));

    testsupport::messages().onShow = nullptr;
    EXPECT_EQ(testsupport::messages().shown().size(), 1);
    // One NC row at 30,00, and media of 100 (70 cash plus 30), show the retried row was neither
    // duplicated nor counted twice.
    EXPECT_EQ(filas({ "COLUMNA4", "COLUMNA8" }).filter("NC|"), QStringList { "NC|30,00" });
    EXPECT_EQ(formulas.value(5), "Prm_ImporteMP = '100,00'");
}

TEST_F(AuxiliarRecibo, a_database_another_process_holds_stops_the_run_at_the_first_wait)
{
    aplica("CB", "FC", "099900000011A", "100");
    asiento("CB", "1.1.01", "100", "D");
    QStringList formulas;
    ASSERT_TRUE(genera("CB", formulas));
    // Rows from a successful run, which the blocked run must leave as they are.
    const QStringList antes = filas({ "TIPO", "COLUMNA2", "COLUMNA3" });
    testsupport::EsperaCorta espera(m_dir.path(), m_file);
    testsupport::messages().clear();
    InformeRecibo informe;
    {
        // SQLite's BEGIN IMMEDIATE holds the write lock, so any write from the run has to wait.
        const testsupport::OtroProceso otro(m_file, "BEGIN IMMEDIATE");
        ASSERT_TRUE(otro.holds());

        EXPECT_FALSE(genera("CB", formulas, QString(), 2, 10, &informe));
    }
    EXPECT_EQ(informe.bloqueo,
        QStringLiteral("La base de datos %1 está bloqueada por otro proceso: se esperó 30 s y no "
                       "se liberó.")
            .arg(m_file));
    // Waited once, asked nobody, passed nothing over, kept the earlier rows.
    EXPECT_EQ(espera.objects.gDB.gCnn().timeoutCount(), 1);
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    EXPECT_TRUE(informe.erroresOmitidos.isEmpty())
        << informe.erroresOmitidos.join(u'\n').toStdString();
    EXPECT_EQ(filas({ "TIPO", "COLUMNA2", "COLUMNA3" }), antes);
}

namespace {

// The buffer on the scripted connection, which answers as the suite's server does: a receipt
// applied to two documents, so its body is two rows.
class AuxiliarReciboGuion : public ::testing::Test
{
protected:
    using Conexion = testsupport::FakeAdoConnection;

    // Scripts the two queries the routine needs: the buffer layout, read by a TOP 1 select, and
    // the grouped applications, two FC documents of 100 and 50.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QList<AdoColumn> buffer;
        for (const char* c : { "ID", "USUARIO", "TC", "IDCOMPROBANTE", "IDCOMPLEMENTO", "TIPO" })
            buffer.append({ c, adVarChar, 50 });
        for (int i = 1; i <= 13; ++i)
            buffer.append({ QStringLiteral("COLUMNA%1").arg(i), adVarChar, 100 });
        cnn().script("SELECT TOP 1 * FROM AUX_MV_CPTE", { buffer, {}, 0, "AUX_MV_CPTE" });
        QList<AdoColumn> aplicaciones;
        for (const char* c : { "CUENTA", "TCO_ORIGEN", "IDCOMPROBANTE_ORIGEN", "TC_PRINT",
                 "IDCOMPROBANTE_PRINT", "SUCURSAL_ORIGEN", "NUMERO_ORIGEN", "LETRA_ORIGEN" })
            aplicaciones.append({ c, adVarChar, 20 });
        aplicaciones.append({ "IMPORTE", adCurrency, 8 });
        // Builds one application row in the column order above. The id is 0999, the number and A,
        // and TC_PRINT is CB padded with two blanks.
        const auto aplicacion = [](const char* numero, int importe) {
            const QString n = QString::fromLatin1(numero);
            return QList<Value> { Value(QStringLiteral("C001")), Value(QStringLiteral("FC")),
                Value(QStringLiteral("0999") + n + u'A'), Value(QStringLiteral("CB  ")),
                Value(QStringLiteral("000100000099X")), Value(QStringLiteral("0999")), Value(n),
                Value(QStringLiteral("A")), Value(Currency::fromInteger(importe)) };
        };
        cnn().script("GROUP BY CUENTA, TCO_ORIGEN",
            { aplicaciones, { aplicacion("00000011", 100), aplicacion("00000012", 50) } });
        m_servidor.globales.gCantidadDecimales = QStringLiteral("2");
    }

    Conexion& cnn() { return m_servidor.cnn(); }

    QTemporaryDir m_dir;
    testsupport::ServidorGuion m_servidor { m_dir.path() };
};

// On a server another session may hold a row the buffer needs after some of the receipt's rows
// went in: those rows go back with the rest, and nobody is asked.
TEST_F(AuxiliarReciboGuion, a_lock_met_after_the_first_rows_rolls_them_back)
{
    int filas = 0;
    // When the second buffer insert is seen, the connection is set to fail its next write with a
    // lock timeout.
    cnn().onCommand = [&](const QString& linea) {
        if (linea.startsWith(QLatin1String("Insert AUX_MV_CPTE")) && ++filas == 2)
            cnn().failNext(Conexion::Command::Write, { Conexion::lockTimeout() });
    };
    InformeRecibo informe;
    QStringList formulas;

    EXPECT_FALSE(GeneraAuxiliarRecibo_PagoCobranza(
        "CB", "0001", "00000099", "X", QString(), formulas, 1, -1, &informe));

    cnn().onCommand = nullptr;
    QStringList transaccion = cnn().log();
    // Log lines before BeginTrans are dropped, then only inserts and transaction commands are
    // kept.
    transaccion.erase(
        transaccion.begin(), std::find(transaccion.begin(), transaccion.end(), "BeginTrans"));
    transaccion = transaccion.filter(QRegularExpression("^(Insert|\\w+Trans)"));
    // Both inserts followed by a rollback and no commit: the rows written before the lock do not
    // stay.
    ASSERT_EQ(transaccion.size(), 4) << transaccion.join(u'\n').toStdString();
    EXPECT_EQ(transaccion[0], "BeginTrans");
    EXPECT_TRUE(transaccion[1].contains(QLatin1String("COLUMNA2=FC-099900000011A")));
    EXPECT_TRUE(transaccion[2].contains(QLatin1String("COLUMNA2=FC-099900000012A")));
    EXPECT_EQ(transaccion[3], "RollbackTrans");
    // The lock is reported in the report and not asked of the operator.
    EXPECT_TRUE(informe.bloqueo.startsWith(QLatin1String("La base de datos")))
        << informe.bloqueo.toStdString();
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

} // namespace
