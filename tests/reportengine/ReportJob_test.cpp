/*
 * Runs ReportJob end to end against report definitions written as XML into a temporary directory,
 * with rows served from an in-memory data source, and inspects the PDFs it writes through
 * PdfTools: text in order, page count, document info, fonts and structural faults. The fixture's
 * request() gives every run the same data source, a fixed print time and the Spanish (Argentina)
 * locale, so amounts print with comma decimals and dot thousands. Tests then change single request
 * fields such as formulas, selection, subreports, destination or record sink. Table-driven tests
 * reuse one fixture and one ReportJob, loading table P again before each case.
 */
#include "reportengine/ReportJob.h"

#include <functional>
#include <optional>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "MemoryDataSource.h"
#include "PdfTools.h"
#include "support/FakeSystem.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace {

// A small price list: three lists, grouped by list, with totals, page N of M and a title
// formula the caller may override.
const char* const PriceList = R"RPT(<report version="1" name="RP_Prueba" title="Lista de prueba">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <styles><style name="default" font="Arial" size="9"/></styles>
  <data><table name="P"/></data>
  <formulas>
    <formula name="Titulo" type="text">'LISTA DE PRECIOS'</formula>
    <formula name="CortePorLista" type="text">'0'</formula>
  </formulas>
  <group name="Lista" by="{P.Lista}" newPageAfter="{@CortePorLista} = '-1'">
    <header height="8">
      <field x="0" y="1" width="60" height="5" expr="'Lista: ' + {P.Lista}"/>
      <summary x="100" y="1" width="40" height="5" function="count" expr="{P.Codigo}" scope="Lista" format="0 articulos"/>
    </header>
    <footer height="7">
      <text x="0" y="1" width="40" height="5">Total lista</text>
      <summary x="150" y="1" width="40" height="5" function="sum" expr="{P.Precio}" scope="Lista" align="right"/>
    </footer>
  </group>
  <pageHeader height="10"><field x="0" y="0" width="190" height="6" expr="{@Titulo}" align="center" bold="true" size="12"/></pageHeader>
  <detail height="5">
    <field name="Codigo" x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <field name="Descripcion" x="30" y="0" width="100" height="5" expr="{P.Descripcion}" canGrow="true"/>
    <field name="Precio" x="150" y="0" width="40" height="5" expr="{P.Precio}" format="#,##0.00" align="right"/>
  </detail>
  <reportFooter height="8"><summary x="150" y="1" width="40" height="5" function="sum" expr="{P.Precio}" align="right"/></reportFooter>
  <pageFooter height="8"><special x="130" y="2" width="60" height="5" kind="pageNofM" align="right"/></pageFooter>
</report>)RPT";

// The records of a run, each as its values' texts.
class RecordCapture final : public RecordSink
{
public:
    // One entry per record() call, its values' texts joined by commas; the column test joins the
    // entries with '|' to compare a whole run at once.
    QStringList records;
    // Column, group and end callbacks are ignored: only the values handed to record() matter to
    // the tests.
    void beginRecords(const std::vector<RecordColumn>&) override { }
    void groupStart(int, const Value&, const QString&) override { }
    void record(const std::vector<Value>& values) override
    {
        // Each Value is turned to text with toString, so a row prints as for example
        // "A00001,V=3,00,D=3,00,caro".
        QStringList texts;
        for (const Value& v : values)
            texts << v.toString();
        records << texts.join(u',');
    }
    void groupEnd(int, const QString&) override { }
    void endRecords() override { }
};

class ReportJobTest : public ::testing::Test
{
protected:
    // Asserting here stops the test before any path is built when the temporary directory could
    // not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Writing under the same name again overwrites the file, which the looped tests rely on to
    // reuse one definition path.
    QString writeDefinition(const QString& name, const QByteArray& xml)
    {
        testsupport::writeFile(path(name), xml);
        return path(name);
    }

    // Lists L1..L<lists>, <perList> articles each, prices 1.50, 2.50, ...
    void fillPrices(int lists, int perList, const QString& longText = QString())
    {
        // Rows are gathered first and handed to the data source in one addTable call for table P.
        QList<QList<Value>> rows;
        // n counts across lists, so codes never repeat: with 2 lists of 3, L1 holds A00001..A00003
        // and L2 A00004..A00006.
        int n = 0;
        for (int l = 1; l <= lists; ++l) {
            for (int a = 1; a <= perList; ++a) {
                ++n;
                // With no long text each description is "Articulo " plus n padded to five digits;
                // with one, every row shares it.
                const QString desc = longText.isEmpty()
                    ? QStringLiteral("Articulo %1").arg(n, 5, 10, QLatin1Char('0'))
                    : longText;
                // The price text is n followed by ".5", so prices run 1.50, 2.50, 3.50: list L1 of
                // three sums 7,50, L2 16,50, all 24,00, as the first case expects.
                rows << QList<Value> { Value(QStringLiteral("L%1").arg(l)),
                    Value(QStringLiteral("A%1").arg(n, 5, 10, QLatin1Char('0'))), Value(desc),
                    Value(*Currency::fromString(QStringLiteral("%1.5").arg(n))) };
            }
        }
        // Column names carry the table prefix so the definitions' {P.Lista} style references find
        // them.
        m_data.addTable(QStringLiteral("P"),
            { QStringLiteral("P.Lista"), QStringLiteral("P.Codigo"),
                QStringLiteral("P.Descripcion"), QStringLiteral("P.Precio") },
            rows);
    }

