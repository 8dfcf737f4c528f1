#include <cmath>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "ImpresionDemo.h"
#include "receipts/ImprimeAsiento.h"
#include "reportengine/PdfTools.h"
#include "reports/ReportEngineControl.h"
#include "support/QtPrinters.h"
#include "vouchers/AnexasComprobante.h"
#include "vouchers/AuxiliarComprobantes.h"
#include "vouchers/ImprimirComprobante.h"

namespace {

// Prints of the demo vouchers through the engine and the shipped forms, captured as PDF files.
class ImpresionRenderizadaTest : public testsupport::DemoDatabaseTest
{
protected:
    void SetUp() override
    {
        DemoDatabaseTest::SetUp();
        abrePrincipal();
        testsupport::messages().clear();
        const QString reportes = m_dir.filePath("reports");
        QDir().mkpath(reportes);
        for (const char* nombre :
            { "CpteCompras.rpt", "Asientos.rpt", "Asientos_80mm.rpt", "AsientoCCosto.rpt" })
            QFile::copy(QStringLiteral(RP_SHARE_DIR "/reports/") + QLatin1String(nombre),
                reportes + u'/' + QLatin1String(nombre));
        m_reporte.pPathSistema = m_dir.path() + u'/';
        m_globales.gCadenaODBC = QStringLiteral("DSN=%1; UID=; PWD=").arg(m_file);
        m_capturas = m_dir.filePath("capturas");
        QDir().mkpath(m_capturas);
        m_control.capturaEn(m_capturas);
    }

    QString texto(int numero) const
    {
        const QStringList archivos
            = QDir(m_capturas)
                  .entryList({ QStringLiteral("%1-*.pdf").arg(numero, 2, 10, QLatin1Char('0')) });
        return archivos.isEmpty() ? QString()
                                  : PdfTools::text(m_capturas + u'/' + archivos.first());
    }

    // Prints the purchase invoice `id` on every form, as the voucher printing does.
    static void imprimeCompra(const QString& id)
    {
        QString reporte = QStringLiteral("FCC");
        QStringList orden { QString() };
        QString seleccion;
        int destino = DLL_Print::DestinoImpresora;
        QString formulario = QStringLiteral("Todos");
        bool esContable = false;
        ImpresionCpte::ImprimirComprobante("FCC", id, "0", reporte, orden, seleccion, {}, destino,
            false, QString(), formulario, esContable, true);
    }

    // Fills the buffer for the sales voucher `tc` `id` and prints it on the program folder's form
    // `definicion` to a PDF file: its text, none when the print stopped.
    QString imprimeVenta(const QString& tc, const QString& id, const QString& definicion)
    {
        QString tipo = tc;
        const ResultadoAuxiliar r
            = GeneraAuxiliarComprobantes(tipo, id.left(4), id.mid(4, 8), id.mid(12), "0", 3,
                QString(), QString(), QString(), QString(), QString(), QString(), QString(), false);
        EXPECT_TRUE(r.omitidas.isEmpty()) << r.omitidas.join(u';').toStdString();
        const QString pdf = m_dir.filePath(id + QStringLiteral(".pdf"));
        m_control.capturaEn(QString());
        m_reporte.DestinoImpresion(DLL_Print::DestinoArchivo);
        m_reporte.AsignaPropiedad("PrintFileName", pdf);
        m_reporte.AsignaPropiedad(QStringLiteral("PrintFileType"), Value(qint32(31)));
        m_reporte.AsignaFormulas({ QString() });
        m_reporte.Imprimir(QStringLiteral(RP_SHARE_DIR "/reports/") + definicion, {},
            QStringLiteral("{Aux_MV_CPte.USUARIO} = 'PUESTO01|OPERADOR' AND {Aux_MV_CPte.TC} = "
                           "'%1' AND {Aux_MV_CPte.IDCOMPROBANTE} = '%2'")
                .arg(tc, id),
            QStringLiteral("DSN=%1; UID=; PWD=").arg(m_objects.gDB.gDBName));
        m_reporte.FinalizaImpresion(30);
        return QFile::exists(pdf) ? PdfTools::text(pdf) : QString();
    }

    // The last page (from 0) with a line that matches `patron`; -1 when none has one.
    static int paginaDe(const QStringList& paginas, const QString& patron)
    {
        const QRegularExpression renglon(patron, QRegularExpression::MultilineOption);
        for (qsizetype n = paginas.size() - 1; n >= 0; --n)
            if (paginas.at(n).contains(renglon))
                return int(n);
        return -1;
    }

