/*
 * The fixture gives each test a temporary folder. The folder holds the report definitions and is
 * set as TEMP and as the system path. Its database is reached both through the program's
 * connection and through a separate SQLite connection that the test uses to seed and query.
 * Fixture members register a display, recorded outputs, a report control and a print service,
 * which stay in place for the test's life. Each case loads a fresh Ventana with carga, sets its
 * controls through the helpers, and presses a toolbar key. It then compares the text that comes
 * out, read from the mailed report file or from the recorded pages, with rows queried from the
 * database. Subclasses change only the catalogue size or open the main objects for direct
 * printing.
 */
#include <QCheckBox>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <array>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "formhelpers/Dll_DisplayQt.h"
#include "formhelpers/EstadoFormulario.h"
#include "formhelpers/FormularioModal.h"
#include "formhelpers/FrmMsgBox.h"
#include "platform/FileNames.h"
#include "platform/qt/CurlMail.h"
#include "platform/qt/SqliteText.h"
#include "pricelists/AnalisisCostos.h"
#include "pricelists/ImpresionPrecios.h"
#include "pricelists/Rp_Tarifolio.h"
#include "pricelists/TBarRep.h"
#include "reportengine/AdoReportDataSource.h"
#include "reportengine/CsvSink.h"
#include "reportengine/DefinitionLoader.h"
#include "reportengine/PageSink.h"
#include "reportengine/PageText.h"
#include "reportengine/ReportJob.h"
#include "reportengine/SelectionPlanner.h"
#include "reports/DLL_Print.h"
#include "reports/RT_Crystal2.h"
#include "reports/ReportEngineControl.h"
#include "reports/ReportOutputs.h"
#include "reports/SinkReportOutputs.h"
#include "sending/EnvioCorreoFormulario.h"
#include "sending/FrmEnviar.h"
#include "sending/eMailAux.h"
#include "services/Globales.h"
#include "support/CupsPrivado.h"
#include "support/FakeDialogs.h"
#include "support/FakeSystem.h"
#include "support/SmtpPeer.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include "VentanaDemoTest.h"

// The price list printed from the main window on a demo database, as the operator does it: the
// options set on the window's controls, a toolbar key pressed, and what comes out read back
// (the e-mail key's report file turned into a PDF and read with pdftotext; the screen and the
// printer through recorded outputs).
namespace {

// pdftotext -layout; empty text when it fails.
QString pdfText(const QString& pdf)
{
    // The "-" output argument makes pdftotext write the text to standard output, which is read
    // here.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // The wait is 30 seconds. A timeout or a nonzero exit gives an empty string, and callers treat
    // an empty string as a failed print.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The six-digit article codes that start the lines, in the order printed.
QStringList codes(const QString& text)
{
    QStringList out;
    // Compiled once. MultilineOption lets ^ match at every line start, so "  012345  Taladro"
    // yields 012345. A line whose first number is not exactly six digits followed by whitespace is
    // skipped.
    static const QRegularExpression line(
        QStringLiteral("^\\s*(\\d{6})\\s"), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(text); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// The Spanish (Argentina) locale groups thousands with dots and uses a decimal comma, so
// 1234567.89 gives "1.234.567,89", as the report prints it.
QString money(double value)
{
    return QLocale(QLocale::Spanish, QLocale::Argentina).toString(value, 'f', 2);
}

// A quantity as the stock column shows it: decimals only when there are any.
QString unidades(double value)
{
    // Trailing zeros are stripped, then a trailing comma. So 12.5 gives "12,50", then "12,5". 3
    // gives "3,00", then "3,", then "3". The comma stops the loop before it can reach the zeros of
    // 10.
    QString texto = money(value);
    while (texto.endsWith(u'0'))
        texto.chop(1);
    if (texto.endsWith(u','))
        texto.chop(1);
    return texto;
}

// A price with a surcharge in percent of up to two decimals, the exact product rounded once to
// cents, half away from zero.
double conRecargo(double precio, double porcentaje)
{
    // Both amounts become integers first: 19556.98 is 1955698 cents, and 12.75% is the factor
    // 11275 (ten-thousandths).
    const qint64 centavos = std::llround(precio * 100);
    const qint64 factor = std::llround((100 + porcentaje) * 100);
    // Adding 5000 before the integer division by 10000 rounds half up for a positive product.
    // 1955698 × 11275 = 22050494950, which becomes 2205049 cents, or 22.050,49. With -8.25%, 297 ×
    // 9175 = 2724975, which becomes 272 cents, or 2,72.
    return double((centavos * factor + 5000) / 10000) / 100.0;
}

// The preview and the printer as recorded outputs: where each print went and the text of its
// pages.
class SalidasGrabadas final : public ReportOutputs
{
public:
    // One print: the target the program asked for (its title is checked against the definition's
    // name) and the text of all its pages.
    struct Salida
    {
        ReportOutputTarget destino;
        QString texto;
    };
    // Appended in the order create is called. The sort test clears the list before each press and
    // expects exactly one entry after it.
    QList<Salida> salidas;

    std::unique_ptr<ReportOutput> create(const ReportOutputTarget& target, QString*) override
    {
        // The entry is appended first so that the recording can write straight into its text
        // through a reference.
        salidas.append({ target, QString() });
        return std::make_unique<Grabacion>(salidas.last().texto);
    }

private:
    // A single object serves as both the output and its page sink, so each page's items land in
    // the text of its own entry.
    class Grabacion final : public ReportOutput, public PageSink
    {
    public:
        explicit Grabacion(QString& texto)
            : m_texto(texto)
        {
        }
        PageSink* pageSink() override { return this; }
        bool finish(int, QString*) override { return true; }
        bool begin(const DocumentInfo&) override { return true; }
        // Each display item is turned into text with the deferred values applied, one line per
        // item. Items with no text are skipped.
        bool page(const PageDisplayList& page, const DocumentResources&,
            const DeferredValues* deferred) override
        {
            for (const DisplayItem& item : page.items) {
                const QString t = displayText(page, item, deferred);
                if (!t.isEmpty())
                    m_texto += t + u'\n';
            }
            return true;
        }
        bool finish(const DeferredValues&) override { return true; }

    private:
        QString& m_texto;
    };
};

// The main window on the test's demo database: the start-up only opens it.
class Ventana final : public Rp_Tarifolio
{
public:
    // Keeps the database file that the start-up override opens in place of the program's own
    // start-up.
    explicit Ventana(QString archivo)
        : m_archivo(std::move(archivo))
    {
    }

    // Looks up a child widget by object name. A missing one is recorded as a test failure that
    // names it.
    template <typename T> T* control(const char* nombre) const
    {
        T* c = findChild<T*>(QLatin1String(nombre));
        EXPECT_NE(c, nullptr) << nombre;
        return c;
    }
    void tilda(const char* nombre, bool tildada = true)
    {
        control<QCheckBox>(nombre)->setChecked(tildada);
    }
    // Finds the line edit whose DataField property matches, ignoring case, and sets the first one
    // found. A name that matches no field fails the test, so a misspelt field cannot pass
    // silently.
    void texto(const char* dataField, const QString& valor)
    {
        for (QLineEdit* campo : txtfields()) {
            if (campo->property("DataField")
                    .toString()
                    .compare(QLatin1String(dataField), Qt::CaseInsensitive)
                == 0) {
                campo->setText(valor);
                return;
            }
        }
        ADD_FAILURE() << "no field " << dataField;
    }
    // Ticks exactly the price columns given (0 the cost, 1 to 8 the classes).
    void columnas(std::initializer_list<int> tildadas)
    {
        // Sets every price checkbox, not just the listed ones: those not named are unticked, so
        // whatever the window held before does not leak into the case.
        for (int i = 0; i < ChkFiltro().size(); ++i)
            ChkFiltro()[i]->setChecked(
                std::find(tildadas.begin(), tildadas.end(), i) != tildadas.end());
    }
    // The grouping option by index. As the tables below use it: 0 section, 1 family, 2 supplier, 3
    // none.
    void agrupa(int opcion) { OptGROUP()[opcion]->setChecked(true); }
    // Lists `desde` to `hasta`, the price columns given, zero prices included.
    void lista(const char* desde, const char* hasta, std::initializer_list<int> tildadas)
    {
        texto("ListaDesde", QLatin1String(desde));
        texto("ListaHasta", QLatin1String(hasta));
        columnas(tildadas);
        tilda("chkIncluirEnCero");
    }
    // Ticks the items of a checked list whose text starts with one of `inicios`.
    void marca(const char* lista, const QStringList& inicios)
    {
        // Ticks every item whose text starts with any of the given prefixes, so "   4" picks the
        // entry listed under that code. It never unticks.
        QListWidget* l = control<QListWidget>(lista);
        for (int i = 0; i < l->count(); ++i) {
            for (const QString& inicio : inicios) {
                if (l->item(i)->text().startsWith(inicio))
                    l->item(i)->setCheckState(Qt::Checked);
            }
        }
    }
    void condicion(const QString& inicio)
    {
        // The last item that matches becomes current. The assertion fails the test when none
        // matched.
        QComboBox* combo = control<QComboBox>("CmbCpra_Vta");
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).startsWith(inicio))
                combo->setCurrentIndex(i);
        }
        ASSERT_TRUE(combo->currentText().startsWith(inicio));
    }
    // Emits the toolbar's click signal with the key's name, the same path a real click takes.
    void pulsa(const char* clave)
    {
        Q_EMIT control<TBarRep>("TBarRep1")->BotonClick(QLatin1String(clave));
    }

protected:
    // Opens the test's demo database instead of whatever the program opens at start-up.
    void IniciaAplicacion() override { testsupport::abreBaseDemo(m_archivo); }

private:
    QString m_archivo;
};

class ImpresionDesdeVentana : public testsupport::VentanaDemoTest
{
protected:
    // The demo catalogue size passed to the base fixture. Subclasses ask for 20000 or 120
    // articles.
    explicit ImpresionDesdeVentana(int articulos = 40)
        : VentanaDemoTest(articulos)
    {
    }