    // Every test starts from this request and changes only the fields it exercises.
    ReportJobRequest request(const QString& definition, const QString& output)
    {
        ReportJobRequest r;
        r.definitionFile = definition;
        // The job reads through the fixture's data source, so replacing m_data later changes what
        // a later run or export can see.
        r.connection = &m_data;
        r.outputFile = output;
        // A fixed print time keeps printed dates out of the machine clock; the clock test clears
        // it on purpose.
        r.printTime = QDateTime(QDate(2024, 5, 6), QTime(10, 30));
        // The locale decides number formats such as "1.234.567,89" and "$ 1,50" checked below.
        r.locale = QLocale(QLocale::Spanish, QLocale::Argentina);
        return r;
    }

    QTemporaryDir m_dir;
    MemoryDataSource m_data;
    // One job serves every run of a test, so log(), pageCount() and errorString() always describe
    // the latest run.
    ReportJob m_job;
};

} // namespace

// Without a print time of the caller's, the print date and time are the workstation clock's, the
// one the tests pin, never the machine's own.
TEST_F(ReportJobTest, prints_the_date_and_time_of_the_workstation_clock)
{
    // A single row is enough: only the page footer's date and time are checked.
    fillPrices(1, 1);
    const QString pdf = path(QStringLiteral("hora.pdf"));
    const char* const definition = R"RPT(<report version="1" name="RP_Hora">
  <data><table name="P"/></data>
  <detail height="5"><field x="0" y="0" width="30" height="5" expr="{P.Codigo}"/></detail>
  <pageFooter height="8">
    <special x="0" y="1" width="80" height="5" kind="printTime" format="'Impreso a las' HH:mm"/>
    <special x="100" y="1" width="60" height="5" kind="printDate" format="dd/MM/yyyy"/>
  </pageFooter>
</report>)RPT";
    ReportJobRequest r = request(writeDefinition(QStringLiteral("h.rpt"), definition), pdf);
    // An invalid QDateTime means no print time of the caller's, sending the job to the workstation
    // clock.
    r.printTime = QDateTime();
    // The fake clock must be set before run(), since the job reads the time while drawing.
    testsupport::clock().set(QDateTime(QDate(2001, 2, 3), QTime(4, 5)));

    ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();

    const QString text = PdfTools::text(pdf);
    // The quoted part of the format prints literally, then HH:mm gives the pinned clock's hour and
    // minute.
    EXPECT_TRUE(text.contains(QStringLiteral("Impreso a las 04:05"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("03/02/2001"))) << text.toStdString();
}