    // A copy `id` of the demo's sales voucher `tc` `desde`, with `cambios` ("COLUMN = value").
    void copiaVenta(
        const QString& tc, const QString& id, const QString& desde, const QString& cambios)
    {
        exec(QStringLiteral("INSERT INTO V_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO,UNEGOCIO,FECHA,"
                            "CUENTA,nombre,CondicionIva,documentotipo,DOCUMENTONUMERO,Moneda,"
                            "IMPORTE,CodCpteAfip,IdVendedor,transporte) SELECT TC, '%2', 0, "
                            "UNEGOCIO, FECHA, CUENTA, nombre, CondicionIva, documentotipo, "
                            "DOCUMENTONUMERO, Moneda, IMPORTE, CodCpteAfip, IdVendedor, transporte "
                            "FROM V_MV_CPTE WHERE TC = '%1' AND IDCOMPROBANTE = '%3'")
                 .arg(tc, id, desde));
        exec(QStringLiteral("UPDATE V_MV_CPTE SET %3 WHERE TC = '%1' AND IDCOMPROBANTE = '%2'")
                 .arg(tc, id, cambios));
    }

    ReportEngineControl m_control;
    ScopedService<ReportControl> m_controlService { m_control };
    DLL_Print m_reporte;
    ScopedService<DLL_Print> m_reporteService { m_reporte };
    QString m_capturas;
};

// A purchase voucher of many lines: every page carries the voucher, the supplier, the column
// titles and its number of pages; each line prints its quantity and price as stored, so that
// they give its amount, and the TOTAL on the last page is the sum of the lines.
TEST_F(ImpresionRenderizadaTest, a_long_purchase_voucher_heads_every_page_and_adds_up)
{
    qint64 suma = 0;
    for (int k = 1; k <= 150; ++k) {
        // Line 75 is 2,375 KG at 1.493,8333: 3.547,85.
        const double cantidad = k == 75 ? 2.375 : (k % 7) + 0.125 * (k % 5) + 1;
        const double precio = k == 75 ? 1493.8333 : 100 + k + 0.0625 * (k % 3);
        const qint64 centavos = std::llround(cantidad * precio * 100);
        suma += centavos;
        exec(QStringLiteral("INSERT INTO C_MV_CPTEINSUMOS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,"
                            "IDARTICULO,DESCRIPCION,IdUnidad,CANTIDAD,IMPORTE,Total) VALUES "
                            "('FCC', '000100005600A', 0, '000001', 'Renglón %1', 'KG', %2, %3, "
                            "%4)")
                 .arg(k)
                 .arg(cantidad, 0, 'f', 3)
                 .arg(precio, 0, 'f', 4)
                 .arg(double(centavos) / 100, 0, 'f', 2));
    }
    exec(QStringLiteral("INSERT INTO C_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO,FECHA,CUENTA,"
                        "IMPORTE) SELECT TC, '000100005600A', 0, FECHA, CUENTA, %1 FROM C_MV_CPTE "
                        "WHERE TC = 'FCC' AND IDCOMPROBANTE = '000100005500A'")
             .arg(double(suma) / 100, 0, 'f', 2));
    imprimeCompra("000100005600A");

    const QStringList paginas = texto(1).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 3);
    const auto numero = [](QString t) { return t.remove(u'.').replace(u',', u'.').toDouble(); };
    static const QRegularExpression linea("^\\s*000001\\s+Renglón (\\d+)\\s+"
                                          "([\\d.,]+)\\s+KG\\s+([\\d.,]+)\\s+([\\d.,]+)\\s*$",
        QRegularExpression::MultilineOption);
    QList<int> renglones;
    qint64 impreso = 0;
    for (int n = 1; n <= paginas.size(); ++n) {
        SCOPED_TRACE(n);
        const QString pagina = paginas.at(n - 1);
        for (const QString& esperado : QStringList { "FACTURA DE COMPRA", "Nº 0001-00005600 A",
                 "Proveedor: 2110001 - ", "Código Descripción Cantidad Unidad Precio Total",
                 QStringLiteral("Página %1 de %2").arg(n).arg(paginas.size()) })
            EXPECT_TRUE(pagina.simplified().contains(esperado)) << esperado.toStdString() << "\n"
                                                                << pagina.toStdString();
        for (auto m = linea.globalMatch(pagina); m.hasNext();) {
            const QRegularExpressionMatch r = m.next();
            renglones << r.captured(1).toInt();
            const qint64 total = std::llround(numero(r.captured(4)) * 100);
            EXPECT_EQ(std::llround(numero(r.captured(2)) * numero(r.captured(3)) * 100), total)
                << r.captured(0).toStdString();
            impreso += total;
        }
    }
    EXPECT_TRUE(texto(1).simplified().contains("Renglón 75 2,375 KG 1.493,8333 3.547,85"));
    ASSERT_EQ(renglones.size(), 150);
    for (int k = 0; k < 150; ++k)
        EXPECT_EQ(renglones.at(k), k + 1);
    EXPECT_EQ(impreso, suma);
    EXPECT_TRUE(
        paginas.last().simplified().contains(QStringLiteral("TOTAL %1,%2")
                                                 .arg(QLocale(QLocale::German).toString(suma / 100))
                                                 .arg(suma % 100, 2, 10, QLatin1Char('0'))))
        << paginas.last().toStdString();
    // The demo's own invoice, of three lines and two serial numbers, after it: a capture each.
    imprimeCompra("000100005500A");
    const QString demo = texto(2);
    EXPECT_EQ(
        demo.count(QRegularExpression("^0000\\d\\d ", QRegularExpression::MultilineOption)), 3);
    for (const char* parte : { "Nº 0001-00005500 A", "Ferretería y Almacén El Progreso S.R.L.",
             "Series: S-1001 S-1002", "TOTAL 48.087,39" })
        EXPECT_TRUE(demo.simplified().contains(parte)) << parte << "\n" << demo.toStdString();
    EXPECT_EQ(m_control.capturas().size(), 2);
}

