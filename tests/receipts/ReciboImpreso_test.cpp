/*
 * Prints receipts and payment orders from the demo database to PDF and checks the text that comes
 * out. The fixture's `imprime` fills the auxiliary buffer with GeneraAuxiliarRecibo_PagoCobranza
 * and gives the formulas it returns to the DLL_Print object, together with a selection of this
 * workstation's buffer rows. It then prints to a file and returns the file's extracted text. The
 * first test checks layout: copies, a full-width concept and a receipt spanning many pages. The
 * second seeds rate captures and documents in several currencies for each case, adds the printed
 * rows' applied amounts again, and compares that sum, the printed totals and any warning box with
 * the case.
 */
#include "receipts/AuxiliarRecibo.h"

#include <vector>

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "reportengine/PdfTools.h"
#include "reports/DLL_Print.h"
#include "reports/ReportEngineControl.h"
#include "services/Configuracion.h"
#include "support/DemoDatabaseTest.h"
#include "support/FakeDialogs.h"
#include "support/QtPrinters.h"

// The receipt and payment-order definitions printed to PDF through the report object, as the
// voucher printing hands them the buffer's formulas, on the demo's receipts.
namespace {

// Members are built in declaration order and destroyed in reverse, so each ScopedService is built
// after the object it wraps and destroyed before it.
class ReciboImpreso : public testsupport::DemoDatabaseTest
{
protected:
    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        abrePrincipal();
        // Two decimals, which every expected amount such as "121.000,00" is written with.
        m_globales.gCantidadDecimales = QStringLiteral("2");
        // Cleared last so that boxes shown while opening the main window do not count against
        // `imprime`'s check of `avisos`.
        testsupport::messages().clear();
    }

    // Fills the buffer for the receipt and prints this workstation's rows of it with
    // `definicion`, `avisos` boxes shown on the way; the PDF's text.
    QString imprime(
        const QString& tc, const QString& id, const QString& definicion, int copias, int avisos = 0)
    {
        // Limits the printed rows to this receipt's TC and id and to the "PUESTO01|OPERADOR" user,
        // so buffer rows of other users stay out of the print.
        const QString seleccion
            = QStringLiteral("{AUX_MV_CPTE.TC} = '%1' AND {AUX_MV_CPTE.IDCOMPROBANTE} = '%2' AND "
                             "{AUX_MV_CPTE.USUARIO} = 'PUESTO01|OPERADOR'")
                  .arg(tc, id);
        QStringList formulas;
        // The id is split into four characters of branch, eight of number and the rest as letter,
        // e.g. "000200000820X" into "0002", "00000820", "X"; the empty string is the account and
        // 10 the items argument. EXPECT rather than ASSERT lets the print go on if generation
        // fails.
        EXPECT_TRUE(GeneraAuxiliarRecibo_PagoCobranza(
            tc, id.left(4), id.mid(4, 8), id.mid(12), QString(), formulas, copias, 10));
        // Every call writes `<id>.pdf` into `m_dir` and moves `m_pdf` to it, so a page count of
        // one print must be read before the next `imprime`.
        m_pdf = m_dir.filePath(id + QStringLiteral(".pdf"));
        m_reporte.DestinoImpresion(DLL_Print::DestinoArchivo);
        m_reporte.AsignaPropiedad("PrintFileName", m_pdf);
        m_reporte.AsignaPropiedad(QStringLiteral("PrintFileType"), Value(qint32(31)));
        m_reporte.AsignaFormulas(formulas + QStringList { QString() });
        m_reporte.Imprimir(QStringLiteral(RP_SHARE_DIR "/reports/") + definicion, {}, seleccion,
            QStringLiteral("DSN=%1; UID=; PWD=").arg(m_objects.gDB.gDBName));
        // The print is finished before the boxes are counted and the file is read.
        m_reporte.FinalizaImpresion(30);
        // Counts every box shown since the last clear, both while the buffer was generated and
        // while the report printed.
        EXPECT_EQ(testsupport::messages().shown().size(), avisos);
        // The pages of the returned text are separated by form feeds, which the long receipt's
        // check splits on.
        return PdfTools::text(m_pdf);
    }