// The small price list under the caller's overrides: its text in order with its fonts embedded, a
// break and a count of pages per list, pages run over by a long list, a description that grows.
TEST_F(ReportJobTest, prints_a_price_list_as_its_definition_and_the_caller_ask)
{
    const QString longText = QStringLiteral(
        "Tornillo autoperforante cabeza hexagonal con arandela de neopreno para chapa, zincado, "
        "caja por cien unidades");
    // Each case gives its data shape, formula overrides and a check over the written PDF; the
    // checks capture by reference to reach m_job.
    const struct
    {
        const char* name;
        int lists, perList;
        QString text; // every description; empty: "Articulo N"
        QStringList formulas;
        std::function<void(const QString& pdf)> check;
    } cases[] = {
        { "text in order, fonts embedded", 2, 3, {}, {},
            [&](const QString& pdf) {
                // outOfOrder yields an empty string when every fragment is found in the given
                // sequence, so empty is the pass condition.
                EXPECT_EQ(PdfTools::outOfOrder(PdfTools::text(pdf),
                              { QStringLiteral("LISTA DE PRECIOS"), QStringLiteral("Lista: L1"),
                                  QStringLiteral("3 articulos"), QStringLiteral("A00001"),
                                  QStringLiteral("Articulo 00003"), QStringLiteral("3,50"),
                                  QStringLiteral("Total lista"), QStringLiteral("7,50"),
                                  QStringLiteral("Lista: L2"), QStringLiteral("A00004"),
                                  QStringLiteral("16,50"), QStringLiteral("24,00"),
                                  QStringLiteral("Página 1 de 1") }),
                    QString());
                // Six rows, two group headers and footers fit on one page.
                EXPECT_EQ(PdfTools::pageCount(pdf), 1);
                const QString info = PdfTools::info(pdf);
                EXPECT_TRUE(
                    info.contains(QRegularExpression(QStringLiteral("Title:\\s+Lista de prueba"))));
                EXPECT_TRUE(
                    info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Rp_Tarifolio"))));
                const QString fonts = PdfTools::fonts(pdf);
                EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans")))
                    << fonts.toStdString();
                // The pattern picks out a font line whose embedded flag reads no, followed by two
                // more yes/no flags and an object number; any match fails the check.
                EXPECT_FALSE(fonts.contains(
                    QRegularExpression(QStringLiteral("\\bno\\s+(yes|no)\\s+(yes|no)\\s+\\d"))))
                    << "a font is not embedded:\n"
                    << fonts.toStdString();
                // The query text is the last log entry of a successful run, here beginning with
                // the list column.
                EXPECT_TRUE(m_job.log().last().startsWith(QStringLiteral("SQL: SELECT P.Lista")));
            } },
        { "a break after each list, overrides", 3, 2, {},
            { QStringLiteral("CortePorLista = '-1'"), QStringLiteral("Titulo='OFERTAS'"),
                QStringLiteral("NoExiste=1"), QString() },
            [&](const QString& pdf) {
                // CortePorLista set to '-1' turns on newPageAfter, so three lists give three
                // pages; Titulo replaces the title, NoExiste names no formula and the empty
                // override is skipped without failing the run.
                EXPECT_EQ(PdfTools::pageCount(pdf), 3);
                const QString text = PdfTools::text(pdf);
                EXPECT_TRUE(text.contains(QStringLiteral("OFERTAS")));
                EXPECT_FALSE(text.contains(QStringLiteral("LISTA DE PRECIOS")));
                // Pages come back separated by form feeds; value(i) yields an empty string rather
                // than crashing when a page is missing.
                const QStringList pages = text.split(u'\f');
                for (int i = 0; i < 3; ++i) {
                    EXPECT_TRUE(pages.value(i).contains(QStringLiteral("Lista: L%1").arg(i + 1)));
                    EXPECT_TRUE(
                        pages.value(i).contains(QStringLiteral("Página %1 de 3").arg(i + 1)));
                }
                // An override naming an unknown formula only leaves a log entry that mentions it.
                EXPECT_TRUE(m_job.log().join(u'\n').contains(QStringLiteral("NoExiste")));
            } },
        // The body runs from 20 mm (below the page header) to 279 mm (above the page footer):
        // 259 mm, less the group header's 8 mm on page 1, gives 50 rows there and 51 on page 2.
        { "a long list over pages", 1, 120, {}, {},
            [&](const QString& pdf) {
                // 120 rows at 50 and 51 per page leave 19 for page 3, so the job's own count and
                // the PDF's agree at three.
                EXPECT_EQ(m_job.pageCount(), 3);
                EXPECT_EQ(PdfTools::pageCount(pdf), 3);
                const QStringList pages = PdfTools::text(pdf).split(u'\f');
                // Page 1 ends at article 50 and page 2 at article 101, matching the row counts
                // above.
                EXPECT_TRUE(pages[0].contains(QStringLiteral("A00050")));
                EXPECT_FALSE(pages[0].contains(QStringLiteral("A00051")));
                EXPECT_TRUE(pages[1].contains(QStringLiteral("A00101")));
                EXPECT_FALSE(pages[1].contains(QStringLiteral("A00102")));
                EXPECT_TRUE(pages[2].contains(QStringLiteral("Página 3 de 3")));
                // The group header's count covers the whole list even though it prints on page 1
                // before most of its rows.
                EXPECT_TRUE(pages[0].contains(QStringLiteral("120 articulos")));
            } },
        // Every line of the first description comes before the second article's code.
        { "a growing description", 1, 2, longText, {},
            [&](const QString& pdf) {
                // The description grows over several lines and pushes the next detail row below
                // it.
                EXPECT_EQ(PdfTools::outOfOrder(PdfTools::text(pdf),
                              { QStringLiteral("Tornillo autoperforante"),
                                  QStringLiteral("unidades"), QStringLiteral("A00002") }),
                    QString());
            } },
    };
    // Written once; every case reruns the same definition with its own data and overrides.
    const QString definition = writeDefinition(QStringLiteral("l.rpt"), PriceList);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case loads table P afresh before running.
        fillPrices(c.lists, c.perList, c.text);
        const QString pdf = path(QStringLiteral("lista.pdf"));
        ReportJobRequest r = request(definition, pdf);
        // Assigned on every pass, so a case without overrides runs with the definition's own
        // formulas again.
        r.formulas = c.formulas;

        ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();

        c.check(pdf);
    }
}

