#include <map>
#include <set>
#include <tuple>

#include <QRegularExpression>

#include <gtest/gtest.h>

#include "sending/DocumentoEnvio.h"
#include "sending/DocumentoTest.h"
#include "services/ManejoErrores.h"
#include "support/ExternalTools.h"

namespace {

// Vouchers mailed as a spreadsheet or a word-processor file, read with the programs a customer
// reads them with, against the PDF of the same voucher.
class DocumentoLeidoTest : public DocumentoTest
{
protected:
    void SetUp() override
    {
        DocumentoTest::SetUp();
        // The demo names no form for credit notes: the site's is the invoice's.
        const QString reportes = m_dir.filePath("reports/");
        QFile::copy(reportes + QStringLiteral("FC.rpt"), reportes + QStringLiteral("NC.RPT"));
    }

    // The voucher rendered for mail in the attachment format `formato`: its one file.
    QString adjunto(const char* tc, const char* id, const char* cuenta, const char* formato)
    {
        config("eMail_formatoadjunto", formato);
        Steps pasos = reportAs("VerificaeMail");
        DocumentoEnvio documento(pasos);
        QString deQuien = QString::fromLatin1(cuenta);
        EXPECT_EQ(
            documento.genera(deQuien, QString::fromLatin1(tc), QString::fromLatin1(id), false),
            DocumentoEnvio::Resultado::Hecho);
        const QStringList archivos = documento.adjuntos().split(u';', Qt::SkipEmptyParts);
        EXPECT_EQ(archivos.size(), 1) << documento.adjuntos().toStdString();
        if (archivos.isEmpty())
            return QString();
        // The next print writes the same name: keep this one apart.
        const QString copia = m_dir.filePath(QString::fromLatin1(tc) + u'-'
            + QString::fromLatin1(id) + u'.' + QFileInfo(archivos.first()).suffix().toLower());
        QFile::remove(copia);
        EXPECT_TRUE(QFile::copy(archivos.first(), copia));
        return copia;
    }

