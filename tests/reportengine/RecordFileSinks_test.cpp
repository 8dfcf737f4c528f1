/*
 * Drives report definitions through ReportJob into the spreadsheet and CSV record sinks, and
 * compares the files they write cell by cell or byte by byte with values expected in the Spanish
 * (Argentina) locale. SetUp writes a grouped definition and a three-row in-memory table P. The
 * fixture's run() pairs a NullPageSink with the record sink, runs the job and then closes the
 * sink; it passes only when both succeed. Other tests feed a sink directly with beginRecords,
 * groupStart, record and groupEnd before closing it. The last tests check that a data-only run
 * writes the same files as a laid-out run, and that RecordSpool replays every call it stored.
 */
#include <algorithm>
#include <functional>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MemoryDataSource.h"
#include "reportengine/XlsxTools.h"
#include "ZipTools.h"
#include "reportengine/CsvSink.h"
#include "reportengine/RecordSpool.h"
#include "reportengine/ReportJob.h"
#include "reportengine/XlsxSink.h"
#include "support/TestFiles.h"

namespace {

// Grouped by list, each list's count below it; the detail has a text, a money amount with its
// pattern, a date and a count.
const char* const Definition = R"RPT(<report version="1" name="RP_Datos" title="Datos">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <styles><style name="default" font="Arial" size="9"/></styles>
  <data><table name="P"/></data>
  <group name="Lista" by="{P.Lista}">
    <header height="6"><field x="0" y="0" width="60" height="5" expr="{P.Lista}"/></header>
    <footer height="5">
      <summary x="0" y="0" width="18" height="4" function="count" expr="{P.Codigo}" scope="Lista"/>
      <text x="20" y="0" width="40" height="4">artículos</text>
    </footer>
  </group>
  <detail height="5">
    <field name="Codigo" x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <field name="Precio" x="40" y="0" width="30" height="5" expr="{P.Precio}" format="#,##0.00" align="right"/>
    <field name="Alta" x="80" y="0" width="30" height="5" expr="{P.Alta}" format="dd/MM/yyyy"/>
    <field name="Stock" x="120" y="0" width="20" height="5" expr="{P.Stock}"/>
  </detail>
</report>)RPT";

// Each test gets its own temporary folder, a fresh data source and one ReportJob, which may run
// several times within the test.
class RecordFileSinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Every run reads "datos.rpt" through request(); tests that need another definition
        // overwrite this file before running.
        testsupport::writeFile(path(QStringLiteral("datos.rpt")), Definition);
        // The rows carry the cases the expectations single out: a code holding the CSV separator,
        // one holding quotes, one holding a line feed, a null stock that becomes an empty last CSV
        // field, and a date-time that becomes a fractional day in the spreadsheet.
        m_data.addTable(QStringLiteral("P"),
            { QStringLiteral("P.Lista"), QStringLiteral("P.Codigo"), QStringLiteral("P.Precio"),
                QStringLiteral("P.Alta"), QStringLiteral("P.Stock") },
            { { Value(u"L1"), Value(u"A;1"), Value(*Currency::fromString(u"1234.5")),
                  Value(QDate(2024, 5, 6)), Value(qint32(7)) },
                { Value(u"L1"), Value(u"Tornillo \"6\""), Value(*Currency::fromString(u"0.25")),
                    Value(QDate(2023, 12, 31)), Value::null() },
                // A line feed inside a field, a date with its time of day.
                { Value(u"L2"), Value(u"Clavo\nlargo"), Value(*Currency::fromString(u"10")),
                    Value(QDateTime(QDate(2024, 1, 2), QTime(18, 0))), Value(qint32(-3)) } });
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // pages and records are stored by address in the request, so both must outlive the job's run.
    ReportJobRequest request(PageSink& pages, RecordSink& records)
    {
        ReportJobRequest r;
        r.definitionFile = path(QStringLiteral("datos.rpt"));
        r.connection = &m_data;
        r.destination = ReportDestination::Sink;
        r.sink = &pages;
        r.records = &records;
        // The job runs with the same Spanish (Argentina) locale the CSV sinks are built with.
        r.locale = QLocale(QLocale::Spanish, QLocale::Argentina);
        return r;
    }

    bool run(RecordFileSink& records)
    {
        NullPageSink pages(&records);
        const bool ok = m_job.run(request(pages, records));
        EXPECT_TRUE(ok) << m_job.errorString().toStdString();
        // close() is evaluated first, so it runs even after a failed job; the result is true only
        // when the job and the close both succeeded.
        return records.close() && ok;
    }

    QTemporaryDir m_dir;
    MemoryDataSource m_data;
    ReportJob m_job;
};

using XlsxTools::readSheet;
using XlsxTools::SheetCells;

} // namespace