// The same list drawn whole, drawn in parts on several threads and joined, and saved to be
// exported later without the database, reads the same; a file that is not a saved report, or is
// damaged, is refused and writes nothing.
TEST_F(ReportJobTest, a_pdf_in_parts_or_from_a_saved_report_reads_as_one_drawn_whole)
{
    // 450 rows at about 50 per page give at least the nine pages checked below.
    fillPrices(3, 150);
    const QString definition = writeDefinition(QStringLiteral("l.rpt"), PriceList);
    const QString direct = path(QStringLiteral("directo.pdf"));
    const QString joined = path(QStringLiteral("unida.pdf"));
    const QString saved = path(QStringLiteral("guardado.rps"));
    const QString exported = path(QStringLiteral("exportado.pdf"));
    ReportJobRequest r = request(definition, direct);
    // One part draws the whole report on its own, the reference the others are compared with.
    r.pdfParts = 1;
    ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();
    r.outputFile = joined;
    // Three parts are drawn apart and joined into one file, which must read the same as the
    // reference.
    r.pdfParts = 3;
    ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();
    EXPECT_GE(m_job.pageCount(), 9);
    r.outputFile = saved;
    // The same run written as a saved report instead of a PDF, to the file outputFile names.
    r.destination = ReportDestination::SavedReport;
    ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();
    // An empty data source proves the export below needs nothing but the saved file.
    m_data = MemoryDataSource(); // the database is gone
    QString error;
    // Static and independent of m_job; errors come back through the out-parameter.
    ASSERT_TRUE(ReportJob::savedReportToPdf(saved, exported, &error)) << error.toStdString();

    // Both outputs are compared with the one drawn whole; pageCount() is from the saved-report
    // run, the latest.
    for (const QString& pdf : { joined, exported }) {
        // An empty fault report means the PDF checker found nothing wrong with the file's
        // structure.
        EXPECT_EQ(PdfTools::faults(pdf), QString());
        EXPECT_EQ(PdfTools::pageCount(pdf), m_job.pageCount());
        EXPECT_EQ(PdfTools::text(pdf), PdfTools::text(direct));
        EXPECT_TRUE(PdfTools::info(pdf).contains(QStringLiteral("Lista de prueba")));
    }

    struct Row
    {
        const char* name;
        QByteArray content;
        const char* message;
    };
    // Plain text and a PDF header are refused as not saved reports; the third file has an
    // eight-byte header followed by 40 zero bytes and must be reported damaged instead.
    const Row rows[] = {
        { "texto.rps", "esto no es un informe", "no es un informe guardado" },
        { "pdf.rps", "%PDF-1.4\n%...........................", "no es un informe guardado" },
        { "cortado.rps", QByteArray("\x89RPTSAV\n", 8) + QByteArray(40, '\0'),
            "El archivo de reporte está dañado" },
    };
    for (const Row& row : rows) {
        const QString file = path(QString::fromLatin1(row.name));
        testsupport::writeFile(file, row.content);
        const QString pdf = path(QStringLiteral("salida.pdf"));

        // error is reused across rows; each refusal overwrites it before it is checked.
        EXPECT_FALSE(ReportJob::savedReportToPdf(file, pdf, &error)) << row.name;

        EXPECT_TRUE(error.contains(QString::fromUtf8(row.message))) << error.toStdString();
        // A refused file must leave no output PDF behind.
        EXPECT_FALSE(QFile::exists(pdf)) << row.name;
    }
    // A whole file whose first page claims more items than the file could hold.
    const QString counted = path(QStringLiteral("contado.rps"));
    ASSERT_TRUE(QFile::copy(saved, counted));
    QFile f(counted);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The whole saved file is searched for a five-byte marker; it must be found past the first
    // byte.
    const qsizetype page = f.readAll().indexOf(QByteArray("P\0\0\0\x01", 5));
    ASSERT_GT(page, 0);
    // The four bytes just after the marker are overwritten with 0xff each, keeping the file's
    // length.
    f.seek(page + 5);
    f.write(QByteArray(4, '\xff'));
    f.close();
    // The export must fail on the altered count instead of reading beyond the file.
    EXPECT_FALSE(ReportJob::savedReportToPdf(counted, path(QStringLiteral("salida.pdf")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("El archivo de reporte está dañado")))
        << error.toStdString();
}

TEST_F(ReportJobTest, label_sheets_fill_their_cells_and_start_a_new_sheet)
{
    // Three columns by two rows give six cells per sheet, so seven records fill sheet 1 and put
    // the seventh on sheet 2.
    fillPrices(1, 7);
    const QByteArray xml = R"RPT(<report version="1" name="MA_PRE2">
  <page paper="A4" left="5" top="5" right="5" bottom="5"/>
  <data><table name="P"/></data>
  <labels columns="3" rows="2" width="66" height="40" direction="across"/>
  <detail height="40">
    <field x="2" y="2" width="60" height="5" expr="{P.Descripcion}"/>
    <field x="2" y="10" width="60" height="5" expr="{P.Precio}" format="$ #,##0.00"/>
    <qr x="40" y="15" width="20" height="20" expr="{P.Codigo}"/>
  </detail>
</report>)RPT";
    const QString pdf = path(QStringLiteral("etiquetas.pdf"));

    ASSERT_TRUE(m_job.run(request(writeDefinition(QStringLiteral("e.rpt"), xml), pdf)))
        << m_job.errorString().toStdString();

    EXPECT_EQ(PdfTools::pageCount(pdf), 2);
    const QStringList pages = PdfTools::text(pdf).split(u'\f');
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Articulo 00006")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Articulo 00007")));
    // The price format's literal "$ " prints before the amount in the request's locale.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("$ 1,50")));
}

TEST_F(ReportJobTest, a_subreport_prints_the_rows_linked_to_each_record)
{
    fillPrices(1, 2);
    // Article A00001 has stock in two depots and A00002 in one, so the link must pick rows per
    // record.
    m_data.addTable(QStringLiteral("S"),
        { QStringLiteral("S.Codigo"), QStringLiteral("S.Deposito"), QStringLiteral("S.Stock") },
        { { Value(QStringLiteral("A00001")), Value(QStringLiteral("DEP1")), Value(qint32(5)) },
            { Value(QStringLiteral("A00002")), Value(QStringLiteral("DEP1")), Value(qint32(7)) },
            { Value(QStringLiteral("A00001")), Value(QStringLiteral("DEP2")), Value(qint32(9)) } });
    const QByteArray xml = R"RPT(<report version="1" name="RP_Stock">
  <data><table name="P"/></data>
  <detail height="5">
    <field x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <subreport x="40" y="0" width="100" height="5" report="Stock" links="{P.Codigo}={S.Codigo}"/>
  </detail>
  <subreports>
    <report name="Stock">
      <data><table name="S"/></data>
      <detail height="5"><field x="0" y="0" width="60" height="5" expr="{S.Deposito} + ': ' + ToText({S.Stock}, 0)"/></detail>
    </report>
  </subreports>
</report>)RPT";
    const QString pdf = path(QStringLiteral("sub.pdf"));
    ReportJobRequest r = request(writeDefinition(QStringLiteral("s.rpt"), xml), pdf);
    // The filter is keyed "stock" while the definition names the subreport "Stock"; the checks
    // show it still applies, dropping DEP1 with 5.
    r.subreports = { { QStringLiteral("stock"), QStringLiteral("{S.Stock} > 6") } };

    ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();

    const QString text = PdfTools::text(pdf);
    EXPECT_FALSE(text.contains(QStringLiteral("DEP1: 5")));
    EXPECT_TRUE(text.contains(QStringLiteral("DEP2: 9")));
    EXPECT_TRUE(text.contains(QStringLiteral("DEP1: 7")));
    // Linked rows print right after their own record and before the next record's code.
    EXPECT_LT(text.indexOf(QStringLiteral("DEP2: 9")), text.indexOf(QStringLiteral("A00002")));
    EXPECT_LT(text.indexOf(QStringLiteral("A00002")), text.indexOf(QStringLiteral("DEP1: 7")));
}

