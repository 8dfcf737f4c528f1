/*
 * Runs the shipped price-list report definitions through the report engine on a demo SQLite
 * database. Tests check the text of the printed PDF, the CSV export and the query plans SQLite
 * picks. SetUp writes the database into a temporary directory and opens two connections to it. The
 * ADO-style connection, wrapped in an AdoReportDataSource, feeds the report engine. A Qt
 * connection, registered under a unique name, answers the direct queries in rows(). TearDown
 * releases the data source before closing the connection it wraps.
 */
#include <array>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include "platform/qt/QtAdoProvider.h"
#include "platform/qt/SqliteText.h"
#include "pricelists/ImpresionPrecios.h"
#include "reportengine/AdoReportDataSource.h"
#include "reportengine/CsvSink.h"
#include "reportengine/DefinitionLoader.h"
#include "reportengine/ReportJob.h"
#include "reportengine/SelectionPlanner.h"
#include "support/DemoDatabaseFiles.h"

#include "ListaImpresa.h"

// The price-list report definitions shipped in share/reports, printed through the report engine
// on a demo database and read back with pdftotext.
namespace {

using listaimpresa::codes;
using listaimpresa::pdfText;

QString definition(const QString& name)
{
    // Report definitions are read from the shared reports directory, not from a copy.
    return QStringLiteral(RP_SHARE_DIR "/reports/") + name;
}

// The selection the printing builds for a plain sales list of the given lists.
QString salesSelection(const QString& lists)
{
    // List codes are given quoted and left-padded, for example "'   1', '   3'".
    return QStringLiteral(
        " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_articulos.SUSPENDIDO} = False"
        " AND {V_MA_PRECIOS.IdLista} in [%1]")
        .arg(lists);
}

class PriceListDefinitions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = testsupport::writeDemoDatabases(m_dir.path(), 120);
        ASSERT_FALSE(m_file.isEmpty());
        m_connection = m_provider.createConnection();
        ASSERT_TRUE(m_connection->Open(
            QStringLiteral("PROVIDER=SQLOLEDB;Server=SQLITE;Database =%1;UId=;Pwd=;").arg(m_file)));
        m_source = std::make_unique<AdoReportDataSource>(*m_connection, SqlDialect::SQLite);
        // A unique connection name keeps this fixture's Qt connection apart from any other in the
        // process.
        m_sqlName = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_sqlName);
        db.setDatabaseName(m_file);
        ASSERT_TRUE(db.open() && registerSqliteText(db));
    }

    void TearDown() override
    {
        // The data source holds a reference to the connection, so it is destroyed before the
        // connection closes.
        m_source.reset();
        if (m_connection)
            m_connection->Close();
        QSqlDatabase::removeDatabase(m_sqlName);
    }

    QStringList rows(const QString& sql) const { return listaimpresa::rows(m_sqlName, sql); }

    // Prints `report` to PDF and returns its text, or empty text after a test failure.
    QString print(const QString& report, const QString& selection, const QStringList& formulas,
        const QStringList& sort = { QStringLiteral("+{v_ma_articulos.idarticulo}") })
    {
        // Runs the report to a PDF in the temporary directory with the Spanish (Argentina) locale
        // and keeps the page count. A failed run is reported with the job's error text.
        ReportJobRequest request;
        request.definitionFile = definition(report + QStringLiteral(".rpt"));
        request.connection = m_source.get();
        request.selection = selection;
        request.formulas = formulas;
        request.sortFields = sort;
        request.outputFile = m_dir.filePath(report + QStringLiteral(".pdf"));
        request.locale = QLocale(QLocale::Spanish, QLocale::Argentina);
        ReportJob job;
        const bool ok = job.run(request);
        EXPECT_TRUE(ok) << report.toStdString() << ": " << job.errorString().toStdString();
        m_pages = job.pageCount();
        return ok ? pdfText(request.outputFile) : QString();
    }

    static QString money(double value)
    {
        return QLocale(QLocale::Spanish, QLocale::Argentina).toString(value, 'f', 2);
    }

    QTemporaryDir m_dir;
    QString m_file;
    QtAdoProvider m_provider { QtAdoProvider::Settings {} };
    std::unique_ptr<AdoConnection> m_connection;
    std::unique_ptr<AdoReportDataSource> m_source;
    QString m_sqlName;
    int m_pages = 0;
};