    // The words of a text, each with how many times it is there.
    static std::map<QString, int> palabras(const QString& texto)
    {
        std::map<QString, int> cuenta;
        for (const QString& p : texto.simplified().split(u' ', Qt::SkipEmptyParts))
            ++cuenta[p];
        return cuenta;
    }
};

// The spreadsheet of an invoice and of a credit note: who issued it to whom, its number and
// date, each total a number beside its text, equal to the PDF's, and the lines' figures numbers.
TEST_F(DocumentoLeidoTest, a_voucher_s_spreadsheet_holds_its_identity_and_totals_as_numbers)
{
    for (const char* id : { "000200001201A", "000200000045A" }) {
        const char* tc = id[11] == '1' ? "FC" : "NC";
        SCOPED_TRACE(std::string(tc) + " " + id);
        const QString pdf = PdfTools::text(adjunto(tc, id, "1120002", "PDF"));
        const QStringList celdas = testsupport::workbookCells(adjunto(tc, id, "1120002", "XLS"));
        ASSERT_FALSE(celdas.isEmpty());
        // Cell "B3" -> (type, value), and the texts.
        std::map<std::pair<int, QString>, std::pair<QString, QString>> hoja;
        QStringList textos;
        const QRegularExpression celda("^[^!]+!([A-Z]+)(\\d+)\\t(\\w)\\t(.*)$");
        for (const QString& c : celdas) {
            const QRegularExpressionMatch m = celda.match(c);
            ASSERT_TRUE(m.hasMatch()) << c.toStdString();
            hoja[{ m.captured(2).toInt(), m.captured(1) }] = { m.captured(3), m.captured(4) };
            if (m.captured(3) == u's')
                textos << m.captured(4);
        }
        // What the PDF says that matches `patron` is a text cell (when the PDF has it: a plain
        // voucher carries no CAE).
        const auto dice = [&](const QString& patron, bool siempre = true) {
            const QString visto = QRegularExpression(patron).match(pdf).captured(0);
            EXPECT_TRUE(!siempre || !visto.isEmpty()) << patron.toStdString();
            if (visto.isEmpty())
                return;
            EXPECT_TRUE(textos.contains(visto)) << visto.toStdString() << "\n"
                                                << celdas.join(u'\n').toStdString();
        };
        dice("NOTA DE CRÉDITO|FACTURA");
        dice("Nº \\d{4}-\\d{8}");
        dice("Fecha: \\d\\d/\\d\\d/\\d{4}");
        dice("1120002 - Constructora Los Álamos S.R.L.");
        dice("CUIT: \\d\\d-\\d{8}-\\d");
        dice("CAE Nº: \\d+", false);
        dice("Vencimiento CAE: \\d\\d/\\d\\d/\\d{4}", false);

        // Each total of the PDF: its text, and the number in the next cell.
        const QRegularExpression total(
            "(Neto gravado [\\d,]+ %|IVA [\\d,]+ %|IVA contenido [\\d,]+ %|"
            "Exento|No gravado|Impuestos internos|TOTAL)\\s+(-?[\\d.]+,\\d\\d)");
        int totales = 0;
        for (auto it = total.globalMatch(pdf); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double importe
                = QLocale(QLocale::Spanish, QLocale::Argentina).toDouble(m.captured(2));
            bool hallado = false;
            for (const auto& [donde, valor] : hoja) {
                const QString siguiente = QString(QChar(donde.second.at(0).unicode() + 1));
                const auto numero = hoja.find({ donde.first, siguiente });
                hallado |= valor == std::pair(QStringLiteral("s"), m.captured(1))
                    && numero != hoja.end() && numero->second.first == u'n'
                    && std::abs(numero->second.second.toDouble() - importe) < 0.005;
            }
            EXPECT_TRUE(hallado) << m.captured(0).toStdString() << "\n"
                                 << celdas.join(u'\n').toStdString();
            ++totales;
        }
        EXPECT_GE(totales, 3) << pdf.toStdString();

        // Below the headings, down to the blank row above the foot, every quantity, price and
        // line total is a number.
        std::set<int> filas;
        for (const auto& [donde, valor] : hoja)
            filas.insert(donde.first);
        int cifras = 0;
        for (const auto& [donde, valor] : hoja) {
            if (valor.first != u's'
                || !QStringList { "Cantidad", "Precio", "Total" }.contains(valor.second))
                continue;
            for (int fila = donde.first + 1; filas.count(fila); ++fila) {
                const auto cifra = hoja.find({ fila, donde.second });
                if (cifra == hoja.end())
                    continue;
                EXPECT_EQ(cifra->second.first, "n") << donde.second.toStdString() << fila << " "
                                                    << cifra->second.second.toStdString();
                ++cifras;
            }
        }
        EXPECT_GE(cifras, 3) << celdas.join(u'\n').toStdString();
    }
}

// The word processor's text of an invoice and a receipt (its payment lines with their card,
// instalments and bank) holds every word of the PDF.
TEST_F(DocumentoLeidoTest, a_voucher_s_rtf_reads_in_a_word_processor_as_its_pdf)
{
    OFFICE_OR_SKIP();
    const struct
    {
        const char* tc;
        const char* id;
        const char* cuenta;
    } filas[] = { { "FC", "000200001201A", "1120002" }, { "CB", "000200000820X", "1120003" } };
    for (const auto& f : filas) {
        SCOPED_TRACE(std::string(f.tc) + " " + f.id);
        const QString pdf = PdfTools::text(adjunto(f.tc, f.id, f.cuenta, "PDF"));
        const QString rtf = adjunto(f.tc, f.id, f.cuenta, "RTF");
        // As Writer lays it out: a text squeezed into a cell too narrow breaks into letters.
        const QString impreso = testsupport::officeConvert(rtf, "pdf", m_dir.path());
        ASSERT_FALSE(impreso.isEmpty());
        const QString writer = PdfTools::text(impreso);
        const std::map<QString, int> enWriter = palabras(writer);
        QStringList faltan;
        for (const auto& [palabra, veces] : palabras(pdf)) {
            const auto visto = enWriter.find(palabra);
            if (visto == enWriter.end() || visto->second < veces)
                faltan << palabra;
        }
        EXPECT_TRUE(faltan.isEmpty()) << faltan.join(u' ').toStdString() << "\n"
                                      << writer.toStdString();
    }
}

// The spreadsheet of a receipt and of a payment order, as openpyxl and Calc read it: each line
// its heading prints in a row of its own, each text and figure in a cell of its own, and every
// total of the PDF a number beside its text and its currency.
TEST_F(DocumentoLeidoTest, a_receipt_s_spreadsheet_has_a_row_per_heading_line_and_totals_as_numbers)
{
    OFFICE_OR_SKIP();
    for (const auto& [tc, id, cuenta] : { std::tuple { "CB", "000200000820X", "1120003" },
             std::tuple { "PG", "000200000932X", "2110001" } }) {
        SCOPED_TRACE(std::string(tc) + " " + id);
        config("ImpresionPagosConSubReporte", "SI");
        const QString pdf = PdfTools::text(adjunto(tc, id, cuenta, "PDF")).simplified();
        const QString xlsx = adjunto(tc, id, cuenta, "XLS");
        // Each row's cells, left to right, as openpyxl reads them: "s:texto" or "n:123.5".
        std::map<int, QStringList> filas;
        const QRegularExpression celda("^[^!]+!([A-Z]+)(\\d+)\\t(\\w)\\t(.*)$");
        for (const QString& c : testsupport::workbookCells(xlsx)) {
            const QRegularExpressionMatch m = celda.match(c);
            ASSERT_TRUE(m.hasMatch()) << c.toStdString();
            filas[m.captured(2).toInt()] << m.captured(3) + u':' + m.captured(4);
        }
        ASSERT_FALSE(filas.empty());
        QStringList todas;
        for (const auto& [numero, fila] : filas)
            todas << QString::number(numero) + u' ' + fila.join(u'|');
        const std::string hoja = todas.join(u'\n').toStdString();
        const auto fila = [&](const QString& primera) {
            for (const auto& [numero, celdas] : filas)
                if (celdas.value(0) == primera)
                    return celdas;
            return QStringList();
        };
        // The heading's lines: the company and the title, the number, the date, the copy.
        const bool recibo = tc[0] == 'C';
        EXPECT_EQ(fila("s:Ferretería y Almacén El Progreso S.R.L.").value(1),
            recibo ? QStringLiteral("s:RECIBO") : QStringLiteral("s:ORDEN DE PAGO"))
            << hoja;
        EXPECT_EQ(fila("s:Av. San Martín 1450 - Villa María").value(1),
            QStringLiteral("s:Nº %1-%2 %3")
                .arg(QLatin1String(id).left(4), QLatin1String(id).mid(4, 8),
                    QLatin1String(id).right(1)))
            << hoja;
        EXPECT_EQ(fila(recibo ? QStringLiteral("s:Recibimos de:") : QStringLiteral("s:Pagamos a:"))
                      .size(),
            2)
            << hoja;
        // The foot's lines, each a row, before the lines of its sub-report.
        const auto numeroDeFila = [&](const QString& primera) {
            for (const auto& [numero, celdas] : filas)
                if (celdas.value(0) == primera)
                    return numero;
            return -1;
        };
        const int aplicado = numeroDeFila(
            recibo ? QStringLiteral("s:Total aplicado") : QStringLiteral("s:Total pagado"));
        EXPECT_GT(aplicado, numeroDeFila("s:Total comprobantes")) << hoja;
        if (!recibo) {
            EXPECT_GT(numeroDeFila("s:Retenciones de la cabecera"), aplicado) << hoja;
        }

        // Each total: its text, the currency, and the number the PDF prints.
        const QRegularExpression total(
            "(Total comprobantes|Total aplicado|Total pagado|Saldo de los comprobantes|Total "
            "medios de pago|Retenciones de IVA y otras|Retenciones de Ganancias|Retenciones de "
            "Ingresos Brutos|Retenciones SUSS|Descuentos otorgados|Impuesto a las Ganancias|IVA "
            "y otras|Ingresos Brutos|SUSS|Descuentos obtenidos|Anticipo|Diferencia) \\$ "
            "(-?[\\d.]+,\\d\\d)");
        QStringList vistos;
        for (auto it = total.globalMatch(pdf); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const double importe
                = QLocale(QLocale::Spanish, QLocale::Argentina).toDouble(m.captured(2));
            bool hallado = false;
            for (const auto& [numero, celdas] : filas) {
                const qsizetype donde = celdas.indexOf(QStringLiteral("s:") + m.captured(1));
                hallado |= donde >= 0 && celdas.value(donde + 1) == u"s:$"
                    && celdas.value(donde + 2).startsWith(u"n:")
                    && std::abs(celdas.value(donde + 2).mid(2).toDouble() - importe) < 0.005;
            }
            EXPECT_TRUE(hallado) << m.captured(0).toStdString() << "\n" << hoja;
            vistos << m.captured(1) + u' ' + QString::number(importe, 'f', 2);
        }
        EXPECT_GE(vistos.size(), recibo ? 10 : 11) << pdf.toStdString();

        // Calc reads the same figures as numbers: its CSV of the values, not of how they show.
        const QString csv = testsupport::officeConvert(xlsx,
            "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false", m_dir.path());
        QFile leido(csv);
        ASSERT_TRUE(leido.open(QIODevice::ReadOnly));
        const QString calc = QString::fromUtf8(leido.readAll());
        for (const QString& visto : vistos) {
            const QString texto = visto.section(u' ', 0, -2);
            const QString cifra = visto.section(u' ', -1);
            const QString entero = cifra.endsWith(QLatin1String(".00")) ? cifra.chopped(3) : cifra;
            EXPECT_TRUE(calc.contains(texto + QStringLiteral(",$,") + entero + u',')
                || calc.contains(texto + QStringLiteral(",$,") + entero + u'\n')
                || calc.contains(texto + QStringLiteral(",$,") + cifra))
                << visto.toStdString() << "\n"
                << calc.toStdString();
        }
    }
}

} // namespace