// The spreadsheet holds typed cells with their formats, a header and outlined groups; the CSV
// the records in order, quoted, with decimal commas.
TEST_F(RecordFileSinksTest, xlsx_and_csv_hold_the_records_typed_and_in_order)
{
    const QString file = path(QStringLiteral("datos.xlsx"));
    XlsxSink sink(file, QStringLiteral("RP_Datos"));
    ASSERT_TRUE(run(sink)) << sink.errorString().toStdString();
    // After close, no file with the .part suffix is left beside the workbook.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
    const QString csvFile = path(QStringLiteral("datos.csv"));
    CsvSink csv(csvFile, QLocale(QLocale::Spanish, QLocale::Argentina));
    ASSERT_TRUE(run(csv)) << csv.errorString().toStdString();

    // Cells read as "A1=value", with " [code]" added when the cell carries a number format. Dates
    // are spreadsheet day serials: 6 May 2024 is 45418, and the 18:00 time of the third row adds
    // 0.75 to 45293.
    const SheetCells sheet = readSheet(file);
    // Row 2 is the L1 heading, rows 3-4 its records and row 5 its footer, with the count 2 in A
    // and the text placed at x=20 in B. D4 is absent because that stock is null.
    const QStringList expected = { QStringLiteral("A1=Codigo"), QStringLiteral("B1=Precio"),
        QStringLiteral("C1=Alta"), QStringLiteral("D1=Stock"), QStringLiteral("A2=L1"),
        QStringLiteral("A3=A;1"), QStringLiteral("B3=1234.5 [#,##0.00]"),
        QStringLiteral("C3=45418 [dd/mm/yyyy]"), QStringLiteral("D3=7"),
        QStringLiteral("A4=Tornillo \"6\""), QStringLiteral("B4=0.25 [#,##0.00]"),
        QStringLiteral("C4=45291 [dd/mm/yyyy]"), QStringLiteral("A5=2"),
        QStringLiteral("B5=artículos"), QStringLiteral("A6=L2"), QStringLiteral("A7=Clavo\nlargo"),
        QStringLiteral("B7=10 [#,##0.00]"), QStringLiteral("C7=45293.75 [dd/mm/yyyy]"),
        QStringLiteral("D7=-3"), QStringLiteral("A8=1"), QStringLiteral("B8=artículos") };
    EXPECT_EQ(sheet.cells, expected);
    // A list's count folds away with its articles, under the list's own row.
    EXPECT_EQ(sheet.rows,
        (QStringList { QStringLiteral("1:0"), QStringLiteral("2:0"), QStringLiteral("3:1"),
            QStringLiteral("4:1"), QStringLiteral("5:1"), QStringLiteral("6:0"),
            QStringLiteral("7:1"), QStringLiteral("8:1") }));
    // The CSV has no group headings or footers, only the header and one line per record. Fields
    // holding the separator, quotes or a line feed are quoted, with inner quotes doubled. The null
    // stock is an empty last field, the date-time keeps its time although the pattern has none,
    // and lines end with CR LF.
    EXPECT_EQ(testsupport::readFile(csvFile),
        QByteArray("\xEF\xBB\xBF"
                   "Codigo;Precio;Alta;Stock\r\n"
                   "\"A;1\";1234,50;06/05/2024;7\r\n"
                   "\"Tornillo \"\"6\"\"\";0,25;31/12/2023;\r\n"
                   "\"Clavo\nlargo\";10,00;02/01/2024 18:00:00;-3\r\n"));
}

// Texts a spreadsheet would run as formulas (an offer's link, a sum, a sign or an "@" first)
// are written after an apostrophe, which makes them texts; amounts and quantities, negative ones
// too, are written as numbers.
TEST_F(RecordFileSinksTest, csv_texts_that_look_like_formulas_open_as_texts_in_a_spreadsheet)
{
    // Two of these put a tab or a carriage return before the '='; all seven must still get the
    // apostrophe.
    const QStringList descriptions = { QStringLiteral("=HYPERLINK(\"http://x\";\"Ver oferta\")"),
        QStringLiteral("=1+1"), QStringLiteral("+1+1"), QStringLiteral("-1+1"),
        QStringLiteral("@SUMA(1;2)"), QStringLiteral("\t=1+1"), QStringLiteral("\r=1+1") };
    const QString file = path(QStringLiteral("ofertas.csv"));
    CsvSink sink(file, QLocale(QLocale::Spanish, QLocale::Argentina));
    // The sink is fed directly, without a job: beginRecords names the columns and each record
    // gives one value per column.
    sink.beginRecords({ { QStringLiteral("Descripcion"), {}, HAlign::Left },
        { QStringLiteral("Precio"), QStringLiteral("#,##0.00"), HAlign::Right },
        { QStringLiteral("Stock"), {}, HAlign::Right } });
    for (const QString& d : descriptions)
        sink.record({ Value(d), Value(*Currency::fromString(u"-12.5")), Value(-2.5) });
    ASSERT_TRUE(sink.close()) << sink.errorString().toStdString();
    const QString written = QString::fromUtf8(testsupport::readFile(file));
    // The searched text doubles inner quotes the way CSV quoting does, so only the apostrophe and
    // the escaped content are checked, not the surrounding quotes.
    for (const QString& d : descriptions)
        EXPECT_TRUE(written.contains(u'\'' + QString(d).replace(u'"', QStringLiteral("\"\""))))
            << d.toStdString();
    // Negative amounts stay numbers: -12.5 under #,##0.00 is -12,50, and the unformatted double
    // -2.5 is -2,500000. Finding one such ending per description shows that no amount got an
    // apostrophe.
    EXPECT_EQ(written.count(QStringLiteral(";-12,50;-2,500000\r\n")), descriptions.size())
        << written.toStdString();
}