    void SetUp() override
    {
        VentanaDemoTest::SetUp();
        // A fatal failure in the base SetUp leaves nothing to configure.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("tmp")));
        // Files the program writes under TEMP land in the test's folder. porMensaje checks that
        // the report file is there.
        testsupport::environment().setVariable(
            QStringLiteral("TEMP"), m_dir.filePath(QStringLiteral("tmp")));
        // The definitions as the program folder holds them.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("reports")));
        // Every .rpt definition is copied from the shared folder into reports/ under the folder
        // that pPathSistema names.
        const QDir share(QStringLiteral(RP_SHARE_DIR "/reports"));
        for (const QString& rpt : share.entryList({ QStringLiteral("*.rpt") }))
            ASSERT_TRUE(
                QFile::copy(share.filePath(rpt), m_dir.filePath(QStringLiteral("reports/") + rpt)));
        // The trailing slash is needed because the program appends file names to this path
        // directly.
        m_reporte.pPathSistema = m_dir.path() + u'/';
        // The connection string names the test's database file as its DSN, with empty user and
        // password.
        m_globales.gCadenaODBC = QStringLiteral("DSN=") + m_file + QStringLiteral("; UID=; PWD=");
        // A unique connection name keeps the test's own connection apart from any other connection
        // in the process.
        m_sqlName = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_sqlName);
        db.setDatabaseName(m_file);
        // Opening the file and registering the SQLite text support must both succeed before any
        // seeding query runs.
        ASSERT_TRUE(db.open() && registerSqliteText(db));
    }

    void TearDown() override { QSqlDatabase::removeDatabase(m_sqlName); }

    // The parameter goes into the start-up state before the window loads; the tests pass "C" for
    // the purchase-side cases.
    std::unique_ptr<Ventana> carga(const QString& parametro = QString())
    {
        m_inicio.gParametroAdicional = parametro;
        auto ventana = std::make_unique<Ventana>(m_file);
        ventana->Form_Load();
        EXPECT_TRUE(m_objects.gDB.gOpenFlag);
        // The log is cleared after loading, so each check of shown messages counts only what the
        // case itself triggered.
        testsupport::messages().clear();
        return ventana;
    }

    // The mail work folder of a report mailed at the pinned time, and its files' base name.
    QString carpetaEnvio() const
    {
        // The clock is pinned, so every send in a test goes to the same folder: day-month-year,
        // then hour.minute.second.
        const QDateTime ahora = testsupport::pinnedNow();
        return m_dir.filePath(QStringLiteral("tmp/E-MAILS/ENVIOS/")
            + ahora.toString(QStringLiteral("dd-MM-yyyy")) + u'/'
            + ahora.toString(QStringLiteral("HH.mm.ss")));
    }
    QString baseEnvio() const
    {
        // The base name of the mailed files is the pinned time as HHmmss.
        return testsupport::pinnedNow().toString(QStringLiteral("HHmmss"));
    }

    // Presses the e-mail key and reads the report file it wrote as a PDF; empty text when no
    // file was written.
    QString porMensaje(Ventana& ventana)
    {
        ventana.pulsa("MENSAJE");
        // The e-mail key stores the path of the report file it wrote in this global. The path must
        // lie under the test's tmp/ folder and end in .RPT.
        const QString archivo = RT_Crystal2::gArchivoRptTemporal;
        EXPECT_TRUE(archivo.startsWith(m_dir.filePath(QStringLiteral("tmp/"))))
            << archivo.toStdString();
        EXPECT_TRUE(archivo.endsWith(QStringLiteral(".RPT"))) << archivo.toStdString();
        // No file means the request was refused before printing. The refusal test relies on this
        // empty result.
        if (!QFileInfo::exists(archivo))
            return QString();
        const QString pdf = m_dir.filePath(QStringLiteral("lista.pdf"));
        // An earlier lista.pdf is removed so that a failed export cannot be read as this one.
        QFile::remove(pdf);
        EXPECT_TRUE(RT_Crystal2::ExportarArchivoReporte(archivo, pdf, 31));
        // Deleting the report file keeps a later press that writes nothing from finding this one
        // through the unchanged global.
        QFile::remove(archivo);
        return pdfText(pdf);
    }

    // The rows of `sql` on the test's own connection, each row's columns joined by "|".
    QStringList rows(const QString& sql) const
    {
        // Runs on the test's own connection, not the program's. A NULL column comes out as an
        // empty string, which several checks use to tell a missing stock or price.
        QSqlQuery query(QSqlDatabase::database(m_sqlName));
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString();
        QStringList out;
        while (query.next()) {
            QStringList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << query.value(c).toString();
            out << row.join(u'|');
        }
        return out;
    }
    QString definition(const QString& name) const
    {
        return m_dir.filePath(QStringLiteral("reports/") + name + QStringLiteral(".rpt"));
    }

    // Runs the definition `report` alone on the open database: into a PDF whose text it
    // returns, or into the data file `csv` whose text it returns; empty text after a failure.
    QString print(const QString& report, const QString& selection, const QStringList& formulas,
        const QString& csv = QString(),
        const QStringList& sort = { QStringLiteral("+{v_ma_articulos.idarticulo}") })
    {
        // The job reads through the program's own open connection, with SQLite as the dialect.
        AdoReportDataSource source(m_objects.gDB.gCnn(), SqlDialect::SQLite);
        // Both sinks are built only when a CSV is asked for, and they must outlive the job run
        // below.
        std::optional<CsvSink> records;
        std::optional<NullPageSink> pages;
        ReportJobRequest request;
        request.definitionFile = definition(report);
        request.connection = &source;
        request.selection = selection;
        request.formulas = formulas;
        request.sortFields = sort;
        request.outputFile = m_dir.filePath(report + QStringLiteral(".pdf"));
        // For a CSV the job renders into a sink: the pages go to a NullPageSink built on the CSV
        // sink, and the records go to the CSV sink itself. Otherwise the job writes the PDF named
        // in outputFile.
        if (!csv.isEmpty()) {
            request.destination = ReportDestination::Sink;
            request.sink = &pages.emplace(&records.emplace(csv, QLocale()));
            request.records = &*records;
        }
        ReportJob job;
        // A refused job records its error under the definition's name and returns empty text.
        if (!job.run(request)) {
            ADD_FAILURE() << report.toStdString() << ": " << job.errorString().toStdString();
            return QString();
        }
        if (csv.isEmpty())
            return pdfText(request.outputFile);
        // The CSV sink must close successfully before its file is read back.
        EXPECT_TRUE(records->close()) << records->errorString().toStdString();
        return QString::fromUtf8(testsupport::readFile(csv));
    }
    void exec(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_sqlName));
        // The ASSERT ends only this helper. The failure is still recorded and the test goes on.
        ASSERT_TRUE(query.exec(sql)) << sql.toStdString();
    }

    static bool hasLine(const QString& text, const QString& pattern)
    {
        // MultilineOption lets a pattern anchored with ^ and $ match any single line of the text.
        return QRegularExpression(pattern, QRegularExpression::MultilineOption)
            .match(text)
            .hasMatch();
    }
    // Whether the printed line of the article of database row `fila` ends with these figures.
    static bool termina(const QString& texto, const QString& fila, const QStringList& cifras)
    {
        // Amounts are escaped because their thousands dots would otherwise match any character.
        QStringList escapadas;
        for (const QString& cifra : cifras)
            escapadas << QRegularExpression::escape(cifra);
        // For the row "012345|10.5|12" with figures 10,50 and 12,00 the pattern is ^\s*012345
        // .*\s10,50\s+12,00\s*$. The figures must be the last things on the line, in this order.
        return hasLine(texto,
            QStringLiteral("^\\s*%1 .*\\s%2\\s*$")
                .arg(fila.section(u'|', 0, 0), escapadas.join(QStringLiteral("\\s+"))));
    }

    QString m_sqlName;
    Dll_DisplayQt m_display;
    ScopedService<Dll_Display> m_displayService { m_display };
    SalidasGrabadas m_salidas;
    ScopedService<ReportOutputs> m_salidasService { m_salidas };
    ReportEngineControl m_control;
    ScopedService<ReportControl> m_controlService { m_control };
    DLL_Print m_reporte;
    ScopedService<DLL_Print> m_reporteService { m_reporte };
};

// The articles of sales list 1 that print, in code order: code, cost, classes 1 to 4 and 8.
const char* const PreciosLista1
    = "SELECT p.IdArticulo, p.COSTO, p.PRECIO1, p.PRECIO2, p.PRECIO3, p.PRECIO4, p.PRECIO8 "
      "FROM V_MA_PRECIOS p "
      "JOIN V_MA_ARTICULOS a ON a.IDARTICULO = p.IdArticulo "
      "WHERE p.IdLista = '   1' AND a.SUSPENDIDO = 0 %1 ORDER BY p.IdArticulo";

// Field i of a "|"-joined row, read as a double. An empty field from a NULL reads as 0.
double columna(const QString& row, int i)
{
    return row.section(u'|', i, i).toDouble();
}

// The window's state for the cost analysis by code of the lists or groups `listas`.
EstadoImpresion analisisPorCodigo(const QStringList& listas)
{
    EstadoImpresion e;
    e.ModoCompras = true;
    e.TipoLista = QStringLiteral("C");
    e.chkAnalisisCostos = 1;
    e.OptOrden << OpcionOrden { true, QStringLiteral("{v_ma_articulos.idarticulo}") };
    e.OptGROUP = { false, false, false, true };
    e.ListasAnalisis = listas;
    return e;
}

// The first column of each row: the article codes of a query's rows.
QStringList codigos(const QStringList& filas)
{
    QStringList out;
    for (const QString& fila : filas)
        out << fila.section(u'|', 0, 0);
    return out;
}