// The data file a customer gets reads like the page: the captions printed over the columns,
// only the lists shown (no stock without a warehouse), the amounts with their two decimals.
TEST_F(PriceListDefinitions, the_csv_has_the_printed_captions_and_only_the_columns_shown)
{
    // The expected rows come straight from the views: list '   1' without suspended articles, in
    // code order, with the two prices whose columns stay visible.
    const QStringList expected = rows(QStringLiteral(
        "SELECT p.IdArticulo, a.Descripcion, p.PRECIO1, p.PRECIO3 FROM V_MA_PRECIOS p "
        "JOIN V_MA_ARTICULOS a ON a.IDARTICULO = p.IdArticulo "
        "WHERE p.IdLista = '   1' AND a.SUSPENDIDO = 0 ORDER BY p.IdArticulo"));
    const QString file = m_dir.filePath(QStringLiteral("lista.csv"));
    // Records go to the CSV sink. Page output goes through a NullPageSink built on the same sink,
    // with the destination set to Sink.
    CsvSink csv(file, QLocale(QLocale::Spanish, QLocale::Argentina));
    NullPageSink pages(&csv);
    ReportJobRequest request;
    request.definitionFile = definition(QStringLiteral("RP_ListaPrecios.rpt"));
    request.connection = m_source.get();
    request.selection = salesSelection(QStringLiteral("'   1'"));
    request.formulas = { QStringLiteral("Precio1='Contado'"), QStringLiteral("Precio3='Tarjeta'"),
        QStringLiteral("ConStock=0"),
        QStringLiteral("OcultarColumnas = '0 - 2 - 4 - 5 - 6 - 7 - 8 - '") };
    request.sortFields = { QStringLiteral("+{v_ma_articulos.idarticulo}") };
    request.destination = ReportDestination::Sink;
    request.sink = &pages;
    request.records = &csv;
    request.locale = QLocale(QLocale::Spanish, QLocale::Argentina);
    ReportJob job;

    ASSERT_TRUE(job.run(request)) << job.errorString().toStdString();
    ASSERT_TRUE(csv.close()) << csv.errorString().toStdString();

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Lines end in CRLF, and empty pieces are dropped.
    const QStringList lines
        = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(expected.isEmpty());
    // One header line plus one line per expected row.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    // The header uses the captions passed in the formulas for the two price columns.
    EXPECT_EQ(lines.first(), QStringLiteral("Código;Descripción;Contado;Tarjeta"));
    // The amount is written with two decimals and a comma, so 12.5 becomes "12,50".
    const auto amount = [](const QString& value) {
        return QString::number(value.toDouble(), 'f', 2).replace(u'.', u',');
    };
    // Descriptions with inch marks are quoted.
    const auto text = [](QString value) {
        // A value containing a double quote is wrapped in quotes and its quotes are doubled.
        return value.contains(u'"') ? u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"'
                                    : value;
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // rows() returns each result row as its columns joined by '|'.
        const QStringList row = expected.at(i).split(u'|');
        EXPECT_EQ(lines.at(i + 1),
            QStringList({ row[0], text(row[1]), amount(row[2]), amount(row[3]) }).join(u';'));
    }
}

TEST_F(PriceListDefinitions, labels_of_one_list_per_page_keep_each_list_on_its_own_sheets)
{
    // List names in code order, so names[0] is list 1 and names[1] is list 3.
    const QStringList names = rows(QStringLiteral("SELECT DISTINCT Nombre FROM V_MA_PRECIOS WHERE "
                                                  "IdLista IN ('   1', '   3') ORDER BY IdLista"));

    const QString text
        = print(QStringLiteral("MA_PRE2"), salesSelection(QStringLiteral("'   1', '   3'")),
            { QStringLiteral("VariasListas=1"), QStringLiteral("CortePorLista='-1'") });

    ASSERT_EQ(names.size(), 2);
    // pdfText separates pages with form feeds.
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    bool second = false;
    for (const QString& page : pages) {
        second |= page.contains(names[1]);
        // Every page holds labels of one list, the first list's pages first.
        EXPECT_NE(page.contains(names[0]), page.contains(names[1])) << page.toStdString();
        // Once a page of the second list appears, no later page may hold the first.
        EXPECT_FALSE(second && page.contains(names[0]));
    }
}