// Each kind of value as its text: accents and signs in UTF-8 (two, three and four bytes), amounts
// and quantities as the locale writes them, a separator inside a text quoted. Then, longer than
// the sink's buffer, every line once, in order, across the flushes.
TEST_F(RecordFileSinksTest, csv_writes_each_value_as_its_text_and_each_line_once)
{
    const QString file = path(QStringLiteral("largo.csv"));
    CsvSink sink(file, QLocale(QLocale::Spanish, QLocale::Argentina));
    sink.beginRecords({ { QStringLiteral("Código"), {}, HAlign::Left },
        { QStringLiteral("Descripción"), {}, HAlign::Left },
        { QStringLiteral("Precio"), QStringLiteral("#,##0.00"), HAlign::Right } });
    // Twelve values for three columns, each written as its own field. fromRaw counts
    // ten-thousandths, as the expected -0,0025 for -25 and 12 for 120000 show. A double with no
    // format gets six decimals, a null and an empty string both give an empty field, and true is
    // written True.
    sink.record({ Value(u"Ñandú €"), Value(QStringLiteral("Taza \U0001F600")),
        Value(u"Pala; ancha"), Value(Currency::fromRaw(-25)), Value(Currency::fromRaw(120000)),
        Value(87.0), Value(-2.5), Value(qint64(-9007)), Value(qint16(3)), Value::null(),
        Value(QString()), Value(true) });
    QByteArray expected = "\xEF\xBB\xBF"
                          "Código;Descripción;Precio\r\n"
                          "Ñandú €;Taza \xF0\x9F\x98\x80;\"Pala; ancha\";-0,0025;12;87,000000;"
                          "-2,500000;-9007;3;;;True\r\n";

    // The raw amount i*1000 is i/10 in units: for i = 1234 it is 123.4, expected as 123 and 40
    // joined by a comma. Codes are zero-padded to five digits, as in A01234.
    for (int i = 0; i < 5000; ++i) {
        const QString code = QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'));
        sink.record({ Value(code), Value(QStringLiteral("Artículo de ferretería número %1").arg(i)),
            Value(Currency::fromRaw(qint64(i) * 1000)) });
        expected += QStringLiteral("%1;Artículo de ferretería número %2;%3,%4\r\n")
                        .arg(code)
                        .arg(i)
                        .arg(i / 10)
                        .arg(i % 10 * 10, 2, 10, QLatin1Char('0'))
                        .toUtf8();
    }
    ASSERT_TRUE(sink.close()) << sink.errorString().toStdString();

    // Guards the test itself: the expected text must pass 196608 bytes, so the file is written
    // across several flushes.
    ASSERT_GT(expected.size(), 3 * (1 << 16));
    EXPECT_EQ(testsupport::readFile(file), expected);
}

// A list longer than a sheet goes on in the next sheets, each with the header row and the
// heading of the group still open, its key written without the padding it is stored with (a label
// sheet's list, whose header prints none); a footer known only as its text (a saved report's) is
// written as it is.
TEST_F(RecordFileSinksTest, xlsx_goes_on_in_new_sheets_headed_again_with_the_open_group)
{
    const QString file = path(QStringLiteral("hojas.xlsx"));
    // With 4 as the third argument, each sheet below holds four rows: the header, the group
    // heading and two records.
    XlsxSink sink(file, QStringLiteral("Lista"), 4);
    sink.beginRecords({ { QStringLiteral("Código"), {}, HAlign::Left },
        { QStringLiteral("Precio"), QStringLiteral("#,##0.00"), HAlign::Right } });
    // The key is passed padded with three spaces; the heading cells expect just 1.
    sink.groupStart(0, Value(QStringLiteral("   1")), QString());
    for (int i = 1; i <= 5; ++i)
        sink.record({ Value(QStringLiteral("A%1").arg(i)), Value(Currency::fromInteger(i)) });
    sink.groupEnd(0, QStringLiteral("5 artículos"));
    ASSERT_TRUE(sink.close()) << sink.errorString().toStdString();

    // Splitting workbook.xml at each '<' gives one element per entry; keeping the sheet entries
    // and joining them back compares their names and ids in order.
    const QStringList workbook
        = QString::fromUtf8(ZipTools::member(file, QStringLiteral("xl/workbook.xml"))).split(u'<');
    EXPECT_EQ(workbook.filter(QStringLiteral("sheet name=")).join(u'<'),
        QStringLiteral("sheet name=\"Lista\" sheetId=\"1\" r:id=\"rId1\"/>"
                       "<sheet name=\"Lista (2)\" sheetId=\"2\" r:id=\"rId2\"/>"
                       "<sheet name=\"Lista (3)\" sheetId=\"3\" r:id=\"rId3\"/>"));
    // Cells for records first..last on one sheet: rows 1 and 2 repeat the header and the group
    // heading, and records start at row 3. For first = 3, A3 holds A3 and A4 holds A4.
    const auto rows = [](int first, int last) {
        QStringList cells
            = { QStringLiteral("A1=Código"), QStringLiteral("B1=Precio"), QStringLiteral("A2=1") };
        for (int i = first; i <= last; ++i)
            cells << QStringLiteral("A%1=A%2").arg(i - first + 3).arg(i)
                  << QStringLiteral("B%1=%2 [#,##0.00]").arg(i - first + 3).arg(i);
        return cells;
    };
    EXPECT_EQ(readSheet(file, 1).cells, rows(1, 2));
    const SheetCells second = readSheet(file, 2);
    EXPECT_EQ(second.cells, rows(3, 4));
    EXPECT_EQ(second.rows,
        (QStringList { QStringLiteral("1:0"), QStringLiteral("2:0"), QStringLiteral("3:1"),
            QStringLiteral("4:1") }));
    // Five records at two per sheet leave one for the third sheet, followed by the footer text on
    // row 4.
    EXPECT_EQ(readSheet(file, 3).cells, rows(5, 5) << QStringLiteral("A4=5 artículos"));
}

