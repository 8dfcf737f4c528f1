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

class ReciboImpreso : public testsupport::DemoDatabaseTest
{
protected:
    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        abrePrincipal();
        m_globales.gCantidadDecimales = QStringLiteral("2");
        testsupport::messages().clear();
    }

    // Fills the buffer for the demo receipt and prints it with `definicion`; the PDF's text.
    QString imprime(const QString& tc, const QString& id, const QString& definicion, int copias,
        const QString& seleccion)
    {
        QStringList formulas;
        EXPECT_TRUE(GeneraAuxiliarRecibo_PagoCobranza(
            tc, id.left(4), id.mid(4, 8), id.mid(12), QString(), formulas, copias, 10));
        m_pdf = m_dir.filePath(id + QStringLiteral(".pdf"));
        m_reporte.DestinoImpresion(DLL_Print::DestinoArchivo);
        m_reporte.AsignaPropiedad(QStringLiteral("PrintFileName"), m_pdf);
        m_reporte.AsignaPropiedad(QStringLiteral("PrintFileType"), Value(qint32(31)));
        m_reporte.AsignaFormulas(formulas + QStringList { QString() });
        m_reporte.Imprimir(QStringLiteral(RP_SHARE_DIR "/reports/") + definicion, {}, seleccion,
            QStringLiteral("DSN=%1; UID=; PWD=").arg(m_objects.gDB.gDBName));
        m_reporte.FinalizaImpresion(30);
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        return PdfTools::text(m_pdf);
    }

    ReportEngineControl m_control;
    ScopedService<ReportControl> m_controlService { m_control };
    DLL_Print m_reporte;
    ScopedService<DLL_Print> m_reporteService { m_reporte };
    QString m_pdf;
};

void contiene(const QString& texto, const QStringList& partes)
{
    for (const QString& parte : partes)
        EXPECT_TRUE(texto.contains(parte) || texto.simplified().contains(parte))
            << parte.toStdString() << "\n"
            << texto.toStdString();
}

} // namespace

TEST_F(ReciboImpreso, a_collection_prints_two_copies_to_a_page)
{
    const QString texto = imprime(QStringLiteral("CB"), QStringLiteral("000200000820X"),
        QStringLiteral("CB.rpt"), 2,
        QStringLiteral("{AUX_MV_CPTE.TC} = 'CB' AND {AUX_MV_CPTE.IDCOMPROBANTE} = '000200000820X' "
                       "AND {AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND {AUX_MV_CPTE.USUARIO} = "
                       "'PUESTO01|OPERADOR'"));

    EXPECT_EQ(PdfTools::pageCount(m_pdf), 1);
    contiene(texto,
        { "RECIBO", "0002-00000820 X", "ORIGINAL", "DUPLICADO", "Municipalidad de Villa Nueva",
            "FC-000300002001A", "121.000,00", "(Propio)", "AB3301", "Socio: 4455", "000300000046",
            "189.500,00", "20.000,00", "Total aplicado 211.500,00", "Recibimos la suma de",
            "Ciento Ochenta Y Nueve Mil Quinientos Pesos", "Cobranza de facturas de noviembre" });
    EXPECT_EQ(texto.count(QStringLiteral("Recibimos la suma de")), 2);
}

TEST_F(ReciboImpreso, a_payment_order_shows_its_withholdings_by_tax_and_the_header_ones)
{
    Configuracion::GrabaDfg(
        QStringLiteral("ImpresionPagosConSubReporte"), Value(QStringLiteral("SI")));

    const QString texto = imprime(QStringLiteral("OPG"), QStringLiteral("000200000910X"),
        QStringLiteral("LiqOPG.rpt"), 1,
        QStringLiteral("{V_MV_CPTE.TC} = 'OPG' AND {V_MV_CPTE.IDCOMPROBANTE} = '000200000910X' "
                       "and {AUX_MV_CPTE.USUARIO} = 'PUESTO01|OPERADOR'"));

    contiene(texto,
        { "ORDEN DE PAGO", "Pagamos a:", "Distribuidora Ferretera del Centro S.A.",
            "FCC-000300007001A", "250.000,00", "(Propio)", "30708451239", "Cant: 50", "8.000,00",
            "13.500,00", "5.000,00", "2.500,00", "Anticipo", "Total pagado 370.000,00",
            "Diferencia 0,00", "Trescientos Cuarenta Y Un Mil Pesos", "Retenciones de la cabecera",
            "Confeccionó" });
}