TEST_F(ReportJobTest, rows_grouped_by_a_formula_are_ordered_by_the_engine)
{
    // Lists are given in mixed case and out of order, so only the engine's UpperCase formula joins
    // l1 with L1 and l2 with L2.
    m_data.addTable(QStringLiteral("P"), { QStringLiteral("P.Lista"), QStringLiteral("P.Codigo") },
        { { Value(QStringLiteral("l2")), Value(QStringLiteral("B1")) },
            { Value(QStringLiteral("L1")), Value(QStringLiteral("A2")) },
            { Value(QStringLiteral("L2")), Value(QStringLiteral("B2")) },
            { Value(QStringLiteral("l1")), Value(QStringLiteral("A1")) } });
    const QByteArray xml = R"RPT(<report version="1" name="RP_Orden">
  <data><table name="P"/></data>
  <formulas><formula name="Lista">UpperCase({P.Lista})</formula></formulas>
  <sort><by field="{P.Codigo}"/></sort>
  <group name="G" by="{@Lista}">
    <header height="6"><field x="0" y="0" width="40" height="5" expr="'Grupo ' + {@Lista}"/></header>
    <footer height="6"><field x="0" y="0" width="40" height="5" expr="'Fin ' + {@Lista}"/></footer>
  </group>
  <detail height="5"><field x="10" y="0" width="30" height="5" expr="{P.Codigo}"/></detail>
</report>)RPT";
    const QString pdf = path(QStringLiteral("orden.pdf"));

    ASSERT_TRUE(m_job.run(request(writeDefinition(QStringLiteral("o.rpt"), xml), pdf)))
        << m_job.errorString().toStdString();

    QString text = PdfTools::text(pdf).simplified();
    // Groups come out in formula order, codes sorted within each group, headers and footers around
    // them.
    EXPECT_EQ(text, QStringLiteral("Grupo L1 A1 A2 Fin L1 Grupo L2 B1 B2 Fin L2"));
    // The log must say the ordering was done by the report engine.
    EXPECT_TRUE(m_job.log().join(u'\n').contains(QStringLiteral("Orden hecho en el informe")));
}

// Column switches of a list: formulas that only read the caller's overrides are worked out once
// for the run, those that read the record on every row; a column hidden for the whole run is
// left out of the record stream, one hidden on some rows keeps its place.
const char* const Switches = R"RPT(<report version="1" name="RP_Columnas">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <styles><style name="default" font="Arial" size="9"/></styles>
  <data><table name="P"/></data>
  <formulas>
    <formula name="OcultarColumnas" type="text">''</formula>
    <formula name="Ve2">InStr(' ' + {@OcultarColumnas}, ' 2 - ') = 0</formula>
    <formula name="Col">If {@Ve2} Then 2 Else 1</formula>
    <formula name="Valor">If {@Col} = 2 Then {P.Precio} * 2 Else {P.Precio}</formula>
    <formula name="Repetido">{P.Codigo} = 'A00002'</formula>
    <formula name="Caro">{@Valor} &gt; 7</formula>
  </formulas>
  <detail height="5" suppress="{@Repetido}">
    <field name="Codigo" x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <field name="Valor" x="40" y="0" width="40" height="5" expr="'V=' + ToText({@Valor}, 2)"/>
    <field name="Doble" x="90" y="0" width="40" height="5" expr="'D=' + ToText({P.Precio} * 2, 2)" suppress="Not {@Ve2}"/>
    <field name="Marca" x="140" y="0" width="30" height="5" expr="'caro'" suppress="Not {@Caro}"/>
  </detail>
</report>)RPT";