// A report whose heading and foot print fields is a document (a voucher): its spreadsheet has
// the lines they print above and below its records, figures as numbers rounded as printed, and
// its right-aligned texts that read as numbers are numbers while a code stays a text. A list,
// whose foot only numbers the pages, keeps its records alone.
TEST_F(RecordFileSinksTest, xlsx_of_a_document_has_its_heading_and_foot_and_a_list_none)
{
    // ToText turns Precio into a text, so only a document run must give it back as a number; Lote
    // is the constant '007', which must stay a text.
    const char* const detail = R"RPT(<detail height="5">
    <field name="Codigo" x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <field name="Precio" x="40" y="0" width="30" height="5" expr="ToText({P.Precio}, 2)" align="right"/>
    <field name="Lote" x="80" y="0" width="20" height="5" expr="'007'"/>
  </detail>)RPT";
    // The records with their prices as the cells hold them.
    const auto records = [](const QStringList& prices) {
        QStringList cells
            = { QStringLiteral("Codigo"), QStringLiteral("Precio"), QStringLiteral("Lote") };
        const QStringList codes = { QStringLiteral("A;1"), QStringLiteral("Tornillo \"6\""),
            QStringLiteral("Clavo\nlargo") };
        for (qsizetype i = 0; i < codes.size(); ++i)
            cells << codes[i] << prices[i] << QStringLiteral("007");
        return cells;
    };
    const struct
    {
        const char* name;
        const char* heading;
        const char* foot;
        QStringList above; // cells above the records' header row
        QStringList below;
    } cases[] = {
        { "a voucher's page heading and totals",
            R"RPT(<pageHeader height="6"><text x="120" y="0" width="20" height="5">Cliente:</text>
                 <field x="140" y="0" width="60" height="5" expr="'Constructora'"/></pageHeader>)RPT",
            R"RPT(<reportFooter height="5"><text x="0" y="0" width="20" height="5">Total</text>
                 <summary x="40" y="0" width="30" height="5" function="sum" expr="{P.Precio}" format="#,##0.0"/></reportFooter>)RPT",
            { QStringLiteral("Cliente:"), QStringLiteral("Constructora") },
            { QStringLiteral("Total"), QStringLiteral("1244.8 [#,##0.0]") } },
        { "a report heading and a page foot",
            R"RPT(<reportHeader height="6"><field x="0" y="0" width="60" height="5" expr="'FACTURA'"/></reportHeader>)RPT",
            R"RPT(<pageFooter height="5"><field x="0" y="0" width="60" height="5" expr="'ORIGINAL'"/>
                 <special x="100" y="0" width="60" height="5" kind="pageNofM"/></pageFooter>)RPT",
            { QStringLiteral("FACTURA") }, { QStringLiteral("ORIGINAL") } },
        { "a list: its foot numbers the pages",
            R"RPT(<pageHeader height="6"><field x="0" y="0" width="60" height="5" expr="'Lista de precios'"/></pageHeader>)RPT",
            R"RPT(<pageFooter height="5"><text x="0" y="0" width="20" height="5">Hoja</text>
                 <special x="100" y="0" width="60" height="5" kind="pageNofM"/></pageFooter>)RPT",
            {}, {} },
    };
    // The voucher's sum 1234.5 + 0.25 + 10 = 1244.75 is expected as 1244.8, rounded as #,##0.0
    // prints it. The list case expects nothing above or below, although its page header prints a
    // field.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rewrites datos.rpt without page or style settings, with its heading, the
        // shared detail and its foot, then reruns the fixture's job.
        testsupport::writeFile(path(QStringLiteral("datos.rpt")),
            QByteArray(R"RPT(<report version="1" name="RP_Cpte" title="Cpte">
  <data><table name="P"/></data>)RPT")
                + c.heading + detail + c.foot + "</report>");
        const QString file = path(QStringLiteral("cpte.xlsx"));
        XlsxSink sink(file, QStringLiteral("Cpte"));
        ASSERT_TRUE(run(sink)) << sink.errorString().toStdString();

        QStringList values;
        // Strips the cell reference so only values are compared, in sheet order; inside this loop,
        // c is the cell and not the case.
        const QRegularExpression cell(QStringLiteral("^[A-Z]+\\d+="));
        for (const QString& c : readSheet(file).cells)
            values << QString(c).remove(cell);
        QStringList expected = c.above;
        // Documents expect the prices as numbers; the list keeps them as the texts ToText printed
        // in the es-AR locale, such as 1.234,50.
        expected += records(c.above.isEmpty() ? QStringList { QStringLiteral("1.234,50"),
                                QStringLiteral("0,25"), QStringLiteral("10,00") }
                                              : QStringList { QStringLiteral("1234.5"),
                                                  QStringLiteral("0.25"), QStringLiteral("10") });
        expected += c.below;
        EXPECT_EQ(values, expected);
        // A blank row between the heading, the records and the foot.
        const QString first = readSheet(file).cells.value(c.above.size());
        EXPECT_EQ(first, QStringLiteral("A%1=Codigo").arg(c.above.isEmpty() ? 1 : 3));
    }
}

