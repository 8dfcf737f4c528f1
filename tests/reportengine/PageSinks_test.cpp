/*
 * Checks how a report reaches its page sinks: an HTML file, a PDF file printer, an RTF file, and
 * the page painter. The fixture writes a two-list report definition and an in-memory table into a
 * temporary directory, then runs a ReportJob that hands the laid-out pages to whichever sink a
 * test passes. Other tests call sinks or helpers directly: RtfSink with a hand-built display list
 * in the order begin, page, finish; the static PrinterSink::localQueue and RtfSink::escaped; and
 * PagePainter on an image. SetUp must run before run(), since run() reads the definition file and
 * table that SetUp creates.
 */
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MemoryDataSource.h"
#include "PdfTools.h"
#include "reportengine/HtmlSink.h"
#include "reportengine/PagePainter.h"
#include "reportengine/PrinterSink.h"
#include "reportengine/ReportJob.h"
#include "reportengine/RtfSink.h"
#include "support/TestFiles.h"

namespace {

// Two lists on their own pages with "page N of M" (a deferred text), a line and a box.
const char* const Definition
    = R"RPT(<report version="1" name="RP_Hojas" title="Lista &amp; precios">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <styles><style name="default" font="Arial" size="9"/></styles>
  <data><table name="P"/></data>
  <group name="Lista" by="{P.Lista}" newPageAfter="true">
    <header height="8"><field x="0" y="1" width="60" height="5" expr="'Lista: ' + {P.Lista}" bold="true"/></header>
  </group>
  <pageHeader height="10"><text x="0" y="0" width="190" height="6" align="center">LISTA DE PRECIOS</text></pageHeader>
  <detail height="5">
    <field name="Codigo" x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <field name="Precio" x="150" y="0" width="40" height="5" expr="{P.Precio}" format="#,##0.00" align="right"/>
  </detail>
  <pageFooter height="8"><special x="130" y="2" width="60" height="5" kind="pageNofM" align="right"/></pageFooter>
</report>)RPT";

// Each test gets its own temporary directory, data source and job, so files and tables never leak
// between tests.
class PageSinksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a usable directory, every path() below would point nowhere.
        ASSERT_TRUE(m_dir.isValid());
        testsupport::writeFile(path(QStringLiteral("hojas.rpt")), Definition);
        // The two rows belong to lists L1 and L2, and the group breaks the page after each list,
        // so the report has two pages. "A<1>" tests markup escaping, and 1234.5 tests the
        // "#,##0.00" price format.
        m_data.addTable(QStringLiteral("P"),
            { QStringLiteral("P.Lista"), QStringLiteral("P.Codigo"), QStringLiteral("P.Precio") },
            { { Value(u"L1"), Value(u"A<1>"), Value(*Currency::fromString(u"1234.5")) },
                { Value(u"L2"), Value(u"B2"), Value(*Currency::fromString(u"3")) } });
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Fills in a request that sends pages to the given sink rather than to a file or printer. A
    // failure is reported with the job's error text and also returned, so callers can stop with
    // ASSERT_TRUE.
    bool run(PageSink& sink)
    {
        ReportJobRequest r;
        r.definitionFile = path(QStringLiteral("hojas.rpt"));
        r.connection = &m_data;
        r.destination = ReportDestination::Sink;
        r.sink = &sink;
        // With this locale the price format gives "1.234,50": dot for thousands, comma for
        // decimals, as the expectations below assume.
        r.locale = QLocale(QLocale::Spanish, QLocale::Argentina);
        const bool ok = m_job.run(r);
        EXPECT_TRUE(ok) << m_job.errorString().toStdString();
        return ok;
    }

    QTemporaryDir m_dir;
    MemoryDataSource m_data;
    ReportJob m_job;
};

} // namespace