// The first page comes at once only when the database gives the rows in the report's order from
// its indexes: a sort of every row before the first would grow with the data. So for the cost
// analysis by code, whose price join is found by its key rather than built whole first.
TEST_F(PriceListDefinitions, reads_every_grouping_and_sort_in_the_reports_order_without_sorting)
{
    // The plan of the statement the report runs for the window's state `e`.
    const auto planDe = [&](const EstadoImpresion& e, QStringList& plan) {
        // Builds the job just as the window would, then loads the definition named by the job and
        // prepares the renderer. It runs EXPLAIN QUERY PLAN on the resulting SQL with its
        // parameters written in as literals.
        const ImpresionPrecios::Resultado job
            = ImpresionPrecios::armaTrabajo(e, QStringLiteral("Casa"), QStringLiteral("ana/PC1"));
        ASSERT_TRUE(job.ok) << job.mensaje.toStdString();
        const auto def = DefinitionLoader::loadFile(
            definition(job.trabajo.NombreReporte + QStringLiteral(".rpt")), nullptr);
        ASSERT_TRUE(def.has_value());
        RenderOptions options;
        options.selection = job.trabajo.Seleccion;
        options.sortFields = job.trabajo.CamposOrden;
        options.formulas = job.trabajo.ListaFormulasReporte;
        ReportRenderer renderer(*def, options);
        ASSERT_TRUE(renderer.prepare(*m_source)) << renderer.errorString().toStdString();
        plan = rows(QStringLiteral("EXPLAIN QUERY PLAN ")
            + SelectionPlanner::withLiterals(
                renderer.query().sql, renderer.query().parameters, SqlDialect::SQLite));
        ASSERT_FALSE(plan.isEmpty());
        // A TEMP B-TREE step is a sort, and MATERIALIZE builds a whole intermediate result. Either
        // one comes before the first row.
        EXPECT_FALSE(plan.join(u'\n').contains(QStringLiteral("TEMP B-TREE")))
            << plan.join(u'\n').toStdString();
        EXPECT_FALSE(plan.join(u'\n').contains(QStringLiteral("MATERIALIZE")))
            << plan.join(u'\n').toStdString();
    };
    const struct
    {
        const char* report;
        // Order of the four grouping options as EstadoImpresion.OptGROUP takes them.
        std::array<bool, 4> grouping; // section, family, supplier, none
    } groupings[] = {
        { "RP_ListaPrecios", { false, false, false, true } },
        { "RP_ListaPreciosRubro", { true, false, false, false } },
        { "RP_ListaPreciosFamilia", { false, true, false, false } },
        { "RP_ListaPreciosProveedor", { false, false, true, false } },
    };
    for (const auto& g : groupings) {
        for (const bool byDescription : { false, true }) {
            // The last list is "1" for a single list or "2" for a range of two lists.
            for (const char* last : { "1", "2" }) {
                SCOPED_TRACE(
                    std::string(g.report) + (byDescription ? " descripcion " : " codigo ") + last);
                EstadoImpresion e;
                e.ListaDesde = QStringLiteral("1");
                e.ListaHasta = QString::fromLatin1(last);
                // Classes 1 to 4 are ticked and the cost is not.
                for (int i = 0; i <= 8; ++i)
                    e.ChkFiltro << CasillaPrecio { i >= 1 && i <= 4 ? 1 : 0, QString::number(i),
                        QStringLiteral("Clase %1").arg(i) };
                e.OptOrden << OpcionOrden {
                    !byDescription, QStringLiteral("{v_ma_articulos.idarticulo}")
                } << OpcionOrden { byDescription, QStringLiteral("{v_ma_articulos.descripcion}") };
                e.OptGROUP = { g.grouping[0], g.grouping[1], g.grouping[2], g.grouping[3] };
                e.Deposito = QStringLiteral("1");
                QStringList plan;

                // ASSERT_NO_FATAL_FAILURE stops this case when an ASSERT inside the lambda failed.
                ASSERT_NO_FATAL_FAILURE(planDe(e, plan));

                // In description order the articles come in no order of the file: a step that
                // goes on to the table reads a page at random for every row.
                if (byDescription) {
                    static const QRegularExpression perArticle(QStringLiteral(
                        "^(SCAN|SEARCH) (V_MA_ARTICULOS|p|STK_MA_ARTICULOS|STK_PRIMERO|s) "));
                    for (const QString& row : plan) {
                        // The fourth '|' column of a plan row holds the step's text.
                        const QString step = row.section(u'|', 3);
                        if (perArticle.match(step).hasMatch()) {
                            // Each step on an article-level table must be answered from an index
                            // alone.
                            EXPECT_TRUE(step.contains(QStringLiteral("COVERING INDEX")))
                                << step.toStdString();
                        }
                    }
                }
            }
        }
    }
    SCOPED_TRACE("RP_LISTAPRECIOSAC");
    EstadoImpresion analisis;
    analisis.ModoCompras = true;
    analisis.TipoLista = QStringLiteral("C");
    analisis.chkAnalisisCostos = 1;
    analisis.OptOrden << OpcionOrden { true, QStringLiteral("{v_ma_articulos.idarticulo}") };
    analisis.OptGROUP = { false, false, false, true };
    QStringList plan;
    // The cost analysis is only checked for sorting and materializing steps, not for covering
    // indexes.
    planDe(analisis, plan);
}

} // namespace