// An order note of one line: a quantity finer than 0,0001 prints with the decimals it holds (the
// buffer writes it with an exponent), the header note prints once though every row of the buffer
// carries a copy of it, and a price too wide for its column stops the print naming it.
TEST_F(
    ImpresionRenderizadaTest, an_order_note_prints_fine_quantities_its_note_once_and_no_wide_price)
{
    const struct
    {
        const char* id;
        const char* cantidad;
        const char* precio;
        const char* total;
        const char* linea; // nullptr: the print stops
    } casos[] = {
        { "000200008301X", "0.000025", "4000000", "100",
            "0,000025 UN Cinta aisladora 4.000.000,00 100,00" },
        { "000200008302X", "0.001", "922337203685470", "922337203685.47", nullptr },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        copiaVenta("NP", c.id, "000200003001X", QStringLiteral("IMPORTE = ") + c.total);
        exec(QStringLiteral("INSERT INTO V_MV_CPTEINSUMOS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,"
                            "IDARTICULO,DESCRIPCION,IdUnidad,CANTIDAD,IMPORTE,Total) VALUES ('NP', "
                            "'%1', 0, '000004', 'Cinta aisladora', 'UN', %2, %3, %4)")
                 .arg(QLatin1String(c.id), QLatin1String(c.cantidad), QLatin1String(c.precio),
                     QLatin1String(c.total)));
        exec(QStringLiteral("INSERT INTO V_MV_CPTE_Observ (TC,IDCOMPROBANTE,IDCOMPLEMENTO,"
                            "Tipo_Obs,Observacion) VALUES ('NP', '%1', 0, 'EN', 'Retira por el "
                            "portón 2.')")
                 .arg(QLatin1String(c.id)));
        testsupport::messages().clear();
        // The failure goes to the operator, who abandons the print.
        if (!c.linea)
            testsupport::messages().answer(3);

        const QString pagina = imprimeVenta("NP", c.id, "NP.rpt").simplified();

        if (c.linea) {
            EXPECT_TRUE(pagina.contains(c.linea)) << pagina.toStdString();
            EXPECT_EQ(pagina.count("Observaciones: Retira por el portón 2."), 1)
                << pagina.toStdString();
        } else {
            EXPECT_TRUE(pagina.isEmpty()) << pagina.toStdString();
            ASSERT_EQ(testsupport::messages().shown().size(), 1);
            EXPECT_TRUE(testsupport::messages().shown()[0].text.contains(
                "El importe 922.337.203.685.470,00 no cabe en el campo «Precio»"))
                << testsupport::messages().shown()[0].text.toStdString();
        }
    }
}