// The codes printed, in code order: for a list printed in groups.
QStringList ordenados(const QString& texto)
{
    QStringList out = codes(texto);
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(ImpresionDesdeVentana, sales_lists_print_what_the_window_asks_for)
{
    // Conditions of cents of a percent on class 4 of the first two articles: each price is the
    // exact product rounded once, never a product kept at four decimals first (19.556,98 x
    // 1,1275 = 22.050,49495 is 22.050,49; 2,97 x 0,9175 = 2,724975 is 2,72).
    exec(QStringLiteral(
        "INSERT INTO V_ta_Cpra_Vta (idCOND_CPRA_VTA, DESCRIPCION, PORCRECARGO) "
        "VALUES ('  90', 'Recargo fino', 12.75), ('  91', 'Descuento fino', -8.25)"));
    // The rows of PreciosLista1 are indexed as: 0 code, 1 cost, 2 class 1, 3 class 2, 4 class 3, 5
    // class 4, 6 class 8. columna uses these indexes below.
    const QStringList codigos1 = codigos(rows(QString::fromLatin1(PreciosLista1).arg(QString())));
    // More than ten articles keep the first-eight slices and the indexes 0 to 2 used below valid.
    ASSERT_GT(codigos1.size(), 10);
    // Two offers in list 1: the first article's in March, the second's from February to March.
    exec(QStringLiteral("UPDATE MA_PRECIOS SET FhOfertaDesde = NULL, FhOfertaHasta = NULL"));
    // Sets class 4 of the first two articles to the amounts of the worked example above. The first
    // article's offer covers one month; the second's starts a month earlier; both end together.
    for (const auto& [i, precio, mes] :
        { std::tuple { 0, "19556.98", "03" }, std::tuple { 1, "2.97", "02" } })
        exec(QStringLiteral("UPDATE MA_PRECIOS SET PRECIO4 = %1, FhOfertaDesde = '2024-%2-01 "
                            "00:00:00', FhOfertaHasta = '2024-03-31 00:00:00' WHERE IdLista = "
                            "'   1' AND IdArticulo = '%3'")
                 .arg(QLatin1String(precio), QLatin1String(mes), codigos1[i]));
    // Read again after the updates, so class 4 carries the seeded amounts.
    const QStringList lista1 = rows(QString::fromLatin1(PreciosLista1).arg(QString()));
    const QString empresa = QString::fromUtf8("Ferretería y Almacén El Progreso S.R.L.");
    // The articles of list 1 in warehouse 2 (or in none), with their stock there and class 1.
    const QStringList stock = rows(QStringLiteral(
        "SELECT p.IdArticulo, s.Stock, p.PRECIO1 FROM V_MA_PRECIOS p JOIN V_MA_ARTICULOS a ON "
        "a.IDARTICULO = p.IdArticulo LEFT JOIN STK_MA_ARTICULOS s ON s.IDARTICULO = a.IDARTICULO "
        "WHERE p.IdLista = '   1' AND a.SUSPENDIDO = 0 AND (s.DEPOSITO = '   2' OR "
        "s.DEPOSITO = '' OR s.DEPOSITO IS NULL) ORDER BY p.IdArticulo"));
    const QStringList deposito2 = codigos(stock);
    ASSERT_FALSE(deposito2.isEmpty());
    // Builds a prepare step for the offer cases. The inner lambda copies the two date pointers,
    // because it is called after this call returns.
    const auto ofertas = [](const char* desde, const char* hasta) {
        return [=](Ventana& v) {
            v.lista("1", "1", { 1 });
            v.tilda("ChkArticulosEnOferta");
            v.texto("OfDesde", QLatin1String(desde));
            v.texto("OfHasta", QLatin1String(hasta));
        };
    };

    // One window per case: prepara sets its controls, the e-mail key prints, and revisa checks the
    // PDF text.
    const struct
    {
        const char* caso;
        std::function<void(Ventana&)> prepara;
        std::function<void(const QString& texto, const Ventana& ventana)> revisa;
    } casos[] = {
        { "cost and class 1 of list 1, closing up the hidden columns",
            [](Ventana& v) {
                v.lista("1", "1", { 0, 1 });
            },
            [&](const QString& t, const Ventana& v) {
                EXPECT_TRUE(t.contains(empresa));
                EXPECT_TRUE(t.contains(QStringLiteral("Lista de Precios")));
                EXPECT_TRUE(t.contains(QStringLiteral("Página 1 de ")));
                // The list's header line: its code followed by its name.
                EXPECT_TRUE(hasLine(t, QStringLiteral("^\\s*1\\s+Lista Minorista")));
                EXPECT_TRUE(t.contains(QStringLiteral("Costo")));
                EXPECT_TRUE(t.contains(v.ChkFiltro()[1]->text()));
                EXPECT_FALSE(t.contains(v.ChkFiltro()[2]->text()));
                EXPECT_FALSE(t.contains(QStringLiteral("Stock")));
                // Equality with every code of the list, in code order, shows that no article was
                // dropped and none repeated.
                EXPECT_EQ(codes(t), codigos1);
                // Cost and class 1 side by side at the end of the line.
                for (const QString& row : lista1.mid(0, 8))
                    EXPECT_TRUE(termina(t, row, { money(columna(row, 1)), money(columna(row, 2)) }))
                        << row.toStdString();
            } },
        { "grouped by section with a condition's surcharge on class 2",
            [](Ventana& v) {
                v.lista("1", "1", { 2 });
                v.agrupa(0);
                v.condicion(QStringLiteral("Tarjeta de crédito 3 cuotas"));
            },
            [&](const QString& t, const Ventana&) {
                // The header gives the condition with its percentage.
                EXPECT_TRUE(
                    t.contains(QStringLiteral("Condición: Tarjeta de crédito 3 cuotas (12.5%)")))
                    << t.left(2000).toStdString();
                // The description already carries the percentage: the header says it once.
                EXPECT_FALSE(t.contains(QStringLiteral("recargo")));
                EXPECT_FALSE(t.contains(QStringLiteral("Costo")));
                // Every section of the list's articles heads its group.
                for (const QString& rubro :
                    rows(QStringLiteral("SELECT DISTINCT TRIM(r.Descripcion) FROM V_MA_PRECIOS p "
                                        "JOIN V_MA_ARTICULOS a ON a.IDARTICULO = p.IdArticulo "
                                        "JOIN V_TA_RUBROS r ON r.IdRubro = a.idrubro "
                                        "WHERE p.IdLista = '   1' AND a.SUSPENDIDO = 0")))
                    EXPECT_TRUE(t.contains(rubro)) << rubro.toStdString();
                EXPECT_EQ(ordenados(t), codigos1);
                // Class 2 (field 3) with 12.5% added, rounded as conRecargo does.
                for (const QString& row : lista1.mid(0, 8))
                    EXPECT_TRUE(termina(t, row, { money(conRecargo(columna(row, 3), 12.5)) }))
                        << row.toStdString();
            } },
        { "a warehouse found adds its stock",
            [](Ventana& v) {
                v.lista("1", "1", { 1 });
                v.texto("Deposito", QStringLiteral("2"));
                // The test fills the warehouse description label itself; the case names this
                // situation a warehouse found.
                v.control<QLabel>("lblDescDep")->setText(QString::fromUtf8("Salón de Ventas"));
            },
            [&](const QString& t, const Ventana&) {
                EXPECT_TRUE(t.contains(QStringLiteral("Stock")));
                EXPECT_EQ(codes(t), deposito2);
                for (const QString& row : stock.mid(0, 8)) {
                    // An article with no stock row has no quantity to check here.
                    if (row.section(u'|', 1, 1).isEmpty())
                        continue;
                    EXPECT_TRUE(
                        termina(t, row, { unidades(columna(row, 1)), money(columna(row, 2)) }))
                        << row.toStdString();
                }
            } },
        { "selective by supplier: class 4 and one column per condition",
            [](Ventana& v) {
                // Class 4 with one extra column for each condition ticked, grouped by supplier.
                v.lista("1", "1", { 4 });
                v.tilda("ChkSelectivo");
                v.agrupa(2);
                v.marca("lstCondiciones",
                    { QStringLiteral("Recargo fino"), QStringLiteral("Descuento fino"),
                        QStringLiteral("Tarjeta de crédito 3 cuotas") });
            },
            [&](const QString& t, const Ventana& v) {
                EXPECT_TRUE(t.contains(v.ChkFiltro()[4]->text()));
                // The captions wrap in their columns rather than being cut.
                EXPECT_TRUE(t.contains(QRegularExpression(
                    QStringLiteral("Tarjeta de\\s.*crédito 3 cuotas\\s+.*\\(12\\.5%\\)"),
                    QRegularExpression::DotMatchesEverythingOption)));
                EXPECT_EQ(ordenados(t), codigos1);
                for (const QString& row : lista1) {
                    const double p4 = columna(row, 5);
                    // The line ends with class 4, then the three conditions in the order the list
                    // shows them: 12.5%, 12.75%, -8.25%.
                    EXPECT_TRUE(termina(t, row,
                        { money(p4), money(conRecargo(p4, 12.5)), money(conRecargo(p4, 12.75)),
                            money(conRecargo(p4, -8.25)) }))
                        << row.toStdString();
                }
                // The first article's 19.556,98 gives 22.050,49 at 12.75% and 17.943,53 at -8.25%,
                // side by side. The second article's 2,97 gives 3,35 and 2,72.
                EXPECT_TRUE(hasLine(t, QStringLiteral("\\s22\\.050,49\\s+17\\.943,53\\s")));
                EXPECT_TRUE(hasLine(t, QStringLiteral("\\s3,35\\s+2,72\\s")));
            } },
        { "zero prices left out, margins over cost",
            [](Ventana& v) {
                v.texto("ListaDesde", QStringLiteral("1"));
                v.texto("ListaHasta", QStringLiteral("1"));
                v.columnas({ 0, 3 });
                // With zero prices excluded, an article prints only when one of its two shown
                // columns is nonzero.
                v.tilda("chkIncluirEnCero", false);
                v.tilda("chkIncluirMargen");
            },
            [&](const QString& t, const Ventana&) {
                QStringList conPrecio;
                for (const QString& row : lista1) {
                    // Cost is field 1 and class 3 is field 4, the only columns ticked.
                    if (columna(row, 1) != 0 || columna(row, 4) != 0)
                        conPrecio << row.section(u'|', 0, 0);
                }
                EXPECT_EQ(codes(t), conPrecio);
                // Under each price its margin over cost.
                for (const QString& row : lista1.mid(0, 8)) {
                    const double costo = columna(row, 1);
                    if (costo <= 0)
                        continue;
                    // The margin is (price - cost) × 100 / cost: a cost of 100 and a price of 130
                    // give 30,00. It must stand alone on the line right under the article's line.
                    const double margen = (columna(row, 4) - costo) * 100.0 / costo;
                    EXPECT_TRUE(t.contains(
                        QRegularExpression(QStringLiteral("^\\s*%1 .*\\n\\s+%2\\s*$")
                                               .arg(row.section(u'|', 0, 0),
                                                   QRegularExpression::escape(money(margen))),
                            QRegularExpression::MultilineOption)))
                        << row.toStdString();
                }
            } },
        { "one list per page",
            [](Ventana& v) {
                v.lista("1", "2", { 1 });
                v.tilda("ChkListaPPagina");
            },
            [&](const QString& t, const Ventana&) {
                bool primera = false;
                bool segunda = false;
                // pdftotext separates pages with form feeds.
                for (const QString& pagina : t.split(u'\f', Qt::SkipEmptyParts)) {
                    const bool l1 = hasLine(pagina, QStringLiteral("^\\s*1\\s+Lista Minorista"));
                    const bool l2 = hasLine(pagina, QStringLiteral("^\\s*2\\s+Lista Mayorista"));
                    // No page may show both list headers, and each header must appear on some
                    // page.
                    EXPECT_FALSE(l1 && l2);
                    primera = primera || l1;
                    segunda = segunda || l2;
                }
                EXPECT_TRUE(primera && segunda);
            } },
        // The summary margin is one more column right after the shown prices, ten at most.
        { "summary margin after the shown prices",
            [](Ventana& v) {
                v.lista("1", "1", { 0, 3 });
                v.tilda("chkIncluirMargen");
                v.tilda("chkMargenResumido");
            },
            [&](const QString& t, const Ventana&) {
                // The caption "Margen %" closes the header line, after the caption of the last
                // shown price.
                EXPECT_TRUE(hasLine(t, QStringLiteral("Costo\\s+\\S.*\\s+Margen %\\s*$")));
                for (const QString& row : lista1.mid(0, 8)) {
                    const double costo = columna(row, 1);
                    // With no positive cost the margin is expected as 0,00.
                    const double margen = costo > 0 ? (columna(row, 4) - costo) * 100.0 / costo : 0;
                    EXPECT_TRUE(
                        termina(t, row, { money(costo), money(columna(row, 4)), money(margen) }))
                        << row.toStdString();
                }
            } },
        { "summary margin after all nine columns",
            [](Ventana& v) {
                v.lista("1", "1", { 0, 1, 2, 3, 4, 5, 6, 7, 8 });
                v.tilda("chkIncluirMargen");
                v.tilda("chkMargenResumido");
            },
            [&](const QString& t, const Ventana&) {
                for (const QString& row : lista1.mid(0, 8)) {
                    const double costo = columna(row, 1);
                    // With all nine columns the margin is taken against class 1 (field 2), and it
                    // follows class 8 (field 6) at the end of the line.
                    const double margen = costo > 0 ? (columna(row, 2) - costo) * 100.0 / costo : 0;
                    EXPECT_TRUE(termina(t, row, { money(columna(row, 6)), money(margen) }))
                        << row.toStdString();
                }
            } },
        { "offers within both dates", ofertas("01/03/2024", "31/03/2024"),
            [&](const QString& t, const Ventana&) {
                // Only the first article's offer lies inside these bounds; the second's begins a
                // month before them.
                EXPECT_EQ(codes(t), QStringList { codigos1[0] });
            } },
        { "offers starting on a date", ofertas("01/02/2024", ""),
            [&](const QString& t, const Ventana&) {
                // As the expectation shows, the lower bound alone keeps only the second article,
                // whose offer starts on that day, and drops the first, whose offer starts a month
                // later.
                EXPECT_EQ(codes(t), QStringList { codigos1[1] });
            } },
        { "offers with no dates: every article with an offer period", ofertas("", ""),
            [&](const QString& t, const Ventana&) { EXPECT_EQ(codes(t), codigos1.mid(0, 2)); } },
        { "labels with the first ticked class",
            [](Ventana& v) {
                v.lista("1", "1", { 2, 5 });
                v.tilda("ChkEtiquetas");
            },
            [&](const QString& t, const Ventana&) {
                // Three labels across a line: a row of codes, then a row of class 2 prices (field
                // 3), the first class ticked of 2 and 5.
                EXPECT_TRUE(hasLine(t,
                    QStringLiteral("Cód\\. %1\\s+Cód\\. %2\\s+Cód\\. %3")
                        .arg(codigos1[0], codigos1[1], codigos1[2])));
                EXPECT_TRUE(hasLine(t,
                    QStringLiteral("\\$ %1\\s+\\$ %2\\s+\\$ %3")
                        .arg(QRegularExpression::escape(money(columna(lista1[0], 3))),
                            QRegularExpression::escape(money(columna(lista1[1], 3))),
                            QRegularExpression::escape(money(columna(lista1[2], 3))))));
            } },
        // Warehouse 2 is no article's first: its rows must not be taken for repeats.
        { "labels of a warehouse found: each of its articles",
            [](Ventana& v) {
                v.lista("1", "1", { 1 });
                v.tilda("ChkEtiquetas");
                v.texto("Deposito", QStringLiteral("2"));
                v.control<QLabel>("lblDescDep")->setText(QString::fromUtf8("Salón de Ventas"));
            },
            [&](const QString& t, const Ventana&) {
                // Each label's code after "Cód.", in print order, must equal the warehouse query's
                // codes, including articles with no stock row there.
                QStringList etiquetas;
                static const QRegularExpression codigo(QStringLiteral("Cód\\. (\\S+)"));
                for (auto it = codigo.globalMatch(t); it.hasNext();)
                    etiquetas << it.next().captured(1);
                EXPECT_EQ(etiquetas, deposito2);
            } },
    };

    // A fresh window for each case keeps one case's settings out of the next. No message box may
    // appear.
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const auto ventana = carga();
        caso.prepara(*ventana);

        const QString texto = porMensaje(*ventana);

        // A case that prints only blanks fails here, before its checks run.
        ASSERT_FALSE(texto.trimmed().isEmpty());
        caso.revisa(texto, *ventana);
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    }
}