// The margin printed under each price is headed as a margin of that price, not as the price
// again.
TEST_F(RecordFileSinksTest, xlsx_heads_each_margin_by_its_price)
{
    // The second detail section prints fields named Margen at the same x as the first section's
    // prices; the header row must name them after the page-header texts above those prices.
    testsupport::writeFile(path(QStringLiteral("datos.rpt")),
        R"RPT(<report version="1" name="RP_Margenes" title="Margenes">
  <data><table name="P"/></data>
  <pageHeader height="6">
    <text x="40" y="0" width="30" height="5">Contado</text>
    <text x="80" y="0" width="30" height="5">Lista 4</text>
  </pageHeader>
  <detail height="5">
    <field x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <field x="40" y="0" width="30" height="5" expr="{P.Precio}"/>
    <field x="80" y="0" width="30" height="5" expr="{P.Precio} * 2"/>
  </detail>
  <detail height="4">
    <field name="Margen" x="40" y="0" width="30" height="4" expr="{P.Stock}"/>
    <field name="Margen" x="80" y="0" width="30" height="4" expr="{P.Stock}"/>
  </detail>
</report>)RPT");
    const QString file = path(QStringLiteral("margenes.xlsx"));
    XlsxSink sink(file, QStringLiteral("Margenes"));
    ASSERT_TRUE(run(sink)) << sink.errorString().toStdString();

    // The unnamed code field has no page-header text above it and is headed by its expression; C
    // and E are the margins, each placed after its price.
    EXPECT_EQ(readSheet(file).cells.mid(0, 5),
        (QStringList { QStringLiteral("A1={P.Codigo}"), QStringLiteral("B1=Contado"),
            QStringLiteral("C1=Margen Contado"), QStringLiteral("D1=Lista 4"),
            QStringLiteral("E1=Margen Lista 4") }));
}

TEST_F(RecordFileSinksTest, an_unwritable_file_fails_the_job_and_leaves_nothing)
{
    // This folder does not exist, so neither sink can create its file.
    const QString missingFolder = path(QStringLiteral("no/existe/datos"));
    XlsxSink xlsx(missingFolder + QStringLiteral(".xlsx"), QString());
    // Closing an XlsxSink that was never fed still fails here and leaves an error text.
    EXPECT_FALSE(xlsx.close());
    EXPECT_FALSE(xlsx.errorString().isEmpty());

    CsvSink csv(missingFolder + QStringLiteral(".csv"));
    NullPageSink pages(&csv);
    // The CSV failure comes back through the job: run returns false with a message about the file
    // that could not be created.
    EXPECT_FALSE(m_job.run(request(pages, csv)));
    EXPECT_TRUE(m_job.errorString().contains(QStringLiteral("No se pudo crear el archivo")))
        << m_job.errorString().toStdString();
    EXPECT_FALSE(csv.close());
    // close also fails afterwards, and no file is left at the path.
    EXPECT_FALSE(QFile::exists(missingFolder + QStringLiteral(".csv")));
}