TEST_F(ReportJobTest, column_switches_hold_for_the_run_and_row_formulas_follow_each_row)
{
    // With '' Ve2 holds, Col is 2 and Valor doubles prices 1.50, 3.50, 4.50 to 3, 7 and 9, so only
    // A00004 passes Caro's "> 7" and prints "caro". With '2 - ' InStr finds " 2 - ", Valor keeps
    // plain prices and Doble vanishes for the run. Marca is hidden only on some rows, so "caro"
    // stays in every record.
    const struct
    {
        const char* ocultar;
        QStringList lines; // the detail rows, as pdftotext joins their words
        QString records; // the printed rows' records
    } cases[] = {
        { "''",
            { QStringLiteral("A00001 V=3,00 D=3,00"), QStringLiteral("A00003 V=7,00 D=7,00"),
                QStringLiteral("A00004 V=9,00 D=9,00 caro") },
            QStringLiteral("A00001,V=3,00,D=3,00,caro|A00003,V=7,00,D=7,00,caro|"
                           "A00004,V=9,00,D=9,00,caro") },
        // Column 2 hidden: the value falls back to the plain price and the doubled column goes.
        { "'2 - '",
            { QStringLiteral("A00001 V=1,50"), QStringLiteral("A00003 V=3,50"),
                QStringLiteral("A00004 V=4,50") },
            QStringLiteral("A00001,V=1,50,caro|A00003,V=3,50,caro|A00004,V=4,50,caro") },
    };
    // Four rows; A00002 is suppressed by Repetido in every case.
    fillPrices(1, 4);
    const QString definition = writeDefinition(QStringLiteral("c.rpt"), Switches);
    for (const auto& c : cases) {
        RecordCapture records;
        const QString pdf = path(QStringLiteral("c.pdf"));
        ReportJobRequest r = request(definition, pdf);
        // The case text is a quoted text literal, so the override reads as OcultarColumnas set to
        // it.
        r.formulas = { QStringLiteral("OcultarColumnas=") + QString::fromLatin1(c.ocultar) };
        // The sink is a local that lives through run(), receiving one record per printed row.
        r.records = &records;

        ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();

        const QString text = PdfTools::text(pdf).simplified();
        EXPECT_TRUE(text.contains(c.lines.join(u' '))) << c.ocultar << ": " << text.toStdString();
        // The suppressed detail row leaves neither text nor record.
        EXPECT_FALSE(text.contains(QStringLiteral("A00002"))) << c.ocultar;
        EXPECT_EQ(records.records.join(u'|'), c.records) << c.ocultar;
    }
}

// A definition or a formula that cannot run fails the job saying what and where, and no file is
// written: the definition's file, line and column; a formula's name when it does not parse, uses
// itself or one that is missing; a fixed formula that fails is left to fail where the record
// reaches it, as itself.
TEST_F(ReportJobTest, a_definition_or_formula_that_cannot_run_fails_the_job_saying_where)
{
    // Builds a definition where formula A holds the given text and B multiplies A by the price, so
    // B reaches A only while printing a record.
    const auto withFormula = [](const char* formula) {
        return QByteArray(R"RPT(<report version="1" name="RP_Ciclo">
  <data><table name="P"/></data>
  <formulas>
    <formula name="A">)RPT")
            + formula + R"RPT(</formula>
    <formula name="B">{@A} * {P.Precio}</formula>
  </formulas>
  <detail height="5"><field x="0" y="0" width="30" height="5" expr="{@B}"/></detail>
</report>)RPT";
    };
    // The expected message for a bad attribute starts with this path, the one writeDefinition
    // writes to.
    const QString definition = path(QStringLiteral("mala.rpt"));
    const struct
    {
        QByteArray xml;
        QString message;
    } cases[] = {
        { QByteArray(PriceList).replace("<detail height=\"5\">", "<detail heigth=\"5\">"),
            definition + QStringLiteral(":20:21: atributo desconocido \"heigth\" en <detail>") },
        { QByteArray(PriceList).replace("'LISTA DE PRECIOS'", "'LISTA DE PRECIOS"),
            QStringLiteral("Titulo") },
        { withFormula("{@B} + 1"), QStringLiteral("La fórmula «B» se usa a sí misma") },
        { withFormula("{@Falta} + 1"), QStringLiteral("No existe la fórmula «Falta»") },
        { withFormula("1 / 0"), QStringLiteral("División por cero (Fórmula A)") },
    };
    fillPrices(1, 1);
    for (const auto& c : cases) {
        const QString pdf = path(QStringLiteral("mala.pdf"));

        // Each case overwrites the same definition file before running.
        EXPECT_FALSE(m_job.run(request(writeDefinition(QStringLiteral("mala.rpt"), c.xml), pdf)));

        EXPECT_TRUE(m_job.errorString().contains(c.message)) << m_job.errorString().toStdString();
        // A failed run writes no output file.
        EXPECT_FALSE(QFile::exists(pdf));
    }
}

namespace {

// Records of two sections (the article, then its margin line), a list header repeated on the
// pages it continues, page numbers that may restart for each list. The body holds 259 mm: the
// list header's 8 mm and 27 records of 9 mm leave 8 mm, too little for a whole record.
const char* const Layout = R"RPT(<report version="1" name="RP_Armado" title="Armado">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <styles><style name="default" font="Arial" size="9"/></styles>
  <data><table name="P"/></data>
  <formulas>
    <formula name="CortePorLista" type="text">'0'</formula>
  </formulas>
  <group name="Lista" by="{P.Lista}" newPageAfter="{@CortePorLista} = '-1'" repeatHeader="true"
         restartPageNumbers="{@CortePorLista} = '-1'">
    <header height="8">
      <field x="0" y="1" width="40" height="5" expr="'Lista: ' + {P.Lista}"/>
      <special x="40" y="1" width="40" height="5" kind="continued"/>
    </header>
  </group>
  <pageHeader height="10">
    <text x="0" y="0" width="30" height="10" valign="bottom">Código</text>
    <text x="150" y="0" width="20" height="10" valign="bottom" align="right" canGrow="true">Precio</text>
  </pageHeader>
  <detail height="5">
    <field x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <field x="30" y="0" width="45" height="5" expr="{P.Descripcion}"/>
    <field x="150" y="0" width="20" height="5" expr="{P.Precio}" format="#,##0.00" align="right"/>
  </detail>
  <detail height="4">
    <field x="150" y="0" width="30" height="4" expr="'margen ' + {P.Codigo}" align="right"/>
  </detail>
  <pageFooter height="8"><special x="130" y="2" width="60" height="5" kind="pageNofM" align="right"/></pageFooter>
</report>)RPT";

} // namespace