TEST_F(PageSinksTest, html_has_one_box_per_page_with_the_texts_escaped_and_resolved)
{
    const QString file = path(QStringLiteral("hojas.html"));
    HtmlSink sink(file);
    ASSERT_TRUE(run(sink));

    const QString html = QString::fromUtf8(testsupport::readFile(file));
    // There is one page box per list, because each group starts a new page.
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"pg\"")), 2);
    // outOfOrder must return an empty string, meaning each piece was found in this sequence. The
    // title shows that the parser undid the definition's "&amp;" and the sink escaped it again.
    // "size:210mm 297mm" is A4. "Página 1 de 2" shows that the deferred page total was filled in
    // after both pages were known. The later left:160mm check is the price's x of 150 plus the 10
    // mm left margin.
    EXPECT_EQ(PdfTools::outOfOrder(html,
                  { QStringLiteral("<title>Lista &amp; precios</title>"),
                      QStringLiteral("size:210mm 297mm"), QStringLiteral("id=\"p1\""),
                      QStringLiteral(">LISTA DE PRECIOS</div>"), QStringLiteral(">Lista: L1</div>"),
                      QStringLiteral(">A&lt;1&gt;</div>"), QStringLiteral(">1.234,50</div>"),
                      QStringLiteral(">Página 1 de 2</div>"), QStringLiteral("id=\"p2\""),
                      QStringLiteral(">B2</div>"), QStringLiteral(">Página 2 de 2</div>"),
                      QStringLiteral("</html>") }),
        QString());
    // The price is right-aligned at its place on paper.
    EXPECT_TRUE(html.contains(QStringLiteral("class=\"t f1 r\" style=\"left:160mm;")))
        << html.toStdString();
}

// Every page on the report's paper; then the print dialog's "pages 2 to 3" and two collated
// copies, on a file printer that makes no copies of its own.
TEST_F(PageSinksTest, printer_prints_every_page_or_the_chosen_ones_and_the_copies_of_a_file)
{
    // Each call builds a printer that writes a PDF into the temporary directory. The unique_ptr
    // keeps the printer alive for as long as the sink that holds a reference to it.
    const auto printer = [&](const QString& file) {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(path(file));
        return p;
    };
    const auto whole = printer(QStringLiteral("impreso.pdf"));
    PrinterSink sink(*whole);
    ASSERT_TRUE(run(sink));
    EXPECT_EQ(PdfTools::outOfOrder(PdfTools::text(path(QStringLiteral("impreso.pdf"))),
                  { QStringLiteral("LISTA DE PRECIOS"), QStringLiteral("A<1>"),
                      QStringLiteral("1.234,50"), QStringLiteral("Página 1 de 2"),
                      QStringLiteral("B2"), QStringLiteral("Página 2 de 2") }),
        QString());
    // A4 in points is 210 mm / 25.4 × 72 ≈ 595 by 297 mm ≈ 842, so the sink put the report's paper
    // on the printer.
    EXPECT_EQ(whole->pageLayout().fullRectPoints().size(), QSize(595, 842));

    // Four rows in four lists give four pages. The later "de 4" shows that the job sees only these
    // rows under P.
    QList<QList<Value>> rows;
    for (int i = 1; i <= 4; ++i) {
        const QString lista = QStringLiteral("L%1").arg(i);
        rows.append({ Value(lista), Value(lista + QStringLiteral("-art")),
            Value(Currency::fromInteger(i)) });
    }
    m_data.addTable(QStringLiteral("P"),
        { QStringLiteral("P.Lista"), QStringLiteral("P.Codigo"), QStringLiteral("P.Precio") },
        rows);
    const auto range = printer(QStringLiteral("rango.pdf"));
    range->setPrintRange(QPrinter::PageRange);
    range->setFromTo(2, 3);
    // The file printer makes no copies of its own, so the sink has to repeat pages 2 and 3 itself.
    // With collation the order is 2, 3, 2, 3.
    range->setCopyCount(2);
    range->setCollateCopies(true);
    PrinterSink chosen(*range);

    ASSERT_TRUE(run(chosen));

    const QString file = path(QStringLiteral("rango.pdf"));
    // Two chosen pages times two copies gives four.
    EXPECT_EQ(PdfTools::pageCount(file), 4);
    const QString text = PdfTools::text(file);
    EXPECT_FALSE(text.contains(QStringLiteral("L1-art")));
    EXPECT_FALSE(text.contains(QStringLiteral("L4-art")));
    // The page total still counts all four report pages, not just the two printed.
    EXPECT_EQ(PdfTools::outOfOrder(text,
                  { QStringLiteral("L2-art"), QStringLiteral("Página 2 de 4"),
                      QStringLiteral("L3-art"), QStringLiteral("Página 3 de 4"),
                      QStringLiteral("L2-art"), QStringLiteral("L3-art") }),
        QString());
}

TEST_F(PageSinksTest, an_unknown_printer_fails_with_its_name_before_anything_prints)
{
    // The name matches no printer, so the job must fail before it lays out or prints anything.
    PrinterSink sink(QStringLiteral("NoExiste-99"), 2);
    ReportJobRequest r;
    r.definitionFile = path(QStringLiteral("hojas.rpt"));
    r.connection = &m_data;
    r.destination = ReportDestination::Sink;
    r.sink = &sink;
    EXPECT_FALSE(m_job.run(r));
    // The request sets no locale, yet the message is expected in Spanish with the name as given.
    EXPECT_EQ(m_job.errorString(), QStringLiteral("No se encuentra la impresora NoExiste-99"));
}