// Date parts change case (MM to mm, HH to hh), AP becomes AM/PM, a percent sign is escaped with a
// backslash, and an empty pattern stays empty.
TEST(XlsxNumberFormat, patterns_become_spreadsheet_codes)
{
    const struct
    {
        const char* pattern;
        const char* code;
    } cases[] = {
        { "", "" },
        { "#,##0.00", "#,##0.00" },
        { "$ #,##0.00", "$ #,##0.00" },
        { "0 %", "0 \\%" },
        { "dd/MM/yyyy", "dd/mm/yyyy" },
        { "dd/MM/yyyy HH:mm", "dd/mm/yyyy hh:mm" },
        { "hh:mm AP", "hh:mm AM/PM" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(XlsxSink::numberFormat(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.code))
            << c.pattern;
}

namespace {

// Pages counted and dropped: the engine lays the report out as for a printed output.
class CountedPages final : public PageSink
{
public:
    // Accepts every call, so the job lays out the whole report; pages counts the page calls.
    bool begin(const DocumentInfo&) override { return true; }
    bool page(const PageDisplayList&, const DocumentResources&, const DeferredValues*) override
    {
        ++pages;
        return true;
    }
    bool finish(const DeferredValues&) override { return true; }
    bool wantsResolvedPages() const override { return false; }
    int pages = 0;
};

// The table "Q" the grouped definitions read: two lists of three sections each, every fourth
// article hidden; enough rows for many pages.
void addGroupedArticles(MemoryDataSource& data)
{
    // Ninety rows: 1-45 are in list L1 and 46-90 in l2, which the ListaMayus formula turns into
    // L2. Sections change every 15 rows, R1 to R3 within each list; for n = 46, (45 / 15) % 3 + 1
    // gives R1 again. Prices are n.25, and each n divisible by 4 is hidden, 22 of the 90.
    QList<QList<Value>> rows;
    for (int n = 1; n <= 90; ++n) {
        rows << QList<Value> { Value(n <= 45 ? QStringLiteral("L1") : QStringLiteral("l2")),
            Value(QStringLiteral("R%1").arg((n - 1) / 15 % 3 + 1)),
            Value(QStringLiteral("A%1").arg(n, 3, 10, QLatin1Char('0'))),
            Value(*Currency::fromString(QStringLiteral("%1.25").arg(n))),
            Value(QDate(2024, 1, 1).addDays(n)), Value(n % 4 == 0) };
    }
    data.addTable(QStringLiteral("Q"),
        { QStringLiteral("Q.Lista"), QStringLiteral("Q.Rubro"), QStringLiteral("Q.Codigo"),
            QStringLiteral("Q.Precio"), QStringLiteral("Q.Alta"), QStringLiteral("Q.Oculto") },
        rows);
}

// The shared start of the grouped definitions; each case appends a body that closes the report,
// and ListaMayus and Doble are the formulas those bodies use.
const char* const GroupedHead = R"RPT(<report version="1" name="RP_Grupos">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <styles><style name="default" font="Arial" size="9"/></styles>
  <data><table name="Q"/></data>
  <formulas>
    <formula name="ListaMayus">UpperCase({Q.Lista})</formula>
    <formula name="Doble">{Q.Precio} * 2</formula>
  </formulas>
)RPT";

} // namespace

// The data-only outputs skip the layout; what they write must not change for it, whatever the
// definition does with groups, hidden sections, totals and numbering. A report whose record
// values read the page is still laid out.
TEST_F(RecordFileSinksTest, records_only_write_the_same_cells_as_the_laid_out_report)
{
    const struct
    {
        const char* name;
        const char* body;
        bool laidOut; // the records-only run still lays out pages
        int lines = 0; // of the CSV, header included; 0: not checked
        const char* fifth = nullptr; // the CSV's line of article A004, hidden in the first section
    } cases[] = {
        { "two group levels, hidden details, totals and numbering", R"RPT(
  <group name="Lista" by="{Q.Lista}" newPageAfter="True" repeatHeader="true">
    <header height="8"><field x="0" y="0" width="60" height="5" expr="{Q.Lista}"/>
      <summary x="100" y="0" width="40" height="5" function="count" expr="{Q.Codigo}" scope="Lista"/></header>
    <footer height="6"><summary x="100" y="0" width="40" height="5" function="sum" expr="{Q.Precio}" scope="Lista"/></footer>
  </group>
  <group name="Rubro" by="{Q.Rubro}" keepTogether="true">
    <header height="6"><field x="0" y="0" width="60" height="5" expr="{Q.Rubro}"/></header>
  </group>
  <pageHeader height="10"><special x="0" y="0" width="60" height="5" kind="pageNofM"/></pageHeader>
  <detail height="12" suppress="{Q.Oculto}">
    <field name="Codigo" x="0" y="0" width="30" height="5" expr="{Q.Codigo}"/>
    <field name="Precio" x="40" y="0" width="30" height="5" expr="{Q.Precio}" format="#,##0.00"/>
    <field name="Alta" x="80" y="0" width="30" height="5" expr="{Q.Alta}" format="dd/MM/yyyy"/>
    <field name="Acumulado" x="120" y="0" width="30" height="5" expr="Sum({Q.Precio}, {Q.Lista})" format="#,##0.00"/>
    <field name="Registro" x="0" y="6" width="20" height="5" expr="RecordNumber"/>
    <field name="Grupo" x="30" y="6" width="20" height="5" expr="GroupNumber" suppress="True"/>
  </detail>
  <detail height="5"><field name="Doble" x="0" y="0" width="30" height="5" expr="{@Doble}"/></detail>
  <pageFooter height="8"><field x="0" y="0" width="60" height="5" expr="'Hoja ' + ToText(PageNumber, 0)"/></pageFooter>
</report>)RPT",
            false },
        { "grouped by a formula, ordered and selected by the engine", R"RPT(
  <selection>{Q.Precio} &gt; 20 And Not {Q.Oculto}</selection>
  <sort><by field="{Q.Codigo}" order="desc"/></sort>
  <group name="G" by="{@ListaMayus}">
    <header height="6"><field x="0" y="0" width="40" height="5" expr="{@ListaMayus}"/></header>
  </group>
  <detail height="30"><field name="Codigo" x="0" y="0" width="30" height="5" expr="{Q.Codigo}"/>
    <field name="Total" x="40" y="0" width="30" height="5" expr="Count({Q.Codigo}, {@ListaMayus})"/></detail>
</report>)RPT",
            false },
        { "a label sheet", R"RPT(
  <labels columns="3" rows="4" width="66" height="40" direction="across"/>
  <detail height="40"><field name="Codigo" x="2" y="2" width="60" height="5" expr="{Q.Codigo}"/>
    <field name="Precio" x="2" y="10" width="60" height="5" expr="{@Doble}" format="$ #,##0.00"/></detail>
</report>)RPT",
            false },
        { "a page number among the record values", R"RPT(
  <group name="Lista" by="{Q.Lista}"><header height="6"><field x="0" y="0" width="40" height="5" expr="{Q.Lista}"/></header></group>
  <detail height="20" suppress="{Q.Oculto}"><field name="Codigo" x="0" y="0" width="30" height="5" expr="{Q.Codigo}"/>
    <field name="Hoja" x="40" y="0" width="30" height="5" expr="If PageNumber &gt; 1 Then 'siguientes' Else 'primera'"/></detail>
</report>)RPT",
            true },
        // A record whose detail sections are all hidden is not printed, so the data files leave
        // it out instead of writing an empty row; one still partly printed keeps the values of
        // what shows.
        { "every section hidden",
            R"(<detail height="5" suppress="{Q.Oculto}"><field name="Codigo" x="0" y="0" width="30" height="5" expr="{Q.Codigo}"/>
               <field name="Doble" x="40" y="0" width="30" height="5" expr="{@Doble}"/></detail></report>)",
            false, 1 + 90 - 22, "A005;10,5" },
        { "the second section still shown",
            R"(<detail height="5" suppress="{Q.Oculto}"><field name="Codigo" x="0" y="0" width="30" height="5" expr="{Q.Codigo}"/></detail>
               <detail height="5"><field name="Doble" x="40" y="0" width="30" height="5" expr="{@Doble}"/></detail></report>)",
            false, 1 + 90, ";8,5" },
    };

    addGroupedArticles(m_data);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(path(QStringLiteral("datos.rpt")), QByteArray(GroupedHead) + c.body);
        // Runs the definition into both record files; `pages` null for the data-only run.
        const auto run = [&](const QString& stem, CountedPages* pages, int* pageCount) {
            // Writes stem.xlsx and then stem.csv, each in its own job run; pageCount is
            // overwritten after each run, so it ends holding the CSV run's count.
            for (const bool xlsx : { true, false }) {
                const QString file
                    = path(stem + (xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv")));
                std::unique_ptr<RecordFileSink> records;
                if (xlsx)
                    records = std::make_unique<XlsxSink>(file, QStringLiteral("Grupos"));
                else
                    records = std::make_unique<CsvSink>(
                        file, QLocale(QLocale::Spanish, QLocale::Argentina));
                NullPageSink discard(records.get());
                ReportJobRequest r
                    = request(pages ? static_cast<PageSink&>(*pages) : discard, *records);
                // A fixed print time keeps any date or time the definition prints the same in both
                // runs.
                r.printTime = QDateTime(QDate(2024, 3, 15), QTime(10, 30));
                EXPECT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();
                EXPECT_TRUE(records->close()) << records->errorString().toStdString();
                *pageCount = m_job.pageCount();
            }
        };
        CountedPages printed;
        int laidOutPages = 0;
        int dataOnlyPages = 0;
        run(QStringLiteral("impreso"), &printed, &laidOutPages);
        run(QStringLiteral("datos"), nullptr, &dataOnlyPages);

        // Cases with a line count are small and need only one page; the others must span more than
        // two pages so that grouping runs across pages.
        EXPECT_GT(laidOutPages, c.lines > 0 ? 0 : 2);
        // A data-only run reports zero pages unless its record values read the page number, which
        // still forces a layout.
        EXPECT_EQ(dataOnlyPages, c.laidOut ? laidOutPages : 0);
        const SheetCells before = readSheet(path(QStringLiteral("impreso.xlsx")));
        const SheetCells after = readSheet(path(QStringLiteral("datos.xlsx")));
        EXPECT_GT(before.cells.size(), c.lines > 0 ? 0 : 60);
        // Cells and their outline levels must match exactly between the two runs.
        EXPECT_EQ(after.cells, before.cells);
        EXPECT_EQ(after.rows, before.rows);
        const QByteArray csv = testsupport::readFile(path(QStringLiteral("datos.csv")));
        EXPECT_EQ(csv, testsupport::readFile(path(QStringLiteral("impreso.csv"))));
        const QStringList lines
            = QString::fromUtf8(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // No line may be a lone separator, which is what a two-column record with both values
        // hidden would write.
        EXPECT_FALSE(lines.contains(QStringLiteral(";")));
        if (c.lines > 0) {
            EXPECT_EQ(lines.size(), c.lines);
            // lines.value(4) is the fourth record kept. With every section hidden, A004 and the
            // other 21 hidden rows are left out, so that line is A005 with Doble 5.25 × 2 = 10,5.
            // With the second section still shown, A004 stays, with an empty code and Doble 4.25 ×
            // 2 = 8,5.
            EXPECT_EQ(lines.value(4), QString::fromUtf8(c.fifth));
        }
    }
}

namespace {

// Type number, a colon, then the value; dates are written as ISO with milliseconds so their time
// of day survives the comparison.
QString described(const Value& v)
{
    return QString::number(int(v.type())) + u':'
        + (v.type() == ValueType::Date ? v.toDateTime().toString(Qt::ISODateWithMs) : v.toString());
}

// Each piece is written as value~format, and the pieces are joined by '|'.
QString described(const std::vector<PrintedPiece>& pieces)
{
    QStringList texts;
    for (const PrintedPiece& p : pieces)
        texts << described(p.value) + u'~' + p.format;
    return texts.join(u'|');
}

// Every call of a record stream as a line, each value with its type.
class CallLog final : public RecordSink
{
public:
    // One letter opens each line: C for a column, G for a group start, R for a record, F for a
    // group footer, g for a group end, L for a document line with its heading flag, and E for the
    // end.
    void beginRecords(const std::vector<RecordColumn>& columns) override
    {
        for (const RecordColumn& c : columns)
            lines << QStringLiteral("C %1|%2|%3").arg(c.name, c.format).arg(int(c.align));
    }
    void groupStart(int level, const Value& key, const QString& caption) override
    {
        lines << QStringLiteral("G %1 %2 %3").arg(level).arg(described(key), caption);
    }
    void record(const std::vector<Value>& values) override
    {
        QStringList texts;
        for (const Value& v : values)
            texts << described(v);
        lines << QStringLiteral("R ") + texts.join(u'|');
    }
    void groupEnd(int level, const QString& caption) override
    {
        lines << QStringLiteral("g %1 %2").arg(level).arg(caption);
    }
    void endRecords() override { lines << QStringLiteral("E"); }
    void groupFooter(int level, const std::vector<PrintedPiece>& pieces) override
    {
        lines << QStringLiteral("F %1 %2").arg(level).arg(described(pieces));
    }
    void documentLine(const std::vector<PrintedPiece>& pieces, bool heading) override
    {
        lines << QStringLiteral("L %1 %2").arg(int(heading)).arg(described(pieces));
    }

    QStringList lines;
};

} // namespace

// The preview's records wait in a scratch file and come back call by call, each value of its
// own type, across the file's blocks.
TEST(RecordSpool, gives_back_every_call_of_the_stream_as_it_came)
{
    // Thirteen values, one of each kind the spool must keep, among them empty and null, three
    // integer widths, a float, a date-time with milliseconds, an empty string and bytes that hold
    // a zero.
    const std::vector<Value> kinds = { Value(), Value::null(), Value(true), Value(qint16(-7)),
        Value(qint32(70000)), Value(qint64(1) << 40), Value(Currency::fromRaw(-12345)), Value(1.25),
        Value(0.5f), Value(QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 7))), Value(QString()),
        Value(u"ñandú \"x\""), Value(QByteArray("\0\1", 2)) };
    RecordSpool spool;
    CallLog direct;
    // Sends each call to the spool and to the direct log alike; the log is the reference that
    // every replay must equal.
    const auto both = [&](const std::function<void(RecordSink&)>& call) {
        call(spool);
        call(direct);
    };
    both([](RecordSink& s) {
        s.beginRecords({ { QStringLiteral("Código"), QStringLiteral("#,##0.00"), HAlign::Right },
            { QStringLiteral("Alta"), QStringLiteral("dd/MM/yyyy"), HAlign::Left } });
        s.groupStart(0, Value(u"L1"), QStringLiteral("Lista 1"));
    });
    std::vector<Value> values = kinds;
    for (int i = 0; i < 20000; ++i) {
        // Rotating by one for each record moves every kind through every column; after 13 records,
        // each kind has stood in each position.
        std::rotate(values.begin(), values.begin() + 1, values.end());
        both([&](RecordSink& s) { s.record(values); });
    }
    // While the print runs, what came so far.
    CallLog sofar;
    // A replay in the middle of the stream, with no progress callback and no error text, must give
    // exactly the calls made so far, and the spool keeps accepting calls afterwards.
    ASSERT_TRUE(spool.replay(sofar, {}, nullptr));
    EXPECT_EQ(sofar.lines, direct.lines);
    both([](RecordSink& s) {
        s.groupFooter(0,
            { { Value(qint64(20000)), QStringLiteral("#") }, { Value(u"artículos"), QString() } });
        s.groupEnd(0, QStringLiteral("20000 artículos"));
        s.documentLine({ { Value(1.5), QStringLiteral("0.00") } }, true);
        // An empty document line is recorded too and must come back.
        s.documentLine({}, false);
        s.endRecords();
    });
    CallLog back;
    int progress = 0;
    QString why;

    ASSERT_TRUE(spool.replay(
        back, [&] { ++progress; }, &why))
        << why.toStdString();

    EXPECT_EQ(back.lines, direct.lines);
    // The test expects 20000 / 4096 = 4 progress calls in integer division, so the records after
    // the fourth full block of 4096 add none.
    EXPECT_EQ(progress, 20000 / 4096);
    EXPECT_TRUE(spool.errorString().isEmpty());
}