// Records of two sections kept on one page, a repeated list header that says the list goes on
// only where it does, each list numbered on its own, figures and words cut by a narrow field, and
// a report without records.
TEST_F(ReportJobTest, lays_out_records_headers_and_numbers_as_the_definition_asks)
{
    const QString description = QStringLiteral("Tornillo autoperforante cabeza hexagonal zincado");
    // Two records whose prices are too wide for, or just fit, the 20 mm price field, and a
    // description longer than its 45 mm field.
    const auto narrow = [&] {
        m_data.addTable(QStringLiteral("P"),
            { QStringLiteral("P.Lista"), QStringLiteral("P.Codigo"),
                QStringLiteral("P.Descripcion"), QStringLiteral("P.Precio") },
            { { Value(u"L1"), Value(u"A1"), Value(description),
                  Value(*Currency::fromString(QStringLiteral("999999999.99"))) },
                { Value(u"L1"), Value(u"A2"), Value(u"Arandela"),
                    Value(*Currency::fromString(QStringLiteral("1234567.89"))) } });
    };
    // Returns a closure so each case's data is loaded only when its turn comes in the loop.
    const auto prices = [&](int lists, int perList) {
        // Captures by value so the closure outlives this call and can be stored in the case table.
        return [this, lists, perList] { fillPrices(lists, perList); };
    };
    const struct
    {
        const char* name;
        std::function<void()> data;
        QStringList formulas;
        // Left empty, no record selection is applied.
        std::optional<QString> selection;
        std::function<void(const QStringList& pages)> check;
    } cases[] = {
        { "a record whose sections do not fit starts the next page", prices(1, 30), {}, {},
            [](const QStringList& pages) {
                // With 27 records on page 1 the 28th, both sections together, starts page 2.
                EXPECT_TRUE(pages[0].contains(QStringLiteral("margen A00027")));
                EXPECT_FALSE(pages[0].contains(QStringLiteral("A00028")));
                EXPECT_TRUE(pages.value(1).contains(QStringLiteral("margen A00028")));
            } },
        { "the repeated header says the list goes on", prices(1, 60), {}, {},
            [](const QStringList& pages) {
                // Sixty records of 9 mm need at least three pages.
                ASSERT_GE(pages.size(), 3);
                EXPECT_FALSE(pages[0].contains(QStringLiteral("continuación")));
                for (int i = 1; i < 3; ++i)
                    EXPECT_TRUE(pages[i].contains(
                        QRegularExpression(QStringLiteral("Lista: L1\\s+\\(continuación\\)"))))
                        << pages[i].toStdString();
            } },
        { "each list numbered on its own", prices(2, 40),
            { QStringLiteral("CortePorLista = '-1'") }, {},
            [](const QStringList& pages) {
                // Each list of 40 records at 9 mm needs more than 259 mm, so two pages per list,
                // four in all, each numbered 1 or 2 of 2.
                ASSERT_EQ(pages.size(), 4);
                for (int i = 0; i < 4; ++i)
                    EXPECT_TRUE(pages[i].contains(QStringLiteral("Página %1 de 2").arg(i % 2 + 1)))
                        << pages[i].toStdString();
                // The third page is the first of list L2 after the break.
                EXPECT_TRUE(pages[2].contains(QStringLiteral("Lista: L2")));
            } },
        // Too wide for 20 mm at 9 points: marks across the field, never the last digits alone;
        // a description cut at a word's end. The captions stand on one line, a growing one too.
        { "a narrow field", narrow, {}, {},
            [&](const QStringList& pages) {
                const QString text = pages.join(u'\f');
                // 999999999.99 at 9 points does not fit 20 mm and is replaced by marks instead of
                // showing only its tail.
                EXPECT_TRUE(text.contains(QStringLiteral("#########"))) << text.toStdString();
                EXPECT_FALSE(text.contains(QStringLiteral("99,99")));
                EXPECT_TRUE(text.contains(QStringLiteral("1.234.567,89")));
                // Captures what follows A1 up to two spaces or a line end, which is the printed
                // part of the long description.
                const QRegularExpressionMatch printed
                    = QRegularExpression(QStringLiteral("A1\\s+(\\S.*?)(\\s{2,}|$)"),
                        QRegularExpression::MultilineOption)
                          .match(text);
                ASSERT_TRUE(printed.hasMatch()) << text.toStdString();
                EXPECT_LT(printed.captured(1).size(), description.size());
                // A proper prefix followed by a space means the cut fell at a word's end.
                EXPECT_TRUE(description.startsWith(printed.captured(1) + u' '));
                EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Código\\s+Precio"))));
            } },
        { "no records", prices(1, 3), {}, QStringLiteral("{P.Codigo} = 'ninguno'"),
            [](const QStringList& pages) {
                // A selection matching nothing still gives one page with the page header and a
                // no-data message below it.
                ASSERT_EQ(pages.size(), 1);
                EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral(
                    "Código[^\\n]*\\n(.*\\n)*.*No hay datos para los criterios elegidos"))))
                    << pages[0].toStdString();
            } },
    };
    const QString definition = writeDefinition(QStringLiteral("a.rpt"), Layout);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.data();
        const QString pdf = path(QStringLiteral("armado.pdf"));
        ReportJobRequest r = request(definition, pdf);
        r.formulas = c.formulas;
        r.selection = c.selection;

        ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();

        // The text ends with a form feed, leaving an empty last piece that is removed before
        // counting pages.
        QStringList pages = PdfTools::text(pdf).split(u'\f');
        pages.removeAll(QString());
        EXPECT_EQ(pages.size(), PdfTools::pageCount(pdf));
        c.check(pages);
    }
}