// Every definition the window chooses, on articles priced from a cent to the largest amount the
// lists hold and described in 60 characters: each amount printed whole (as the database has it),
// no margin line starting a page without its article, the group headers on continued pages.
TEST_F(
    ImpresionDesdeVentana, every_definition_prints_amounts_whole_and_keeps_its_records_and_headers)
{
    // Runs as a retail business, whose purchase lists drop articles suspended for purchases.
    exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'SI' WHERE CLAVE = 'RETAIL'"));
    // Sixty-character descriptions alternate by row parity, so every list has to fit or cut both
    // of them.
    exec(QStringLiteral("UPDATE V_MA_ARTICULOS SET Descripcion = CASE WHEN rowid % 2 = 0 THEN "
                        "'Taladro percutor inalambrico 18 V con bateria y maletin azul' ELSE "
                        "'Amoladora angular profesional 115 mm con disco y llave cinco' END"));
    // Three articles not suspended either way and priced in lists 1, 4 and 20, the lists these
    // cases read.
    const QStringList extremos = rows(QStringLiteral(
        "SELECT a.IDARTICULO FROM V_MA_ARTICULOS a WHERE SUSPENDIDO = 0 AND SUSPENDIDOC = 0 "
        "AND (SELECT COUNT(*) FROM MA_PRECIOS p WHERE p.IdArticulo = a.IDARTICULO "
        "AND p.IdLista IN ('   1', '   4', '  20')) = 3 ORDER BY 1 LIMIT 3"));
    ASSERT_EQ(extremos.size(), 3);
    // The largest amount, one cent and a middle amount. The largest must print as 999.999.999,99
    // with no overflow marks.
    const char* const importes[] = { "999999999.99", "0.01", "1234567.89" };
    // Every price column and the cost get the same amount, so whichever column a definition shows
    // holds it.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral(
            "UPDATE MA_PRECIOS SET COSTO = %1, PRECIO1 = %1, PRECIO2 = %1, PRECIO3 = %1, "
            "PRECIO4 = %1, PRECIO5 = %1, PRECIO6 = %1, PRECIO7 = %1, PRECIO8 = %1 "
            "WHERE IdArticulo = '%2'")
                 .arg(QLatin1String(importes[i]), extremos[i]));
    // A retail business's purchase lists leave out what is suspended for purchases.
    const QString deCompra = QStringLiteral(
        "SELECT p.IdArticulo FROM V_MA_PRECIOS p JOIN V_MA_ARTICULOS a ON a.IDARTICULO = "
        "p.IdArticulo WHERE p.IdLista = '  20' AND a.SUSPENDIDO = 0 AND a.SUSPENDIDOC %1 0 "
        "ORDER BY p.IdArticulo");
    // Purchasable and purchase-suspended articles of list 20. The latter must exist for the
    // exclusion check to mean anything.
    const QStringList comprables = rows(deCompra.arg(QStringLiteral("=")));
    const QStringList suspendidosC = rows(deCompra.arg(QStringLiteral("<>")));
    ASSERT_FALSE(suspendidosC.isEmpty());

    // Every column of one list; the sales lists with their margin lines.
    const auto lista = [](const char* codigo) {
        return [codigo](Ventana& v) {
            v.lista(codigo, codigo, { 0, 1, 2, 3, 4, 5, 6, 7, 8 });
            v.tilda("chkIncluirMargen");
        };
    };
    const auto ventas = lista("1");
    const auto compras = lista("20");
    // The sales list narrowed to class 4, made selective, with one condition column.
    const auto selectiva = [&](Ventana& v) {
        ventas(v);
        v.columnas({ 4 });
        v.tilda("ChkSelectivo");
        v.marca("lstCondiciones", { QStringLiteral("Contado efectivo") });
    };
    const struct
    {
        const char* reporte;
        const char* parametro;
        int agrupamiento; // 3: none
        std::function<void(Ventana&)> prepara;
        // The shown column is read back below from list 20 on the purchase side and from list 1
        // otherwise.
        const char* precio; // the database's column the list shows for the seeded articles
    } casos[] = {
        { "RP_ListaPrecios", "", 3, ventas, "PRECIO1" },
        { "RP_ListaPreciosRubro", "", 0, ventas, "PRECIO1" },
        { "RP_ListaPreciosFamilia", "", 1, ventas, "PRECIO1" },
        { "RP_ListaPreciosProveedor", "", 2, ventas, "PRECIO1" },
        { "RP_ListaPrecios_Sel", "", 3, selectiva, "PRECIO4" },
        { "RP_ListaPreciosRubro_Sel", "", 0, selectiva, "PRECIO4" },
        { "RP_ListaPreciosFamilia_Sel", "", 1, selectiva, "PRECIO4" },
        { "RP_ListaPreciosProveedor_Sel", "", 2, selectiva, "PRECIO4" },
        { "RP_ListaPreciosDescRecPN", "C", 3, compras, "PRECIO1" },
        { "RP_ListaPreciosDescRecPNRubro", "C", 0, compras, "PRECIO1" },
        { "RP_ListaPreciosDescRecPNFamilia", "C", 1, compras, "PRECIO1" },
        { "RP_ListaPreciosDescRecPNProveedor", "C", 2, compras, "PRECIO1" },
        { "RP_LISTAPRECIOSAC", "C", 3,
            [](Ventana& v) {
                v.tilda("chkAnalisisCostos");
                v.marca("LstListas", { QStringLiteral("   4") });
            },
            "PRECIO4" },
        { "MA_PRE2", "", 3,
            [&](Ventana& v) {
                ventas(v);
                v.columnas({ 1 });
                v.tilda("ChkEtiquetas");
            },
            "PRECIO1" },
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.reporte);
        const auto ventana = carga(QLatin1String(caso.parametro));
        // The grouping is set before prepare, so it is in place whatever prepare ticks.
        ventana->agrupa(caso.agrupamiento);
        caso.prepara(*ventana);

        const QString texto = porMensaje(*ventana);

        ASSERT_FALSE(texto.isEmpty());
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        const bool etiquetas = QLatin1String(caso.reporte) == QLatin1String("MA_PRE2");
        const bool analisis = QLatin1String(caso.reporte) == QLatin1String("RP_LISTAPRECIOSAC");
        // The definition chosen prints its own title (one that others extend, not theirs);
        // labels have none.
        const QString titulo = QString::fromUtf8(
            testsupport::readFile(
                m_dir.filePath(QStringLiteral("reports/%1.rpt").arg(QLatin1String(caso.reporte)))))
                                   .section(QStringLiteral("title=\""), 1)
                                   .section(u'"', 0, 0);
        // The title must appear and must not be followed by " por " or " de ", so a shorter title
        // is not matched inside a longer one that continues that way.
        EXPECT_TRUE(etiquetas
            || hasLine(
                texto, QRegularExpression::escape(titulo) + QStringLiteral("(?!\\s+(por|de) )")))
            << titulo.toStdString();
        // The purchase-side lists other than the analysis must leave out each purchase-suspended
        // article. Grouped by supplier, exactly the purchasable articles print.
        if (caso.parametro[0] && !analisis) {
            const QStringList impresos = ordenados(texto);
            for (const QString& suspendido : suspendidosC)
                EXPECT_FALSE(impresos.contains(suspendido)) << suspendido.toStdString();
            if (caso.agrupamiento == 2) {
                EXPECT_EQ(impresos, comprables);
            }
        }
        // value(0) gives an empty price when the article has no row in that list.
        for (const QString& articulo : extremos) {
            const QString precio
                = rows(QStringLiteral("SELECT %1 FROM MA_PRECIOS WHERE IdArticulo = '%2' "
                                      "AND IdLista = '%3'")
                           .arg(QLatin1String(caso.precio), articulo,
                               QLatin1String(caso.parametro[0] ? "  20" : "   1")))
                      .value(0);
            // Labels show their code and price on lines of their own.
            const QString patron = etiquetas
                ? QStringLiteral("\\$ %1(\\s|$)")
                      .arg(QRegularExpression::escape(money(precio.toDouble())))
                : QStringLiteral("^\\s*%1 .*\\s%2(\\s|$)")
                      .arg(articulo, QRegularExpression::escape(money(precio.toDouble())));
            // The analysis prints the prices of its work table, so the seeded amounts are not
            // looked for there.
            if (!analisis) {
                EXPECT_TRUE(hasLine(texto, patron))
                    << articulo.toStdString() << " " << precio.toStdString();
            }
        }
        EXPECT_FALSE(texto.contains(QStringLiteral("##"))) << "an amount did not fit its column";
        // A description is cut between words, never inside one.
        static const QRegularExpression palabras(QStringLiteral("(Taladro|Amoladora)( \\S+)*"));
        for (auto it = palabras.globalMatch(texto); it.hasNext();) {
            const QString impreso = it.next().captured(0);
            EXPECT_TRUE(
                QStringLiteral("Taladro percutor inalambrico 18 V con bateria y maletin azul")
                    .startsWith(impreso)
                || QStringLiteral("Amoladora angular profesional 115 mm con disco y llave cinco")
                       .startsWith(impreso))
                << impreso.toStdString();
        }
        if (etiquetas)
            continue;
        // Labels are not checked page by page.
        const QStringList paginas = texto.split(u'\f', Qt::SkipEmptyParts);
        for (int p = 0; p < paginas.size(); ++p) {
            const QStringList lineas = paginas[p].split(u'\n');
            // Above the page's first article, no line of numbers alone: a margin line there
            // would have left its article on the page before. (The analysis has none, and its
            // heading names lists by code.)
            for (const QString& linea : analisis ? QStringList() : lineas) {
                // Lines are scanned only down to the page's first article line.
                if (QRegularExpression(QStringLiteral("^\\s*\\d{6}\\s")).match(linea).hasMatch())
                    break;
                // A non-blank line of digits, spaces, dots, commas and minus signs above the first
                // article is taken for a margin line.
                EXPECT_FALSE(
                    QRegularExpression(QStringLiteral("^[\\s\\d.,-]+$")).match(linea).hasMatch()
                    && !linea.trimmed().isEmpty())
                    << "page " << p + 1 << ": " << linea.toStdString();
            }
            // Each page after the first must repeat the group header marked "(continuación)". For
            // the analysis it must repeat its "P. Venta" column heading.
            if (p > 0) {
                EXPECT_TRUE(paginas[p].contains(
                    analisis ? QStringLiteral("P. Venta") : QStringLiteral("(continuación)")))
                    << "page " << p + 1;
            }
        }
    }
}