// A setting names a local queue, a share's queue by its last part, never another queue.
TEST(PrinterQueue, a_setting_finds_its_local_queue_or_none)
{
    // Two queues differ only in case, which checks that an exact match beats a case-insensitive
    // one.
    const QStringList colas { QStringLiteral("PDF"), QStringLiteral("pdf"),
        QStringLiteral("Laser_Deposito") };
    const struct
    {
        const char* nombre;
        const char* cola;
    } filas[] = {
        { " pdf ", "pdf" },
        { "PDF", "PDF" },
        { "\\\\servidor\\LASER_DEPOSITO", "Laser_Deposito" },
        { "//servidor/laser_deposito", "Laser_Deposito" },
        { "\\\\servidor\\", "" },
        { "Otra", "" },
        { "", "" },
    };
    // From the table: surrounding spaces are trimmed, and an exact case wins ("PDF" → "PDF"). A
    // share path in either slash style is matched by its last part ignoring case. A trailing
    // separator, an unknown name, or an empty name gives an empty string.
    for (const auto& f : filas)
        EXPECT_EQ(PrinterSink::localQueue(QString::fromLatin1(f.nombre), colas),
            QString::fromLatin1(f.cola))
            << f.nombre;
}

TEST_F(PageSinksTest, rtf_has_a_table_row_per_band_with_cells_at_the_columns)
{
    const QString file = path(QStringLiteral("hojas.rtf"));
    RtfSink sink(file);
    ASSERT_TRUE(run(sink));

    const QString rtf = QString::fromLatin1(testsupport::readFile(file));
    EXPECT_TRUE(rtf.startsWith(QStringLiteral("{\\rtf1\\ansi"))) << rtf.toStdString();
    EXPECT_TRUE(rtf.trimmed().endsWith(u'}'));
    // The next page begins on its first paragraph, not at a bare break after a table.
    EXPECT_EQ(rtf.count(QStringLiteral("\\page")), 1);
    EXPECT_EQ(rtf.count(QStringLiteral("\\pard\\plain\\pagebb")), 1);
    // A4 in twips is 210 mm × 1440 / 25.4 ≈ 11906 by 16838. The cell bounds come from 1 mm ≈ 56.7
    // twips: the margin gap up to 10 mm = 567, the code cell up to 40 mm = 2268, a gap up to 160
    // mm = 9071, and the price up to 200 mm = 11339. Only cells holding text carry \clvertalt.
    EXPECT_EQ(
        PdfTools::outOfOrder(rtf,
            { QStringLiteral("\\paperw11906\\paperh16838"),
                QStringLiteral(" LISTA DE PRECIOS}\\cell"), QStringLiteral("\\b Lista: L1}\\cell"),
                // The code's cell, the gap up to the price, the price right-aligned.
                QStringLiteral(
                    "\\cellx567\\clvertalt\\cellx2268\\cellx9071\\clvertalt\\cellx11339"),
                QStringLiteral(" A<1>}\\cell"), QStringLiteral("\\qr{"),
                QStringLiteral(" 1.234,50}\\cell"), QStringLiteral(" P\\u225?gina 1 de 2}"),
                QStringLiteral("\\pagebb"), QStringLiteral(" B2}"),
                QStringLiteral("gina 2 de 2}") }),
        QString());
}