// A receipt longer than a page repeats its heading on every page and numbers the pages.
TEST_F(ReciboImpreso, a_long_receipt_repeats_its_heading_on_every_page)
{
    const QStringList texto = imprime(QStringLiteral("CB"), QStringLiteral("000200000899X"),
        QStringLiteral("CB.rpt"), 1,
        QStringLiteral("{AUX_MV_CPTE.TC} = 'CB' AND {AUX_MV_CPTE.IDCOMPROBANTE} = '000200000899X' "
                       "AND {AUX_MV_CPTE.USUARIO} = 'PUESTO01|OPERADOR'"))
                                  .split(u'\f', Qt::SkipEmptyParts);

    const int paginas = PdfTools::pageCount(m_pdf);
    ASSERT_GT(paginas, 1);
    ASSERT_EQ(texto.size(), paginas);
    for (int pagina = 1; pagina <= paginas; ++pagina) {
        SCOPED_TRACE(pagina);
        contiene(texto.at(pagina - 1).simplified(),
            { "RECIBO", "Nº 0002-00000899 X", "ORIGINAL", "1120006 - Electricidad Ñandú",
                "Comprobante Total Aplicado Saldo Medio de pago",
                QStringLiteral("Página %1 de %2").arg(pagina).arg(paginas) });
    }
}

// A concept that fills its whole column (100 characters) prints whole, on more lines.
TEST_F(ReciboImpreso, a_concept_of_a_hundred_characters_prints_whole)
{
    QStringList palabras;
    for (int k = 1; k <= 12; ++k)
        palabras << QStringLiteral("cuota%1").arg(k, 2, 10, QLatin1Char('0'));
    palabras << QStringLiteral("fin1");
    const QString concepto = palabras.join(u' ');
    ASSERT_EQ(concepto.size(), 100);
    exec(QStringLiteral("UPDATE MV_ASIENTOS SET Detalle = '%1' WHERE TC = 'CB' AND SUCURSAL = "
                        "'0002' AND NUMERO = '00000820'")
             .arg(concepto));

    const QString texto = imprime(QStringLiteral("CB"), QStringLiteral("000200000820X"),
        QStringLiteral("CB.rpt"), 1,
        QStringLiteral("{AUX_MV_CPTE.TC} = 'CB' AND {AUX_MV_CPTE.IDCOMPROBANTE} = '000200000820X' "
                       "AND {AUX_MV_CPTE.USUARIO} = 'PUESTO01|OPERADOR'"));

    contiene(texto, palabras);
    contiene(texto, { "Firma y aclaración" });
}