    ReportEngineControl m_control;
    ScopedService<ReportControl> m_controlService { m_control };
    DLL_Print m_reporte;
    ScopedService<DLL_Print> m_reporteService { m_reporte };
    QString m_pdf;
};

// A part passes if it is found in the raw text or in its whitespace-collapsed form, so a phrase
// the PDF breaks across lines still matches; a failure prints the part and the whole text.
void contiene(const QString& texto, const QStringList& partes)
{
    for (const QString& parte : partes)
        EXPECT_TRUE(texto.contains(parte) || texto.simplified().contains(parte))
            << parte.toStdString() << "\n"
            << texto.toStdString();
}

} // namespace

// A collection receipt, two copies to a page, its concept filling its whole column (100
// characters) printed whole on more lines; a payment order with its withholdings by tax and the
// header's; a receipt of many pages.
TEST_F(ReciboImpreso, a_collection_a_payment_order_and_a_long_receipt_print_whole)
{
    // Twelve words "cuota01".."cuota12" of 7 characters, "fin1" of 4 and 12 spaces make 84 + 4 +
    // 12 = 100 characters, which the ASSERT below confirms.
    QStringList palabras;
    for (int k = 1; k <= 12; ++k)
        palabras << QStringLiteral("cuota%1").arg(k, 2, 10, QLatin1Char('0'));
    palabras << QStringLiteral("fin1");
    ASSERT_EQ(palabras.join(u' ').size(), 100);
    // The concept goes into the Detalle of every entry of receipt CB 0002-00000820.
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET Detalle = '%1' WHERE TC = 'CB' AND SUCURSAL = "
                        "'0002' AND NUMERO = '00000820'")
             .arg(palabras.join(u' ')));
    // Stored before either print, so both prints run with it set.
    Configuracion::GrabaDfg(
        QStringLiteral("ImpresionPagosConSubReporte"), Value(QStringLiteral("SI")));

    const QString recibo = imprime("CB", "000200000820X", "CB.rpt", 2);
    // Read here because the payment order's print moves `m_pdf` to another file.
    const int paginas = PdfTools::pageCount(m_pdf);
    const QString orden = imprime("OPG", "000200000910X", "LiqOPG.rpt", 1);

    // Both copies of the receipt fit on one page.
    EXPECT_EQ(paginas, 1);
    contiene(recibo,
        palabras
            + QStringList { "RECIBO", "0002-00000820 X", "ORIGINAL", "DUPLICADO",
                "Municipalidad de Villa Nueva", "FC-000300002001A", "121.000,00", "(Propio)",
                "AB3301", "Socio: 4455", "000300000046", "189.500,00", "20.000,00",
                "Total aplicado $ 211.500,00", "Ciento Ochenta Y Nueve Mil Quinientos Pesos",
                "Firma y aclaración" });
    // One "Recibimos la suma de" for each of the two copies.
    EXPECT_EQ(recibo.count("Recibimos la suma de"), 2);
    contiene(orden,
        { "ORDEN DE PAGO", "Pagamos a:", "Distribuidora Ferretera del Centro S.A.",
            "FCC-000300007001A", "250.000,00", "(Propio)", "30708451239", "Cant: 50", "8.000,00",
            "13.500,00", "5.000,00", "2.500,00", "Anticipo", "Total pagado $ 370.000,00",
            "Diferencia $ 0,00", "Trescientos Cuarenta Y Un Mil Pesos",
            "Retenciones de la cabecera", "Confeccionó" });

    // A receipt longer than a page repeats its heading on every page and numbers the pages.
    const QStringList largo
        = imprime("CB", "000200000899X", "CB.rpt", 1).split(u'\f', Qt::SkipEmptyParts);
    // SkipEmptyParts drops the empty piece after a final form feed, so the pieces match the PDF's
    // page count checked next.
    ASSERT_GT(largo.size(), 1);
    ASSERT_EQ(largo.size(), PdfTools::pageCount(m_pdf));
    for (int pagina = 1; pagina <= largo.size(); ++pagina) {
        SCOPED_TRACE(pagina);
        // Each page is collapsed to single spaces before its heading, column titles and "Página N
        // de M" are looked for.
        contiene(largo.at(pagina - 1).simplified(),
            { "RECIBO", "Nº 0002-00000899 X", "ORIGINAL", "1120006 - Electricidad Ñandú",
                "Comprobante Total Aplicado Saldo Medio de pago",
                QStringLiteral("Página %1 de %2").arg(pagina).arg(largo.size()) });
    }
}