// Texts one over the other share a cell, a paragraph each, top to bottom; texts side by side
// whose boxes overlap get a cell each: the first ends where the next begins, one at the same
// place follows.
TEST(RtfColumns, stacked_texts_share_a_cell_and_overlapping_ones_get_their_own)
{
    // Coordinates are in the engine's units, where 1000 = 10 mm = 567 twips.
    struct Item
    {
        const char* text;
        Coord x, y, w, h;
    };
    const struct
    {
        std::vector<Item> items;
        // contains() on an empty string is true, which is how an empty row skips the check.
        const char* row; // the row's cell bounds; empty: not checked
        std::vector<const char*> inOrder;
    } cases[] = {
        // 1000 = 567 twips: the letter's column, a gap, TOTAL up to its amount, the amount, a
        // gap, X and Y after it at its own width.
        { { { "A", 0, 0, 1000, 500 }, { "Cod 1", 0, 600, 1000, 500 },
              { "TOTAL", 2000, 0, 2000, 1200 }, { "42.532,33", 3500, 0, 1500, 500 },
              { "X", 6000, 0, 1000, 500 }, { "Y", 6000, 0, 500, 500 } },
            "\\clvertalt\\cellx567\\cellx1134\\clvertalt\\cellx1984\\clvertalt\\cellx2835"
            "\\cellx3402\\clvertalt\\cellx3969\\clvertalt\\cellx4252\n",
            { " A}\\par", "\\sb57\\sl-283\\slmult0", " Cod 1}\\cell", " TOTAL}\\cell",
                " 42.532,33}\\cell", " X}\\cell", " Y}\\cell" } },
        // The lower text starts further left and comes first on the page: still written below.
        { { { "Cod 1", 0, 600, 1000, 500 }, { "A", 100, 0, 900, 500 },
              { "TOTAL", 2000, 0, 2000, 1200 } },
            "",
            { "\\li57\\ri0\\sb0\\sl-283\\slmult0\\ql{\\f0\\fs18 A}\\par",
                "\\li0\\ri0\\sb57\\sl-283\\slmult0\\ql{\\f0\\fs18 Cod 1}\\cell" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items.front().text);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cpte.rtf"));
        DocumentResources resources;
        // This adds one default font at index 0, which every item's default font refers to.
        resources.addFont(FontSpec());
        PageDisplayList page;
        for (const Item& i : c.items) {
            DisplayItem& d = page.addText(QString::fromLatin1(i.text));
            d.x = i.x;
            d.y = i.y;
            d.w = i.w;
            d.h = i.h;
        }
        RtfSink sink(file);
        // These are the calls a ReportJob would make, in its order. Passing no deferred values to
        // page and an empty set to finish is enough here, because no text has a slot.
        ASSERT_TRUE(sink.begin(DocumentInfo()));
        ASSERT_TRUE(sink.page(page, resources, nullptr));
        ASSERT_TRUE(sink.finish(DeferredValues()));

        const QString rtf = QString::fromLatin1(testsupport::readFile(file));
        // In the first case, TOTAL's cell ends at 3500 × 0.567 ≈ 1984, where the amount begins. Y,
        // at the same x as X, follows it at its own width: 3969 + 283 = 4252.
        EXPECT_TRUE(rtf.contains(QLatin1String(c.row))) << rtf.toStdString();
        QStringList expected;
        for (const char* e : c.inOrder)
            expected << QString::fromLatin1(e);
        // "\sb57" is the 100-unit gap between A's bottom (500) and Cod 1's top (600). "\sl-283" is
        // the exact line height of 500 units. In the second case, A at x 100 is indented by
        // "\li57" from its cell.
        EXPECT_EQ(PdfTools::outOfOrder(rtf, expected), QString());
    }
}

TEST(RtfText, escapes_controls_and_writes_unicode)
{
    EXPECT_EQ(RtfSink::escaped(QStringLiteral("a{b}\\c\tÑ€")),
        QByteArray("a\\{b\\}\\\\c\\tab \\u209?\\u8364?"));
}

// At a scale of 0.04, the 5000 × 2000 box fills the whole 200 × 80 image. The two 20-point text
// rows at y 0 and 1000 cover its two halves. Items are painted in list order, so a white box
// painted last hides every dark text pixel, and one painted first leaves them visible.
TEST(PagePainterTest, a_box_after_texts_covers_them_and_one_before_lies_under_them)
{
    DocumentResources resources;
    FontSpec spec;
    spec.sizePt = 20;
    const int font = resources.addFont(spec);
    DisplayItem box;
    box.kind = DisplayKind::Rect;
    box.flags = DisplayFlag::Filled;
    box.fillColor = qRgb(255, 255, 255);
    box.w = 5000;
    box.h = 2000;
    for (const bool boxLast : { false, true }) {
        PageDisplayList page;
        if (!boxLast)
            page.items.push_back(box);
        for (const Coord y : { 0, 1000 }) {
            DisplayItem& text = page.addText(QStringLiteral("XXXX"));
            text.font = quint16(font);
            text.y = y;
            text.w = 5000;
            text.h = 1000;
        }
        if (boxLast)
            page.items.push_back(box);
        QImage image(200, 80, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePainter(0.04).paint(painter, page, resources, nullptr);
        painter.end();
        // This counts pixels darker than mid-grey, which only text ink can produce on this white
        // image.
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_EQ(dark > 0, !boxLast) << "box last: " << boxLast << ", dark pixels: " << dark;
    }
}