// Receipts and payment orders applying a document in dollars, credit notes and an advance: the
// total of documents adds each in pesos (a dollar invoice at the rate of its day) and with its
// sign, as the rows' applied amounts make it; each row still prints the document's own amount.
TEST_F(ReciboImpreso, the_total_of_documents_adds_each_in_pesos_with_its_sign)
{
    // The day's newest capture: the dollar invoice's rate.
    exec(QStringLiteral("INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES "
                        "('2026-11-05 23:00:00', 1530.5, NULL)"));
    exec(QStringLiteral("INSERT INTO V_TA_CPTE (Codigo, Descripcion, SISTEMA) VALUES ('NCC', "
                        "'Nota de Crédito de Compra', 'COMPRAS')"));
    struct Documento
    {
        const char* tabla;
        const char* tc;
        const char* id;
        const char* moneda;
        const char* importe;
        const char* aplicado;
    };
    const struct
    {
        const char* tc;
        const char* id;
        const char* cuenta;
        const char* formulario;
        std::vector<Documento> documentos;
        const char* total;
        const char* fila; // a document's row as printed
    } casos[] = {
        { "CB", "000200000950X", "1120005", "CB.rpt",
            { { "V_MV_CPTE", "FC", "000300009501A", "   2", "470.86", "720651.23" },
                { "V_MV_CPTE", "FC", "000300009502A", "   1", "100000", "100000" } },
            "820.651,23", "FC-000300009501A 470,86 720.651,23" },
        { "CB", "000200000951X", "1120005", "CB.rpt",
            { { "V_MV_CPTE", "FC", "000300009511A", "   1", "150000", "150000" },
                { "V_MV_CPTE", "FC", "000300009512A", "   1", "120000", "120000" },
                { "V_MV_CPTE", "NC", "000300009513A", "   1", "40000", "-40000" },
                { "V_MV_CPTE", "CB", "000200000940X", "   1", "20000", "-20000" } },
            "210.000,00", "NC-000300009513A 40.000,00 -40.000,00" },
        { "OPG", "000200000952X", "2110001", "LiqOPG.rpt",
            { { "C_MV_CPTE", "FCC", "000300009521A", nullptr, "250000", "250000" },
                { "C_MV_CPTE", "NCC", "000300009522A", nullptr, "30000", "-30000" } },
            "220.000,00", "NCC-000300009522A 30.000,00 -30.000,00" },
        // Nothing applied to it yet: the document still adds.
        { "CB", "000200000953X", "1120005", "CB.rpt",
            { { "V_MV_CPTE", "FC", "000300009531A", "   1", "5000", "0" },
                { "V_MV_CPTE", "FC", "000300009532A", "   1", "1000", "1000" } },
            "6.000,00", "FC-000300009531A 5.000,00 0,00" },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        const QString id = QLatin1String(c.id);
        qint64 aplicado = 0;
        for (const Documento& d : c.documentos) {
            const QString origen = QLatin1String(d.id);
            exec(d.moneda
                    ? QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, "
                                     "Moneda, IMPORTE) VALUES ('%1', '%2', '2026-11-05', '%3', "
                                     "'%4', %5)")
                          .arg(QLatin1String(d.tc), origen, QLatin1String(c.cuenta),
                              QLatin1String(d.moneda), QLatin1String(d.importe))
                    : QStringLiteral("INSERT INTO %1 (TC, IDCOMPROBANTE, FECHA, CUENTA, IMPORTE) "
                                     "VALUES ('%2', '%3', '2026-11-05', '%4', %5)")
                          .arg(QLatin1String(d.tabla), QLatin1String(d.tc), origen,
                              QLatin1String(c.cuenta), QLatin1String(d.importe)));
            exec(QStringLiteral("INSERT INTO MV_APLICACION (TC, IDCOMPROBANTE, TCO_ORIGEN, "
                                "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, "
                                "IDCOMPROBANTE_ORIGEN, TC_PRINT, IDCOMPROBANTE_PRINT, CUENTA, "
                                "IMPORTE) VALUES ('%1', '%2', '%3', '%4', '%5', '%6', '%7', '%1', "
                                "'%2', '%8', %9)")
                     .arg(QLatin1String(c.tc), id, QLatin1String(d.tc), origen.left(4),
                         origen.mid(4, 8), origen.mid(12), origen, QLatin1String(c.cuenta),
                         QLatin1String(d.aplicado)));
            aplicado += qRound64(QByteArray(d.aplicado).toDouble() * 100);
        }
        const QString total = QString::number(aplicado / 100.0, 'f', 2);
        exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, FECHA, CUENTA, nombre, "
                            "Moneda, IMPORTE) VALUES ('%1', '%2', '2026-11-20', '%3', 'Cuenta', "
                            "'   1', %4)")
                 .arg(QLatin1String(c.tc), id, QLatin1String(c.cuenta), total));
        exec(QStringLiteral("INSERT INTO MV_ASIENTOS (TC, SUCURSAL, NUMERO, LETRA, FECHA, "
                            "CABIMPORTE, CUENTA, Detalle, Importe, [DEBE-HABER], Moneda, "
                            "Cotizacion) VALUES ('%1', '0002', '%2', 'X', '2026-11-20', %3, "
                            "'1110101', 'Transferencia', %3, '%4', '   1', 1)")
                 .arg(QLatin1String(c.tc), id.mid(4, 8), total,
                     QLatin1String(c.tc[0] == 'C' ? "D" : "H")));

        const QString texto = imprime(QLatin1String(c.tc), id, QLatin1String(c.formulario), 1,
            QStringLiteral("{AUX_MV_CPTE.TC} = '%1' AND {AUX_MV_CPTE.IDCOMPROBANTE} = '%2' AND "
                           "{AUX_MV_CPTE.USUARIO} = 'PUESTO01|OPERADOR'")
                .arg(QLatin1String(c.tc), id))
                                  .simplified();

        // The rows' applied amounts, as an accountant adds them.
        static const QRegularExpression fila(QStringLiteral(
            "\\d\\d/\\d\\d/\\d{4} [A-Z]+-\\d{12}[A-Z] -?[\\d.]+,\\d\\d (-?[\\d.]+,\\d\\d)"));
        qint64 suma = 0;
        for (auto m = fila.globalMatch(texto); m.hasNext();)
            suma
                += qRound64(m.next().captured(1).remove(u'.').replace(u',', u'.').toDouble() * 100);
        EXPECT_EQ(suma, aplicado) << texto.toStdString();
        contiene(texto,
            { QLatin1String(c.fila), QStringLiteral("Total comprobantes ") + QLatin1String(c.total),
                (c.tc[0] == 'C' ? QStringLiteral("Total aplicado ")
                                : QStringLiteral("Total pagado "))
                    + QLocale(QLocale::Spanish, QLocale::Argentina)
                          .toString(aplicado / 100.0, 'f', 2) });
    }
}