// Receipts and payment orders in pesos and in dollars, applying documents in dollars, euros and
// pesos, credit notes and an advance: the total of documents adds each in the receipt's currency
// (a foreign one at its day's rate, else the newest earlier capture's, said in one line; with
// none it is left out, said too) and with its sign; each row prints the document's own amount,
// marked with its currency where that is not the receipt's, and a credit with its minus; the
// words and the totals name the receipt's currency.
TEST_F(ReciboImpreso, documents_add_in_the_receipt_s_currency_marked_and_signed_as_the_total)
{
    // Dollar (2) and euro (3) captures; the 06/11 capture holds 0 for the dollar, which is no rate.
    exec("DELETE FROM TA_COTIZACION");
    // Columns MONEDA2 and MONEDA3 hold the dollar and euro rates. 05/11 has two captures, and the
    // warnings expect the later one's 1530,5; 06/11 holds 0 for the dollar, so a 10/11 document
    // falls back to 05/11. Nothing precedes 03/11, so a document of that day is left out.
    for (const char* captura :
        { "'2026-11-05 10:00:00', 1500, 1600", "'2026-11-05 23:00:00', 1530.5, NULL",
            "'2026-11-06 12:00:00', 0, 1650", "'2026-11-20 10:00:00', 1600, 1700" })
        exec(QStringLiteral("INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES (%1)")
                 .arg(QLatin1String(captura)));
    // Adds the purchase credit note type that the payment order case applies.
    exec("INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES ('NCC', "
         "'Nota de Crédito de Compra', 'COMPRAS')");
    struct Documento
    {
        const char* tc;
        const char* id;
        const char* moneda; // nullptr: a purchase (C_MV_CPTE), in pesos
        const char* fecha;
        const char* importe;
        // Signed amount written into MV_APLICACION, negative for credits and advances.
        const char* aplicado;
    };
    // Worked case 956: 100 U$S × 1530,5 = 153.050, 50 € × 1600 = 80.000 (the 23:00 capture has no
    // euro) and −10.000, so 223.050. Case 955: a 160.000 peso document at the receipt's 20/11 rate
    // of 1600 is 100 U$S, plus 900 U$S, which is 1.000.
    const struct
    {
        const char* tc;
        const char* id;
        const char* moneda;
        std::vector<Documento> documentos;
        const char* total; // "Total comprobantes" as printed
        QStringList partes; // rows and words as printed
        // Exact text of the one box expected; nullptr when no box may appear.
        const char* aviso;
    } casos[] = {
        { "CB", "000200000950X", "   1",
            { { "FC", "000300009501A", "   2", "2026-11-05", "470.86", "720651.23" },
                { "FC", "000300009502A", "   1", "2026-11-05", "100000", "100000" } },
            "$ 820.651,23", { "FC-000300009501A U$S 470,86 720.651,23", "Pesos" }, nullptr },
        { "CB", "000200000951X", "   1",
            { { "FC", "000300009511A", "   1", "2026-11-05", "150000", "150000" },
                { "FC", "000300009512A", "   1", "2026-11-05", "120000", "120000" },
                { "NC", "000300009513A", "   1", "2026-11-05", "40000", "-40000" },
                { "CB", "000200000940X", "   1", "2026-11-05", "20000", "-20000" } },
            "$ 210.000,00",
            { "NC-000300009513A -40.000,00 -40.000,00", "CB-000200000940X -20.000,00" }, nullptr },
        { "OPG", "000200000952X", "   1",
            { { "FCC", "000300009521A", nullptr, "2026-11-05", "250000", "250000" },
                { "NCC", "000300009522A", nullptr, "2026-11-05", "30000", "-30000" } },
            "$ 220.000,00", { "NCC-000300009522A -30.000,00 -30.000,00" }, nullptr },
        // Nothing applied to it yet: the document still adds.
        { "CB", "000200000953X", "   1",
            { { "FC", "000300009531A", "   1", "2026-11-05", "5000", "0" },
                { "FC", "000300009532A", "   1", "2026-11-05", "1000", "1000" } },
            "$ 6.000,00", { "FC-000300009531A 5.000,00 0,00" }, nullptr },
        { "CB", "000200000954X", "   2",
            { { "FC", "000300009541A", "   2", "2026-11-05", "1200", "1200" },
                { "FC", "000300009542A", "   2", "2026-11-06", "800", "800" } },
            "U$S 2.000,00",
            { "FC-000300009541A 1.200,00 1.200,00", "Total aplicado U$S 2.000,00",
                "Dos Mil Dólares Estadounidenses Con 00/100" },
            nullptr },
        // A peso document of a dollar receipt, at the receipt's day's rate.
        { "CB", "000200000955X", "   2",
            { { "FC", "000300009551A", "   1", "2026-11-05", "160000", "100" },
                { "FC", "000300009552A", "   2", "2026-11-20", "900", "900" } },
            "U$S 1.000,00", { "FC-000300009551A $ 160.000,00 100,00", "Mil Dólares" }, nullptr },
        { "CB", "000200000956X", "   1",
            { { "FC", "000300009561A", "   2", "2026-11-05", "100", "153050" },
                { "FC", "000300009562A", "   3", "2026-11-05", "50", "80000" },
                { "NC", "000300009563A", "   1", "2026-11-05", "10000", "-10000" } },
            "$ 223.050,00",
            { "FC-000300009561A U$S 100,00", "FC-000300009562A € 50,00",
                "NC-000300009563A -10.000,00" },
            nullptr },
        { "CB", "000200000957X", "   1",
            { { "FC", "000300009571A", "   2", "2026-11-10", "1000", "1530500" },
                { "FC", "000300009572A", "   1", "2026-11-10", "50000", "50000" } },
            "$ 1.580.500,00", {},
            "No hay cotización de la moneda 2 del 10/11/2026: el comprobante FC 000300009571A se "
            "suma con la del 05/11/2026 (1530,5)." },
        // The day's only capture holds 0 for the dollar.
        { "CB", "000200000958X", "   1",
            { { "FC", "000300009581A", "   2", "2026-11-06", "100", "153050" } }, "$ 153.050,00",
            {},
            "No hay cotización de la moneda 2 del 06/11/2026: el comprobante FC 000300009581A se "
            "suma con la del 05/11/2026 (1530,5)." },
        { "CB", "000200000959X", "   1",
            { { "FC", "000300009591A", "   2", "2026-11-03", "1000", "1500000" },
                { "FC", "000300009592A", "   1", "2026-11-03", "50000", "50000" } },
            "$ 50.000,00", {},
            "No hay cotización de la moneda 2 hasta el 03/11/2026: el comprobante FC "
            "000300009591A queda fuera del Total comprobantes." },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        // Cleared for each case so the box checked at the end is this case's.
        testsupport::messages().clear();
        const QString id = QLatin1String(c.id);
        // Receipts (TC starting with 'C') use one account and payment orders the other, for the
        // documents, the applications and the header.
        const QString cuenta = QLatin1String(c.tc[0] == 'C' ? "1120005" : "2110001");
        // Kept in cents so adding decimal amounts does not drift; e.g. "720651.23" adds 72065123.
        qint64 aplicado = 0;
        for (const Documento& d : c.documentos) {
            const QString origen = QLatin1String(d.id);
            // A document with a currency goes into V_MV_CPTE with its Moneda; one without goes
            // into C_MV_CPTE, which has no Moneda column.
            exec(QStringLiteral("INSERT INTO %1 (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE%2) "
                                "VALUES ('%3', '%4', '%5', '%6', %7%8)")
                     .arg(QLatin1String(d.moneda ? "V_MV_CPTE" : "C_MV_CPTE"),
                         QLatin1String(d.moneda ? ", Moneda" : ""), QLatin1String(d.tc), origen,
                         QLatin1String(d.fecha), cuenta, QLatin1String(d.importe),
                         d.moneda ? QStringLiteral(", '%1'").arg(QLatin1String(d.moneda))
                                  : QString()));
            // The origin id is split like the receipt's into branch, number and letter. TC_PRINT
            // and IDCOMPROBANTE_PRINT repeat the receipt so the row is listed under it.
            exec(QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, "
                                "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, "
                                "IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, "
                                "IMPORTE) VALUES ('%1', '%2', '%3', '%4', '%5', '%6', '%7', '%1', "
                                "'%2', '%8', %9)")
                     .arg(QLatin1String(c.tc), id, QLatin1String(d.tc), origen.left(4),
                         origen.mid(4, 8), origen.mid(12), origen, cuenta,
                         QLatin1String(d.aplicado)));
            aplicado += qRound64(QByteArray(d.aplicado).toDouble() * 100);
        }
        // Cents back to a two-decimal SQL literal, e.g. 82065123 becomes "820651.23".
        const QString total = QString::number(aplicado / 100.0, 'f', 2);
        // The receipt's header is dated 2026-11-20 with its currency and the total applied; that
        // date is the one a peso document in a dollar receipt is converted at.
        exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, nombre, "
                            "Moneda, IMPORTE) VALUES ('%1', '%2', '2026-11-20', '%3', 'Cuenta', "
                            "'%4', %5)")
                 .arg(QLatin1String(c.tc), id, cuenta, QLatin1String(c.moneda), total));
        // One payment line, "Transferencia", for the whole total: debit for receipts and credit
        // for payment orders, at rate 1.
        exec(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "
                            "CABIMPORTE, CUENTA, Detalle, Importe, [DEBE-HABER], Moneda, "
                            "Cotizacion) VALUES ('%1', '0002', '%2', 'X', '2026-11-20', %3, "
                            "'1110101', 'Transferencia', %3, '%4', '%5', 1)")
                 .arg(QLatin1String(c.tc), id.mid(4, 8), total,
                     QLatin1String(c.tc[0] == 'C' ? "D" : "H"), QLatin1String(c.moneda)));
        // An Ok answer is set for the box the case expects.
        if (c.aviso)
            testsupport::messages().answer(Msg::Ok);

        // The whole text is collapsed to single spaces so the row pattern below can match with one
        // space between fields.
        const QString texto = imprime(
            c.tc, id, QLatin1String(c.tc[0] == 'C' ? "CB.rpt" : "LiqOPG.rpt"), 1, c.aviso ? 1 : 0)
                                  .simplified();

        // The rows' applied amounts, as an accountant adds them.
        static const QRegularExpression fila(
            "\\d\\d/\\d\\d/\\d{4} [A-Z]+-\\d{12}[A-Z] (?:[^\\d\\s-]\\S* )?-?[\\d.]+,\\d\\d "
            "(-?[\\d.]+,\\d\\d)");
        // The pattern matches date, TC-number-letter, an optional currency mark (a token not
        // starting with a digit, space or minus), the document's amount, and captures the applied
        // amount. E.g. "05/11/2026 FC-000300009501A U$S 470,86 720.651,23" captures "720.651,23".
        qint64 suma = 0;
        // Dots are dropped and the comma becomes a point, so "720.651,23" gives 720651.23 and
        // 72065123 cents.
        for (auto m = fila.globalMatch(texto); m.hasNext();)
            suma
                += qRound64(m.next().captured(1).remove(u'.').replace(u',', u'.').toDouble() * 100);
        // The rows must add to what was applied; an unapplied row adds 0,00.
        EXPECT_EQ(suma, aplicado) << texto.toStdString();
        // The paid or applied line takes the currency mark from the case's total ("$" or "U$S")
        // and the cents formatted the Argentine way. In case 959 that line shows $ 1.550.000,00
        // while Total comprobantes shows only $ 50.000,00.
        contiene(texto,
            c.partes
                + QStringList { QStringLiteral("Total comprobantes ") + QString::fromUtf8(c.total),
                    (c.tc[0] == 'C' ? QStringLiteral("Total aplicado ")
                                    : QStringLiteral("Total pagado "))
                        + QString::fromUtf8(c.total).section(u' ', 0, 0) + u' '
                        + QLocale(QLocale::Spanish, QLocale::Argentina)
                              .toString(aplicado / 100.0, 'f', 2) });
        const QList<testsupport::ShownBox>& cajas = testsupport::messages().shown();
        // With no box shown, an empty string is compared with a null `aviso`.
        EXPECT_EQ(cajas.isEmpty() ? QString() : cajas.at(0).text, c.aviso);
    }
}