// A euro invoice prints the euro's rate of the day's newest capture that holds it, though a later
// capture holds the dollar alone.
TEST_F(ImpresionRenderizadaTest, a_euro_invoice_prints_the_newest_euro_rate_of_its_day)
{
    exec("INSERT INTO TA_COTIZACION (FECHA_HORA, MONEDA2, MONEDA3) VALUES "
         "('2026-11-20 18:00:00', 1490, NULL)");
    copiaVenta("FC", "000200002121A", "000200002005A", "Moneda = '   3'");

    const QString pagina = imprimeVenta("FC", "000200002121A", "FC.rpt").simplified();

    EXPECT_TRUE(pagina.contains("Importes en Euros - Cotización: 1.601,500"))
        << pagina.toStdString();
}

// The demo's kitchen rule (section 7) prints an order's pizzas on a sheet of their own: its TOTAL
// is what its two lines make, not the whole order's.
TEST_F(ImpresionRenderizadaTest, a_rule_s_sheet_totals_its_own_lines)
{
    exec("INSERT INTO V_MV_CPTEINSUMOS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,IDARTICULO,"
         "DESCRIPCION,CANTIDAD,Cantidadpreparada,CANTIDADAFACTURAR,IMPORTE,Total,"
         "IMPORTE_S_IVA,alicIva) SELECT TC, IDCOMPROBANTE, IDCOMPLEMENTO, "
         "IDARTICULO, 'Pizza especial', 2, 0, 2, 8250, 16500, IMPORTE_S_IVA, "
         "alicIva FROM V_MV_CPTEINSUMOS WHERE TC = 'NP' AND IDCOMPROBANTE = "
         "'000300000201X' AND IDARTICULO = '000001'");
    exec("UPDATE V_MV_CPTE SET IMPORTE = 34200 WHERE TC = 'NP' AND IDCOMPROBANTE = "
         "'000300000201X'");
    const QString pedido = imprimeVenta("NP", "000300000201X", "NP.rpt").simplified();
    m_control.capturaEn(m_capturas);

    AnexasComprobante().ImprimeSegunReglas("NP", "000300000201X",
        QStringLiteral(RP_SHARE_DIR "/reports/NP.rpt"), {},
        "{V_MV_CPTE.TC} = 'NP' AND {V_MV_CPTE.IDCOMPROBANTE} = '000300000201X' AND "
        "{Aux_MV_CPte.USUARIO} = 'PUESTO01|OPERADOR'",
        "ORIGINAL");

    EXPECT_TRUE(pedido.contains("TOTAL 34.200,00")) << pedido.toStdString();
    const QString hoja = texto(1).simplified();
    EXPECT_TRUE(hoja.contains("1 Pizza muzzarella grande 9.500,00 9.500,00")) << hoja.toStdString();
    EXPECT_TRUE(hoja.contains("2 Pizza especial 8.250,00 16.500,00")) << hoja.toStdString();
    EXPECT_FALSE(hoja.contains("Cerveza")) << hoja.toStdString();
    EXPECT_TRUE(hoja.contains("TOTAL 26.000,00")) << hoja.toStdString();
}

// A delivery note whose page ends on an item with its lot, serial and dispatch rows: wherever the
// page ends among them, each row prints on its item's page (the item moves on with them).
TEST_F(ImpresionRenderizadaTest, a_delivery_note_keeps_an_item_s_lot_and_dispatch_on_its_page)
{
    copiaVenta("RM", "000200000351R", "000200000300R", "IMPORTE = 0");
    const auto linea = [&](const char* articulo, const char* descripcion, const char* lote,
                           const char* serie) {
        exec(QStringLiteral("INSERT INTO V_MV_CPTEINSUMOS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,"
                            "IDARTICULO,DESCRIPCION,IdUnidad,CANTIDAD,Nro_Lote,Nro_Serie) VALUES "
                            "('RM', '000200000351R', 0, '%1', '%2', 'UN', 1, %3, %4)")
                 .arg(QLatin1String(articulo), QLatin1String(descripcion),
                     lote ? u'\'' + QLatin1String(lote) + u'\'' : QStringLiteral("NULL"),
                     serie ? u'\'' + QLatin1String(serie) + u'\'' : QStringLiteral("NULL")));
    };
    // One more filler line each time, the item after them, from a page that holds them all
    // until the item opens the second page: the page ends once after each of the item's rows.
    bool alaSegunda = false;
    for (int relleno = 1; relleno <= 70 && !alaSegunda; ++relleno) {
        linea("000004", "Cinta aisladora", nullptr, nullptr);
        if (relleno < 39)
            continue;
        exec("DELETE FROM V_MV_CPTEINSUMOS WHERE IDARTICULO = '000003' AND "
             "IDCOMPROBANTE = '000200000351R'");
        linea("000003", "Cable unipolar 2,5 mm rollo 100 m", "DSP-9", "3");
        SCOPED_TRACE(relleno);

        const QStringList paginas
            = imprimeVenta("RM", "000200000351R", "RM.rpt").split(u'\f', Qt::SkipEmptyParts);

        const int item = paginaDe(paginas, "Cable unipolar");
        EXPECT_GE(item, 0);
        EXPECT_EQ(paginaDe(paginas, "DSP-9: 3"), item) << paginas.join("\n----\n").toStdString();
        EXPECT_EQ(paginaDe(paginas, "DSP-9 - Orig\\."), item)
            << paginas.join("\n----\n").toStdString();
        alaSegunda = item == 1;
    }
    EXPECT_TRUE(alaSegunda);
}