TEST_F(ImpresionDesdeVentana, the_printer_key_prints_on_the_default_queue_of_the_print_server)
{
    testsupport::CupsPrivado cups;
    // When no private print server could be started, the test is skipped, unless the environment
    // marks a build service.
    if (!cups.iniciado()) {
        // A build service has its print server: a missing one there is a failure, not a skip.
        ASSERT_NE(qEnvironmentVariable("CI"), QStringLiteral("true"))
            << cups.motivo().toStdString();
        GTEST_SKIP() << "no print server here: " << cups.motivo().toStdString();
    }
    // Registered for this test only. The PDF is expected from the print server, so the printer
    // key's output has to reach it through these outputs.
    SinkReportOutputs impresoras;
    const ScopedService<ReportOutputs> impresorasService(impresoras);
    const auto ventana = carga();
    // List 2 with class 1; the check below looks for its name, "Lista Mayorista".
    ventana->texto("ListaDesde", QStringLiteral("2"));
    ventana->texto("ListaHasta", QStringLiteral("2"));
    ventana->columnas({ 1 });

    ventana->pulsa("IMPRESORA");

    // Waits for the PDF the server writes for the default queue. An empty path means none arrived.
    const QString pdf = cups.esperaPdf();
    ASSERT_FALSE(pdf.isEmpty());
    const QString texto = pdfText(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Lista Mayorista"))) << texto.left(400).toStdString();
    EXPECT_FALSE(codes(texto).isEmpty());
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

// Ungrouped, each sort prints on the screen in its order, in each mode (each grouping's own
// definition is the printed definitions' test).
TEST_F(ImpresionDesdeVentana, every_sort_prints_on_the_screen_in_its_order)
{
    // One mode each: a sales list, the selective sales list, a purchase list and the purchase-side
    // analysis, with the definition each must print.
    const struct
    {
        const char* parametro;
        const char* lista;
        bool selectivo;
        bool analisis;
        const char* reporte;
    } modos[] = {
        { "", "1", false, false, "RP_ListaPrecios" },
        { "", "1", true, false, "RP_ListaPrecios_Sel" },
        { "C", "20", false, false, "RP_ListaPrecios" },
        { "C", "20", false, true, "RP_LISTAPRECIOSAC" },
    };
    for (const auto& modo : modos) {
        const auto ventana = carga(QLatin1String(modo.parametro));
        ventana->lista(modo.lista, modo.lista, { 1, 4 });
        ventana->tilda("ChkSelectivo", modo.selectivo);
        // The analysis is built for list 4 in the work table, keyed by the session user.
        if (modo.analisis) {
            ventana->tilda("chkAnalisisCostos");
            ventana->marca("LstListas", { QStringLiteral("   4") });
        }
        // The articles the list holds, and the order key of an article for each sort field.
        const QString tabla
            = modo.analisis ? QStringLiteral("AUX_ANALISISCOSTOS") : QStringLiteral("V_MA_PRECIOS");
        // List codes are right-justified to four characters, so "1" becomes "   1". The purchase
        // side also leaves out articles suspended for purchases.
        const QString filtro = modo.analisis
            ? QStringLiteral("x.USUARIO = 'ADMIN/PUESTO01'")
            : QStringLiteral("x.IdLista = '%1'%2")
                  .arg(QString::fromLatin1(modo.lista).rightJustified(4),
                      modo.parametro[0] ? QStringLiteral(" AND a.SUSPENDIDOC = 0") : QString());
        // Every order option the window has, checked one at a time on the same window.
        for (int orden = 0; orden < ventana->OptOrden().size(); ++orden) {
            SCOPED_TRACE(
                QStringLiteral("%1 %2").arg(QLatin1String(modo.reporte)).arg(orden).toStdString());
            ventana->OptOrden()[orden]->setChecked(true);
            // Cleared so that exactly one recorded output must come from this press.
            m_salidas.salidas.clear();

            ventana->pulsa("PANTALLA");

            ASSERT_EQ(m_salidas.salidas.size(), 1);
            EXPECT_EQ(m_salidas.salidas[0].destino.title, QLatin1String(modo.reporte));
            // The articles come in the chosen order (ties in any order).
            const QString campo
                = ventana->OptOrden()[orden]->property("Tag").toString().section(u'.', 1).chopped(
                    1);
            QStringList esperadas;
            QHash<QString, QString> claves;
            // Expected order keys, sorted by key and then by code.
            for (const QString& f :
                rows(QStringLiteral("SELECT a.IDARTICULO, a.%1 FROM V_MA_ARTICULOS a JOIN %2 x "
                                    "ON x.IdArticulo = a.IDARTICULO WHERE %3 AND a.SUSPENDIDO "
                                    "= 0 ORDER BY 2, 1")
                         .arg(campo, tabla, filtro))) {
                esperadas << f.section(u'|', 1);
                claves.insert(f.section(u'|', 0, 0), f.section(u'|', 1));
            }
            QStringList impresas;
            // Printed codes are mapped to their keys, with "?" for a code the query lacks.
            // Comparing keys instead of codes lets ties come in any order.
            for (const QString& c : codes(m_salidas.salidas[0].texto))
                impresas << claves.value(c, QStringLiteral("?"));
            EXPECT_EQ(impresas, esperadas);
        }
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    }
}

TEST_F(ImpresionDesdeVentana, a_refused_request_prints_nothing_after_its_message)
{
    // The database refuses the cost analysis's rows of one article.
    const QString rechazado = rows(
        QStringLiteral(
            "SELECT p.IdArticulo FROM V_MA_PRECIOS p JOIN V_MA_ARTICULOS a ON a.IDARTICULO = "
            "p.IdArticulo WHERE p.IdLista = '   4' AND a.SUSPENDIDO = 0 ORDER BY p.IdArticulo "
            "LIMIT 1 OFFSET 3"))
                                  .value(0);
    ASSERT_FALSE(rechazado.isEmpty());
    const struct
    {
        const char* caso;
        std::function<void(Ventana&)> prepara;
        const char* titulo;
        const char* mensaje;
        // By default a case runs on the sales side and answers one box with Ok.
        const char* parametro = "";
        std::vector<int> respuestas = { Msg::Ok };
    } casos[] = {
        { "section bounds the wrong way round",
            [](Ventana& v) {
                v.texto("RubroDesde", QStringLiteral("Z"));
                v.texto("RubroHasta", QStringLiteral("A"));
            },
            "Aviso al Operador", "Desde Mayor que Hasta, Campo : {v_ma_articulos.idrubro}" },
        { "an offer start that is no date",
            [](Ventana& v) {
                v.tilda("ChkArticulosEnOferta");
                v.texto("OfDesde", QStringLiteral("31/02/2024"));
            },
            "Aviso al Operador", "Fecha Desde de Articulos en Oferta incorrecta: \"31/02/2024\"" },
        { "an offer end that is no date",
            [](Ventana& v) {
                v.tilda("ChkArticulosEnOferta");
                v.texto("OfDesde", QString());
                v.texto("OfHasta", QStringLiteral("mañana"));
            },
            "Aviso al Operador", "Fecha Hasta de Articulos en Oferta incorrecta: \"mañana\"" },
        { "no grouping chosen",
            [](Ventana& v) {
                // Turning off auto-exclusivity is the only way to leave every grouping option
                // unticked.
                for (QRadioButton* opcion : v.OptGROUP()) {
                    opcion->setAutoExclusive(false);
                    opcion->setChecked(false);
                }
            },
            "Error", "DEBE seleccionar un tipo de listado" },
        // Retried, then abandoned: no rows of the analysis are left for a print.
        { "a cost analysis the database refuses",
            [&](Ventana& v) {
                // The trigger aborts the work-table insert for that one article with the message
                // the box must show.
                exec(QStringLiteral("CREATE TRIGGER rechaza BEFORE INSERT ON AUX_ANALISISCOSTOS "
                                    "WHEN NEW.IDARTICULO = '%1' BEGIN SELECT "
                                    "RAISE(ABORT, 'fila rechazada'); END")
                         .arg(rechazado));
                v.tilda("chkAnalisisCostos");
                v.marca("LstListas", { QStringLiteral("   4") });
            },
            "Aviso al Operador", "fila rechazada", "C", { Msg::Retry, Msg::Abort } },
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const auto ventana = carga(QLatin1String(caso.parametro));
        caso.prepara(*ventana);
        // Answers are queued before the press, in the order the boxes will ask.
        for (int respuesta : caso.respuestas)
            testsupport::messages().answer(respuesta);

        // An empty result means no report file was written.
        EXPECT_TRUE(porMensaje(*ventana).isEmpty());

        // One box per answer, each with the case's title and message text.
        ASSERT_EQ(testsupport::messages().shown().size(), qsizetype(caso.respuestas.size()));
        for (const auto& caja : testsupport::messages().shown()) {
            EXPECT_EQ(caja.title, QLatin1String(caso.titulo));
            EXPECT_TRUE(caja.text.contains(QString::fromUtf8(caso.mensaje)))
                << caja.text.toStdString();
        }
    }
    // Refers to the last case, the analysis: its box offers abort, retry and ignore, in the
    // critical style.
    EXPECT_EQ(testsupport::messages().shown().last().style, Msg::AbortRetryIgnore + Msg::Critical);
    // After the abort the work table holds no rows of the session user.
    EXPECT_TRUE(rows(QStringLiteral("SELECT IDARTICULO FROM AUX_ANALISISCOSTOS "
                                    "WHERE USUARIO = 'ADMIN/PUESTO01'"))
                    .isEmpty());
    // Nothing was shown and nothing reached the outputs.
    EXPECT_EQ(m_display.formulario(), nullptr);
    EXPECT_TRUE(m_salidas.salidas.isEmpty());
}

// The cost analysis in purchase mode: the work table filled for the chosen lists and printed
// with its rows.
TEST_F(ImpresionDesdeVentana, cost_analysis_prints_each_lists_price_utility_and_offer)
{
    // An offer in list 4 that the print must show, and a row of another user that it must not.
    const QString articulo
        = rows(QStringLiteral(
                   "SELECT p.IdArticulo FROM V_MA_PRECIOS p JOIN V_MA_ARTICULOS a ON a.IDARTICULO "
                   "= p.IdArticulo "
                   "WHERE p.IdLista = '   4' AND a.SUSPENDIDO = 0 ORDER BY p.IdArticulo LIMIT 1"))
              .value(0);
    ASSERT_FALSE(articulo.isEmpty());
    // The offer's period is printed next to list 4's price for that article.
    exec(QStringLiteral(
        "UPDATE MA_PRECIOS SET FhOfertaDesde = '2024-03-10 00:00:00', "
        "FhOfertaHasta = '2024-03-20 00:00:00' WHERE IdLista = '   4' AND IdArticulo = '%1'")
             .arg(articulo));
    // A row of another user with a name that must not be printed.
    exec(QStringLiteral("INSERT INTO AUX_ANALISISCOSTOS (IDARTICULO, USUARIO, L1, L1_PVENTA) "
                        "VALUES ('%1', 'otro/PC9', 'Ajena', 99999)")
             .arg(articulo));
    const auto ventana = carga(QStringLiteral("C"));
    ventana->tilda("chkAnalisisCostos");
    // Marks the group "Mostrador" and list 4. The header lists them as analysis lists 1 and 2.
    ventana->marca("LstListas", { QStringLiteral("Mostrador"), QStringLiteral("   4") });

    const QString texto = porMensaje(*ventana);

    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    // Per article: list 1's name, price and utility, then list 2's. A name is empty where that
    // list does not price the article.
    const QStringList filas = rows(QStringLiteral(
        "SELECT x.IDARTICULO, x.L1, x.L1_PVENTA, x.L1_UTL, x.L2, x.L2_PVENTA, x.L2_UTL "
        "FROM AUX_ANALISISCOSTOS x JOIN V_MA_ARTICULOS a ON a.IDARTICULO = x.IDARTICULO "
        "WHERE x.USUARIO = 'ADMIN/PUESTO01' AND a.SUSPENDIDO = 0 ORDER BY x.IDARTICULO"));
    ASSERT_GT(filas.size(), 10);
    EXPECT_TRUE(texto.contains(QStringLiteral("Análisis de Costos")));
    // The header line ends with the two chosen lists.
    EXPECT_TRUE(hasLine(texto, QStringLiteral("Mostrador\\s+4\\s*$")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Ajena")));
    EXPECT_EQ(codes(texto), codigos(filas));
    // Each list's price and utility where the article has a price there, blank where not.
    int enAmbas = 0;
    for (const QString& f : filas) {
        const QString codigo = f.section(u'|', 0, 0);
        // For the row "012345|Mostrador|100|25|   4|120|30" the pattern becomes ^\s*012345
        // .*\s+100,00\s+25,00, an optional period, \s+120,00\s+30,00, then an optional period. A
        // list with an empty name adds nothing, so its columns must be blank.
        QString patron = QStringLiteral("^\\s*%1 .*").arg(codigo);
        for (int n : { 0, 1 }) {
            if (f.section(u'|', 1 + 3 * n, 1 + 3 * n).isEmpty())
                continue;
            patron += QStringLiteral("\\s+%1\\s+%2")
                          .arg(QRegularExpression::escape(money(columna(f, 2 + 3 * n))),
                              QRegularExpression::escape(money(columna(f, 3 + 3 * n))));
            // The second list is list 4, where the seeded article must show its offer period.
            if (n == 1 && codigo == articulo)
                patron += QStringLiteral("\\s+10/03/24 al 20/03/24");
            else
                patron += QStringLiteral("(\\s+\\d\\d/\\d\\d/\\d\\d al \\d\\d/\\d\\d/\\d\\d)?");
        }
        EXPECT_TRUE(hasLine(texto, patron + QStringLiteral("\\s*$"))) << f.toStdString();
        // At least one article priced in both lists proves that the two-list line was exercised.
        if (!f.section(u'|', 1, 1).isEmpty() && !f.section(u'|', 4, 4).isEmpty())
            ++enAmbas;
    }
    EXPECT_GT(enAmbas, 0);
}

TEST_F(ImpresionDesdeVentana,
    cost_analysis_with_offers_keeps_the_articles_on_offer_in_the_first_list_that_prices_them)
{
    // Three articles of list 6: one on offer in list 1, one on offer only in list 6 but with
    // no price in list 1, one on offer in list 6 but not in list 1's period.
    const QStringList lista6 = rows(QStringLiteral(
        "SELECT p.IdArticulo FROM MA_PRECIOS p JOIN V_MA_ARTICULOS a ON a.IDARTICULO = "
        "p.IdArticulo "
        "WHERE p.IdLista = '   6' AND a.SUSPENDIDO = 0 ORDER BY p.IdArticulo LIMIT 3"));
    ASSERT_EQ(lista6.size(), 3);
    // Every existing offer is cleared, so only the offers seeded next count.
    exec(QStringLiteral("UPDATE MA_PRECIOS SET FhOfertaDesde = NULL, FhOfertaHasta = NULL"));
    const auto oferta = [&](const char* lista, const QString& articulo, const char* desde) {
        exec(QStringLiteral(
            "UPDATE MA_PRECIOS SET FhOfertaDesde = '%1 00:00:00', "
            "FhOfertaHasta = '2024-04-30 00:00:00' WHERE IdLista = '%2' AND IdArticulo = '%3'")
                 .arg(QLatin1String(desde), QLatin1String(lista), articulo));
    };
    oferta("   1", lista6[0], "2024-03-01");
    // The second article loses its list 1 price, so list 1 does not price it.
    exec(QStringLiteral("DELETE FROM MA_PRECIOS WHERE IdLista = '   1' AND IdArticulo = '%1'")
             .arg(lista6[1]));
    oferta("   6", lista6[1], "2024-03-01");
    oferta("   6", lista6[2], "2024-03-01");
    // The third has an offer in list 1 that starts before the window's lower bound.
    oferta("   1", lista6[2], "2023-12-01");
    const auto ventana = carga(QStringLiteral("C"));
    ventana->tilda("chkAnalisisCostos");
    ventana->tilda("ChkArticulosEnOferta");
    ventana->texto("OfDesde", QStringLiteral("01/01/2024"));
    ventana->texto("OfHasta", QStringLiteral("31/12/2024"));
    // Group "Mostrador" stands for list 1; list 5 holds the offers.
    ventana->marca("LstListas", { QStringLiteral("   6"), QStringLiteral("Mostrador") });

    const QString texto = porMensaje(*ventana);

    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    // The first is kept by its list 1 offer. The second has no list 1 price, so its list 6 offer
    // decides. The third is dropped: list 1 prices it, and its offer there starts before the
    // window, though its list 6 offer lies inside.
    EXPECT_EQ(codes(texto), (QStringList { lista6[0], lista6[1] }));
}

// The cost analysis of a catalogue many batches of price rows long prints the same file as with
// every price row held at once, by the window (its e-mail key's report file as CSV, in batches
// of the program's size) and by the printing alone (its job run into a CSV), with lists that
// price different articles so that rows of every kind cross the batches' ends.
class AnalisisCostosPorTandas : public ImpresionDesdeVentana
{
protected:
    // A catalogue large enough that the price rows span many batches.
    AnalisisCostosPorTandas()
        : ImpresionDesdeVentana(20000)
    {
    }
};

TEST_F(AnalisisCostosPorTandas, prints_the_same_csv_whatever_the_batch_of_price_rows)
{
    // Each list loses a different share of its rows, so the three lists price different articles.
    exec(QStringLiteral("DELETE FROM MA_PRECIOS WHERE IdLista = '   1' AND rowid % 7 = 0"));
    exec(QStringLiteral("DELETE FROM MA_PRECIOS WHERE IdLista = '   2' AND rowid % 5 = 0"));
    exec(QStringLiteral("DELETE FROM MA_PRECIOS WHERE IdLista = '   4' AND rowid % 3 = 0"));
    const QStringList entradas
        = { QStringLiteral("Mayoristas"), QStringLiteral("Mostrador"), QStringLiteral("   4") };
    const QString csv = m_dir.filePath(QStringLiteral("analisis.csv"));
    // The window's path: its e-mail key writes the report file, which is exported to CSV and then
    // deleted.
    const auto porVentana = [&] {
        const auto ventana = carga(QStringLiteral("C"));
        ventana->tilda("chkAnalisisCostos");
        ventana->marca("LstListas", entradas);
        ventana->pulsa("MENSAJE");
        QFile::remove(csv);
        EXPECT_TRUE(RT_Crystal2::ExportarArchivoReporte(RT_Crystal2::gArchivoRptTemporal, csv, 5));
        QFile::remove(RT_Crystal2::gArchivoRptTemporal);
        return testsupport::readFile(csv);
    };
    // The printing alone: the job the printer builds is captured by the callback and run into the
    // CSV. A batch size of 0 gives the result compared against, with every price row held at once.
    const auto porImpresion = [&](qsizetype porTanda) {
        TrabajoImpresion t;
        EXPECT_TRUE(ImpresionPrecios([&](const TrabajoImpresion& j) { t = j; }, porTanda)
                        .ImprimirReportePrecios(analisisPorCodigo(entradas)));
        print(QStringLiteral("RP_LISTAPRECIOSAC"), t.Seleccion, t.ListaFormulasReporte, csv,
            t.CamposOrden);
        return testsupport::readFile(csv);
    };
    // The first line where two files part.
    const auto diferencia = [](const QByteArray& a, const QByteArray& b) {
        const QList<QByteArray> la = a.split('\n');
        const QList<QByteArray> lb = b.split('\n');
        for (qsizetype i = 0; i < std::max(la.size(), lb.size()); ++i) {
            if (la.value(i) != lb.value(i))
                return QStringLiteral("línea %1: %2 | %3")
                    .arg(i + 1)
                    .arg(QString::fromUtf8(la.value(i)), QString::fromUtf8(lb.value(i)))
                    .toStdString();
        }
        return std::string();
    };
    const QByteArray ventana = porVentana();
    const QByteArray entera = porImpresion(0);
    // One line per article priced in a chosen list, besides the captions.
    const qsizetype articulos
        = rows(QStringLiteral(
                   "SELECT COUNT(DISTINCT p.IdArticulo) FROM MA_PRECIOS p JOIN V_MA_ARTICULOS a ON "
                   "a.IDARTICULO = p.IdArticulo WHERE p.IdLista IN ('   1', '   2', '   4') "
                   "AND a.SUSPENDIDO = 0"))
              .value(0)
              .toLongLong();
    ASSERT_GT(articulos, 15000);
    // One CRLF-ended line per article priced in a chosen list, plus the caption line.
    EXPECT_EQ(entera.count("\r\n"), articulos + 1);

    // A batch size of 997 rows puts batch ends at many places in the catalogue.
    EXPECT_EQ(diferencia(porImpresion(997), entera), "");
    EXPECT_EQ(diferencia(ventana, entera), "");
    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
}

// The price-list definitions printed straight through the report engine on a catalogue of 120
// articles, whose statistics decide the query plans.
class PriceListDefinitions : public ImpresionDesdeVentana
{
protected:
    PriceListDefinitions()
        : ImpresionDesdeVentana(120)
    {
    }

    void SetUp() override
    {
        ImpresionDesdeVentana::SetUp();
        if (HasFatalFailure())
            return;
        // Done only when the base SetUp did not fail fatally.
        abrePrincipal();
    }
};

// The selection the printing builds for a plain sales list of the given lists.
QString salesSelection(const QString& lists)
{
    // Sales lists only, with suspended articles left out, restricted to the given quoted list
    // codes.
    return QStringLiteral(
        " {V_MA_PRECIOS.TIPOLISTA} = 'V'  AND  {v_ma_articulos.SUSPENDIDO} = False"
        " AND {V_MA_PRECIOS.IdLista} in [%1]")
        .arg(lists);
}

// The data file a customer gets reads like the page: the captions printed over the columns,
// only the lists shown (no stock without a warehouse), the amounts with their two decimals.
TEST_F(PriceListDefinitions, the_csv_has_the_printed_captions_and_only_the_columns_shown)
{
    const QStringList expected = rows(QStringLiteral(
        "SELECT p.IdArticulo, a.Descripcion, p.PRECIO1, p.PRECIO3 FROM V_MA_PRECIOS p "
        "JOIN V_MA_ARTICULOS a ON a.IDARTICULO = p.IdArticulo "
        "WHERE p.IdLista = '   1' AND a.SUSPENDIDO = 0 ORDER BY p.IdArticulo"));

    // Class 1 and class 3 get captions, the stock column is turned off, and the other columns are
    // hidden through OcultarColumnas.
    const QStringList lines
        = print(QStringLiteral("RP_ListaPrecios"), salesSelection(QStringLiteral("'   1'")),
            { QStringLiteral("Precio1='Contado'"), QStringLiteral("Precio3='Tarjeta'"),
                QStringLiteral("ConStock=0"),
                QStringLiteral("OcultarColumnas = '0 - 2 - 4 - 5 - 6 - 7 - 8 - '") },
            m_dir.filePath(QStringLiteral("lista.csv")))
              .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);

    ASSERT_FALSE(expected.isEmpty());
    // A caption line plus one line per article of list 1.
    ASSERT_EQ(lines.size(), expected.size() + 1);
    EXPECT_EQ(lines.first(), QStringLiteral("Código;Descripción;Contado;Tarjeta"));
    // The two decimals with a comma: "12.5" becomes "12,50".
    const auto amount = [](const QString& value) {
        return QString::number(value.toDouble(), 'f', 2).replace(u'.', u',');
    };
    // Descriptions with inch marks are quoted.
    const auto text = [](QString value) {
        return value.contains(u'"') ? u'"' + value.replace(u'"', QStringLiteral("\"\"")) + u'"'
                                    : value;
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QStringList row = expected.at(i).split(u'|');
        EXPECT_EQ(lines.at(i + 1),
            QStringList({ row[0], text(row[1]), amount(row[2]), amount(row[3]) }).join(u';'));
    }
}

TEST_F(PriceListDefinitions, labels_of_one_list_per_page_keep_each_list_on_its_own_sheets)
{
    // The names of lists 1 and 3, in list order.
    const QStringList names = rows(QStringLiteral("SELECT DISTINCT Nombre FROM V_MA_PRECIOS WHERE "
                                                  "IdLista IN ('   1', '   3') ORDER BY IdLista"));

    const QString text
        = print(QStringLiteral("MA_PRE2"), salesSelection(QStringLiteral("'   1', '   3'")),
            { QStringLiteral("VariasListas=1"), QStringLiteral("CortePorLista='-1'") });

    ASSERT_EQ(names.size(), 2);
    const QStringList pages = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    bool second = false;
    // Each page holds one of the two names and not the other, and once the second list appears the
    // first never comes back.
    for (const QString& page : pages) {
        second |= page.contains(names[1]);
        // Every page holds labels of one list, the first list's pages first.
        EXPECT_NE(page.contains(names[0]), page.contains(names[1])) << page.toStdString();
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
        const ImpresionPrecios::Resultado job
            = ImpresionPrecios::armaTrabajo(e, QStringLiteral("Casa"), QStringLiteral("ana/PC1"));
        ASSERT_TRUE(job.ok) << job.mensaje.toStdString();
        const auto def = DefinitionLoader::loadFile(definition(job.trabajo.NombreReporte), nullptr);
        ASSERT_TRUE(def.has_value());
        RenderOptions options;
        options.selection = job.trabajo.Seleccion;
        options.sortFields = job.trabajo.CamposOrden;
        options.formulas = job.trabajo.ListaFormulasReporte;
        ReportRenderer renderer(*def, options);
        AdoReportDataSource source(m_objects.gDB.gCnn(), SqlDialect::SQLite);
        ASSERT_TRUE(renderer.prepare(source)) << renderer.errorString().toStdString();
        plan = rows(QStringLiteral("EXPLAIN QUERY PLAN ")
            + SelectionPlanner::withLiterals(
                renderer.query().sql, renderer.query().parameters, SqlDialect::SQLite));
        ASSERT_FALSE(plan.isEmpty());
        EXPECT_FALSE(plan.join(u'\n').contains(QStringLiteral("TEMP B-TREE")))
            << plan.join(u'\n').toStdString();
        EXPECT_FALSE(plan.join(u'\n').contains(QStringLiteral("MATERIALIZE")))
            << plan.join(u'\n').toStdString();
    };
    const struct
    {
        const char* report;
        // The four grouping options of the window, in its order.
        std::array<bool, 4> grouping; // section, family, supplier, none
    } groupings[] = {
        { "RP_ListaPrecios", { false, false, false, true } },
        { "RP_ListaPreciosRubro", { true, false, false, false } },
        { "RP_ListaPreciosFamilia", { false, true, false, false } },
        { "RP_ListaPreciosProveedor", { false, false, true, false } },
    };
    for (const auto& g : groupings) {
        for (const bool byDescription : { false, true }) {
            for (const char* last : { "1", "2" }) {
                SCOPED_TRACE(
                    std::string(g.report) + (byDescription ? " descripcion " : " codigo ") + last);
                EstadoImpresion e;
                e.ListaDesde = QStringLiteral("1");
                e.ListaHasta = QString::fromLatin1(last);
                // Price checkboxes 0 to 8, with classes 1 to 4 ticked.
                for (int i = 0; i <= 8; ++i)
                    e.ChkFiltro << CasillaPrecio { i >= 1 && i <= 4 ? 1 : 0, QString::number(i),
                        QStringLiteral("Clase %1").arg(i) };
                e.OptOrden << OpcionOrden {
                    !byDescription, QStringLiteral("{v_ma_articulos.idarticulo}")
                } << OpcionOrden { byDescription, QStringLiteral("{v_ma_articulos.descripcion}") };
                e.OptGROUP = { g.grouping[0], g.grouping[1], g.grouping[2], g.grouping[3] };
                // A warehouse puts the stock join into the statement.
                e.Deposito = QStringLiteral("1");
                QStringList plan;

                // The ASSERTs inside planDe end only the lambda. This check stops the case when
                // one of them failed.
                ASSERT_NO_FATAL_FAILURE(planDe(e, plan));

                // In description order the articles come in no order of the file: a step that
                // goes on to the table reads a page at random for every row.
                if (byDescription) {
                    static const QRegularExpression perArticle(QStringLiteral(
                        "^(SCAN|SEARCH) (V_MA_ARTICULOS|p|STK_MA_ARTICULOS|STK_PRIMERO|s) "));
                    for (const QString& row : plan) {
                        // The fourth field of a plan row is the step's text; SQLite gives id,
                        // parent, an unused field and the detail.
                        const QString step = row.section(u'|', 3);
                        // Each step on an article, price or stock table must read from a covering
                        // index alone.
                        if (perArticle.match(step).hasMatch()) {
                            EXPECT_TRUE(step.contains(QStringLiteral("COVERING INDEX")))
                                << step.toStdString();
                        }
                    }
                }
            }
        }
    }
    SCOPED_TRACE("RP_LISTAPRECIOSAC");
    QStringList plan;
    // Only the sort and materialization checks inside planDe apply to the cost analysis by code.
    planDe(analisisPorCodigo({}), plan);
}

} // namespace

// The sender as the operator uses it from the window: the modal sender gets its automatic box
// ticked and is sent; the timed notice is passed over.
class EnvioDesdeVentana final : public FormularioModal
{
public:
    int modales = 0;
    QStringList titulos;
    QStringList avisos;
    // A notice is recorded and accepted. Any other dialog must be the sender, which gets its
    // automatic box ticked and is sent. What it returns is the sender's own result.
    int muestra(QDialog& form) override
    {
        if (auto* aviso = qobject_cast<FrmMsgBox*>(&form)) {
            avisos << aviso->Mensaje;
            return QDialog::Accepted;
        }
        auto* sender = qobject_cast<FrmEnviar*>(&form);
        EXPECT_NE(sender, nullptr);
        if (!sender)
            return QDialog::Rejected;
        ++modales;
        titulos << sender->windowTitle();
        sender->control<QCheckBox>("ChkAutomatico")->setChecked(true);
        sender->control<QPushButton>("cmdSend")->click();
        return sender->result();
    }
};

TEST_F(ImpresionDesdeVentana,
    mailed_lists_reach_the_mail_server_modal_first_then_at_once_in_each_format)
{
    // A local mail server on a free port. Every user is pointed at the loopback address and that
    // port.
    SmtpPeer peer({});
    ASSERT_TRUE(peer.iniciado());
    exec(QStringLiteral("UPDATE TA_USUARIOS SET email_ServerOtro = '127.0.0.1'"));
    exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = 'EMAIL_PUERTO'")
             .arg(peer.puerto()));
    // The recipient configured for this window, checked on every message below.
    exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = 'clientes@example.com' "
                        "WHERE CLAVE = 'EMAIL_PARARP_TARIFOLIO'"));
    // Files in every format, as the program writes them.
    SinkReportOutputs archivos;
    // Real outputs in every format, real mail through curl and the form-based sender, with modal
    // dialogs answered by EnvioDesdeVentana.
    ScopedService<ReportOutputs> archivosService(archivos);
    CurlMailFactory correo;
    ScopedService<MailFactory> correoService(correo);
    EnvioCorreoFormulario envio;
    ScopedService<EnvioCorreo> envioService(envio);
    EnvioDesdeVentana modales;
    ScopedService<FormularioModal> modalesService(modales);
    // The global send result starts at zero.
    eMailAux::gResultadoEnvio = 0;
    const struct
    {
        const char* palabra;
        // An empty word and an unknown word both send a PDF. A lower-case word keeps its case in
        // the extension, and XLS sends xlsx.
        const char* extension; // of the file attached
    } formatos[] = {
        { "PDF", "PDF" }, { "", "PDF" }, { "pdf", "pdf" }, { "HTML", "HTML" }, { "htm", "htm" },
        { "RTF", "RTF" }, { "XLS", "xlsx" }, { "RPT", "RPT" },
        { "DOC", "PDF" }, // unknown: told, and mailed as PDF
    };

    for (const auto& f : formatos) {
        SCOPED_TRACE(f.palabra);
        exec(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = "
                            "'EMAIL_FORMATOADJUNTO'")
                 .arg(QLatin1String(f.palabra)));
        const auto ventana = carga();
        // Only the unknown format shows a box, and its Ok answer is queued before loading.
        if (QLatin1String(f.palabra) == QLatin1String("DOC"))
            testsupport::messages().answer(Msg::Ok);
        ventana->texto("ListaDesde", QStringLiteral("1"));
        ventana->texto("ListaHasta", QStringLiteral("1"));
        const int antes = peer.mensajes().size();

        ventana->pulsa("MENSAJE");

        // Exactly one new message reached the server for this press.
        ASSERT_EQ(peer.mensajes().size(), antes + 1);
        // Every send of the test shares one work folder (the clock stands still), so "pdf"
        // finds the "PDF" written before it.
        const QString adjunto = FileNames::resolve(
            carpetaEnvio() + u'/' + baseEnvio() + u'.' + QLatin1String(f.extension));
        const QJsonObject eml = SmtpPeer::resumen(peer.mensajes().last());
        EXPECT_EQ(eml[QStringLiteral("To")].toString(), QStringLiteral("clientes@example.com"));
        EXPECT_EQ(eml[QStringLiteral("Subject")].toString(), QStringLiteral("Lista de precios"));
        const QJsonObject parte = eml[QStringLiteral("parts")].toArray().last().toObject();
        EXPECT_EQ(parte[QStringLiteral("filename")].toString(), QFileInfo(adjunto).fileName());
        // The attachment sent must be byte for byte the file written in the work folder.
        EXPECT_EQ(parte[QStringLiteral("sha256")].toString(),
            QString::fromLatin1(
                QCryptographicHash::hash(testsupport::readFile(adjunto), QCryptographicHash::Sha256)
                    .toHex()));
        EXPECT_GT(parte[QStringLiteral("size")].toInt(), 0);
    }

    // Only the first send asked; after it the box stayed ticked and the rest went at once.
    EXPECT_EQ(modales.modales, 1);
    EXPECT_EQ(modales.titulos, QStringList { executableName() });
    // One notice per send, nine in all.
    EXPECT_EQ(modales.avisos.size(), 9);
    // The single box is the unknown format's, naming its configuration key.
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_TRUE(
        testsupport::messages().shown()[0].text.contains(QStringLiteral("eMail_formatoadjunto")));
    // One mail movement per send, all with the same status, account and type.
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Status, CuentaEmail, Tipo FROM v_ma_emailmov")).size(), 9);
    EXPECT_EQ(rows(QStringLiteral("SELECT DISTINCT Status || '|' || CuentaEmail || '|' || Tipo "
                                  "FROM v_ma_emailmov")),
        QStringList { QStringLiteral("OK|ventas@elprogreso.example|E") });
    // Sending leaves the configured recipient unchanged.
    EXPECT_EQ(rows(QStringLiteral("SELECT VALOR FROM TA_CONFIGURACION WHERE CLAVE = "
                                  "'EMAIL_PARARP_TARIFOLIO'")),
        QStringList { QStringLiteral("clientes@example.com") });
}