// A field's formula may do anything with the page count: each page shows what the formula gives
// for the count of its numbering, never the stand-in the layout runs with. The built-in
// "page n of m" on the same footer tells the page and the count to expect.
TEST_F(ReportJobTest, a_formula_reading_the_page_count_prints_its_value_on_every_page)
{
    // %1 is replaced by each shape's formula; &amp; and &gt; are XML escapes because the formula
    // sits in an attribute.
    const char* const definition = R"RPT(<report version="1" name="RP_Paginas">
  <page paper="A4" left="10" top="10" right="10" bottom="10"/>
  <data><table name="P"/></data>
  <formulas>
    <formula name="Corte" type="number">0</formula>
    <formula name="Faltan">TotalPageCount - PageNumber</formula>
  </formulas>
  <group name="Lista" by="{P.Lista}" newPageAfter="{@Corte} = 1" restartPageNumbers="{@Corte} = 1"/>
  <detail height="5"><field x="0" y="0" width="30" height="5" expr="{P.Codigo}"/></detail>
  <pageFooter height="12">
    <special x="0" y="0" width="60" height="5" kind="pageNofM"/>
    <field x="0" y="6" width="100" height="5" expr="%1"/>
  </pageFooter>
</report>)RPT";
    const struct
    {
        const char* formula;
        std::function<QString(int, int)> expected; // for page p of n
    } shapes[] = {
        { "ToText(PageNumber,0) &amp; ' de ' &amp; ToText(TotalPageCount,0)",
            [](int p, int n) { return QStringLiteral("%1 de %2").arg(p).arg(n); } },
        { "If TotalPageCount &gt; 1 Then 'varias' Else 'una'",
            [](int, int n) { return QString::fromLatin1(n > 1 ? "varias" : "una"); } },
        { "TotalPageCount - PageNumber", [](int p, int n) { return QString::number(n - p); } },
        // Through a formula of the definition's own.
        { "{@Faltan}", [](int p, int n) { return QString::number(n - p); } },
    };
    const struct
    {
        const char* name;
        std::vector<int> rowsPerList;
        bool eachListNumbered;
        int pages;
    } reports[] = {
        { "one page", { 3 }, false, 1 },
        { "long", { 150 }, false, 3 },
        { "each list numbered on its own", { 120, 10 }, true, 4 },
    };
    for (const auto& report : reports) {
        QList<QList<Value>> rows;
        for (std::size_t l = 0; l < report.rowsPerList.size(); ++l) {
            for (int a = 1; a <= report.rowsPerList[l]; ++a)
                rows << QList<Value> { Value(QStringLiteral("L%1").arg(l)),
                    Value(QStringLiteral("A%1-%2").arg(l).arg(a, 5, 10, QLatin1Char('0'))) };
        }
        // Loaded once per report shape, then shared by every formula shape run over it.
        m_data.addTable(
            QStringLiteral("P"), { QStringLiteral("P.Lista"), QStringLiteral("P.Codigo") }, rows);
        for (const auto& shape : shapes) {
            SCOPED_TRACE(std::string(report.name) + ": " + shape.formula);
            const QString pdf = path(QStringLiteral("paginas.pdf"));
            ReportJobRequest r = request(writeDefinition(QStringLiteral("p.rpt"),
                                             QByteArray(definition).replace("%1", shape.formula)),
                pdf);
            // Corte = 1 breaks after each list and restarts page numbers, so each list counts its
            // own pages.
            if (report.eachListNumbered)
                r.formulas = { QStringLiteral("Corte = 1") };

            ASSERT_TRUE(m_job.run(r)) << m_job.errorString().toStdString();

            QStringList pages = PdfTools::text(pdf).split(u'\f');
            pages.removeAll(QString());
            ASSERT_EQ(pages.size(), report.pages);
            // Compiled once for the whole test.
            static const QRegularExpression nOfM(QStringLiteral("Página (\\d+) de (\\d+)"));
            for (const QString& page : pages) {
                const QRegularExpressionMatch m = nOfM.match(page);
                ASSERT_TRUE(m.hasMatch()) << page.toStdString();
                // The formula's field is the lowest item in the footer, so it is the page's last
                // line; the expected text comes from the page's own "p of n", which restarts per
                // list when numbering restarts.
                const QStringList lines = page.trimmed().split(u'\n');
                EXPECT_EQ(lines.last().trimmed(),
                    shape.expected(m.captured(1).toInt(), m.captured(2).toInt()))
                    << page.toStdString();
            }
        }
    }
}