// Delivery notes of 18 to 24 items, each with its lot and serial row, the last of them moving the
// page end across the signature block: each row prints on its item's page, and no page holds the
// signature block alone (the last item moves on with it).
TEST_F(ImpresionRenderizadaTest, a_delivery_note_keeps_each_item_with_its_rows_and_the_signature)
{
    copiaVenta("RM", "000200000351R", "000200000300R", "IMPORTE = 0");
    for (int items = 1; items <= 24; ++items) {
        exec(QStringLiteral("INSERT INTO V_MV_CPTEINSUMOS (TC,IDCOMPROBANTE,IDCOMPLEMENTO,"
                            "IDARTICULO,DESCRIPCION,IdUnidad,CANTIDAD,Nro_Lote,Nro_Serie) VALUES "
                            "('RM', '000200000351R', 0, '000003', 'Cable %1', 'UN', 1, 'DSP-9', "
                            "'S%1')")
                 .arg(items));
        if (items < 18)
            continue;
        SCOPED_TRACE(items);

        const QStringList paginas
            = imprimeVenta("RM", "000200000351R", "RM.rpt").split(u'\f', Qt::SkipEmptyParts);

        ASSERT_FALSE(paginas.isEmpty());
        const std::string todo = paginas.join("\n----\n").toStdString();
        for (int item = 1; item <= items; ++item) {
            const int linea = paginaDe(paginas, QStringLiteral("Cable %1 ").arg(item));
            EXPECT_GE(linea, 0) << item << "\n" << todo;
            EXPECT_EQ(paginaDe(paginas, QStringLiteral("DSP-9 S%1[ \\t]*$").arg(item)), linea)
                << item << "\n"
                << todo;
        }
        for (const QString& pagina : paginas)
            EXPECT_TRUE(pagina.contains(
                QRegularExpression("^000003 ", QRegularExpression::MultilineOption)))
                << todo;
        EXPECT_TRUE(paginas.last().contains("Recibió conforme")) << todo;
    }
}

// An entry in each layout: its accounts, the balanced totals, period, month and entry number.
TEST_F(ImpresionRenderizadaTest, an_entry_prints_in_each_layout)
{
    const struct
    {
        bool centroCosto;
        bool en80mm;
        const char* propio;
    } filas[] = {
        { false, false, "Depósito de la recaudación" },
        { false, true, "Asiento contable" },
        { true, false, "Centro de costo ADM - Administración" },
    };
    int numero = 0;
    for (const auto& f : filas) {
        ImpresionAsientos::ImprimeAsiento(
            "AS", "0002", "00000001", "X", "11", "5002", QString(), f.centroCosto, true, f.en80mm);

        const QString pdf = texto(++numero).simplified();
        EXPECT_TRUE(pdf.contains("Ferretería y Almacén El Progreso S.R.L.")) << pdf.toStdString();
        EXPECT_TRUE(pdf.contains("Período 2026"));
        EXPECT_TRUE(pdf.contains("Asiento Nº 5001"));
        EXPECT_TRUE(pdf.contains("Totales 312.750,50 312.750,50"));
        EXPECT_TRUE(pdf.contains(f.propio));
    }
}

} // namespace
