#include <functional>

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/RuntimeError.h"
#include "reportengine/CsvSink.h"
#include "reportengine/MemoryDataSource.h"
#include "reportengine/OutputFile.h"
#include "reportengine/PdfTools.h"
#include "reportengine/RecordFileSink.h"
#include "reportengine/ReportJob.h"
#include "reportengine/XlsxSink.h"
#include "reportengine/XlsxTools.h"
#include "reportpreview/ReportPreview.h"
#include "services/Dll_Display.h"
#include "support/FakeDialogs.h"
#include "support/FileSizeLimit.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

namespace {

DocumentResources oneFont()
{
    DocumentResources resources;
    resources.addFont(FontSpec());
    return resources;
}

// A text of `page` at (`x`, `y`) mm, `w` mm wide and 5 high, aligned by `flags`.
DisplayItem& place(
    PageDisplayList& page, const QString& text, double x, double y, double w, quint8 flags = 0)
{
    DisplayItem& d = page.addText(text);
    d.x = mmToCoord(x);
    d.y = mmToCoord(y);
    d.w = mmToCoord(w);
    d.h = mmToCoord(5);
    d.flags = flags;
    return d;
}

// Feeds pages `from` to `to`: "Artículo N" on page N and a page count only known at the end.
void feed(PreviewDocument& doc, int from, int to)
{
    const DocumentResources resources = oneFont();
    for (int n = from; n <= to; ++n) {
        PageDisplayList page;
        page.number = n;
        place(page, QStringLiteral("Artículo %1").arg(n), 20, 30, 50);
        place(page, QStringLiteral("Página %1 de ").arg(n) + DeferredMark, 0, 280, 60).slot = 0;
        ASSERT_TRUE(doc.page(page, resources, nullptr));
    }
}

std::shared_ptr<PreviewDocument> begun()
{
    auto doc = std::make_shared<PreviewDocument>();
    EXPECT_TRUE(
        doc->begin(DocumentInfo { QStringLiteral("Lista"), {}, QStringLiteral("RP_Lista") }));
    return doc;
}

// A document of `pages` pages whose layout has ended, its page count known.
std::shared_ptr<PreviewDocument> laidOut(int pages)
{
    auto doc = begun();
    feed(*doc, 1, pages);
    EXPECT_TRUE(doc->finish(DeferredValues { { QString::number(pages) } }));
    return doc;
}

PreviewDialogs dialogs()
{
    return { testsupport::messages(), testsupport::fileDialogs(), testsupport::printDialogs() };
}

QPushButton* buttonOf(const QWidget& window, const QString& text)
{
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// A window over a document, shown and active.
struct ShownPreview
{
    explicit ShownPreview(std::shared_ptr<PreviewDocument> document)
        : window(std::move(document), dialogs())
    {
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    ReportPreviewWindow window;
};

// The please-wait banner as the lines it was given; it may fail as it is refreshed, or answer
// that the operator asked to stop.
class CartelAnotado final : public Dll_Display
{
public:
    enum class Falla
    {
        Ninguna,
        Error,
        Memoria,
        Cancela,
    };

    void CartelInicio(const QString& titulo, int) override { lineas << u'[' + titulo; }
    bool CartelMostrar(const std::optional<Value>&, const std::optional<Value>& l2,
        const std::optional<Value>&) override
    {
        if (falla == Falla::Error)
            throw RuntimeError(RuntimeError::OutOfMemory, QStringLiteral("Memoria insuficiente"));
        if (falla == Falla::Memoria)
            throw std::bad_alloc();
        if (l2)
            lineas << l2->toString();
        return falla == Falla::Cancela;
    }
    void CartelCerrar() override { lineas << QStringLiteral("]"); }
    void Siempre_Visible(bool) override { }

    QStringList lineas;
    Falla falla = Falla::Ninguna;
    const ScopedService<Dll_Display> instalado { *this };
};

// The open files of this process in the program's temporary folder, by the names they had.
QStringList openScratchFiles()
{
    const QString folder = QFileInfo(OutputFile::scratchTemplate(QStringLiteral("x"))).path();
    QStringList open;
    for (const QString& fd :
        QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096] = {};
        const ssize_t n = ::readlink(
            QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), target, 4095);
        const QString name = QFile::decodeName(QByteArray(target, n > 0 ? int(n) : 0));
        if (name.startsWith(folder + u'/'))
            open << name.mid(folder.size() + 1);
    }
    return open;
}

} // namespace

TEST(ReportPreview, shows_pages_while_laid_out_and_moves_by_keys_buttons_and_page_box)
{
    const std::shared_ptr<PreviewDocument> doc = begun();
    ShownPreview v(doc);
    EXPECT_EQ(v.window.pageLabel(), QStringLiteral("Página 0 de 0+"));

    feed(*doc, 1, 2);
    EXPECT_EQ(v.window.pageLabel(), QStringLiteral("Página 1 de 2+"));
    feed(*doc, 3, 12);
    ASSERT_TRUE(doc->finish(DeferredValues { { QStringLiteral("12") } }));
    EXPECT_EQ(v.window.pageLabel(), QStringLiteral("Página 1 de 12"));

    QPushButton* siguiente = buttonOf(v.window, QStringLiteral(">"));
    const int lugar = siguiente->x();
    auto* pagina = v.window.findChild<QSpinBox*>();
    const auto key = [&](Qt::Key k) { return [&v, k] { QTest::keyClick(&v.window, k); }; };
    const auto click = [&](const char* b) {
        return [&v, b] { buttonOf(v.window, QString::fromLatin1(b))->click(); };
    };
    const struct
    {
        std::function<void()> act;
        int page;
    } steps[] = {
        { key(Qt::Key_PageDown), 2 },
        { key(Qt::Key_PageDown), 3 },
        { key(Qt::Key_PageUp), 2 },
        { key(Qt::Key_End), 12 },
        { click(">"), 12 },
        { key(Qt::Key_Home), 1 },
        { click("<"), 1 },
        { click(">|"), 12 },
        { click("|<"), 1 },
        { [&] { v.window.goToPage(99); }, 12 },
        { [&] {
             pagina->setFocus();
             pagina->selectAll();
             QTest::keyClicks(pagina, QStringLiteral("5"));
             QTest::keyClick(pagina, Qt::Key_Return);
         },
            5 },
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(v.window.currentPage(), s.page);
    }

    QApplication::processEvents();
    EXPECT_EQ(siguiente->x(), lugar) << "the count's width moved the buttons";
    EXPECT_TRUE(v.window.screen()->availableGeometry().contains(v.window.frameGeometry()));
    QTest::keyClick(&v.window, Qt::Key_Escape);
    EXPECT_FALSE(v.window.isVisible());
}

// The zoom keys of every desktop viewer, and Ctrl with the wheel over the page; the list shows
// the zoom they chose.
TEST(ReportPreview, zooms_by_the_usual_keys_and_the_wheel_and_the_list_follows)
{
    ShownPreview v(laidOut(3));
    ReportPreviewWindow& window = v.window;
    auto* zoom = window.findChild<QComboBox*>(QStringLiteral("zoom"));
    ASSERT_NE(zoom, nullptr);
    // Where the wheel's turns arrive, over the page or the margin around it.
    QWidget* viewport = window.findChild<QScrollArea*>(QStringLiteral("scroll"))->viewport();
    window.setZoom(ReportPreviewWindow::Zoom::FitPage);
    const double fitPage = window.scale();
    window.setZoom(ReportPreviewWindow::Zoom::FitWidth);
    EXPECT_GE(window.scale(), fitPage);
    zoom->setCurrentText(QStringLiteral("100%"));
    const double full = window.scale();
    const auto wheel = [viewport](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent turn(QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)), QPoint(),
            QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &turn);
    };
    const auto ctrl = [&window](Qt::Key k) {
        return [&window, k] { QTest::keyClick(&window, k, Qt::ControlModifier); };
    };
    const struct
    {
        const char* step;
        std::function<void()> act;
        const char* shown;
        double scale; // of 100%; 0: the whole page
    } steps[] = {
        { "Ctrl++", ctrl(Qt::Key_Plus), "150%", 1.5 },
        { "Ctrl+-", ctrl(Qt::Key_Minus), "100%", 1 },
        { "Ctrl+- again", ctrl(Qt::Key_Minus), "75%", 0.75 },
        { "Ctrl and the wheel up", [&] { wheel(120, Qt::ControlModifier); }, "100%", 1 },
        { "half a notch waits for the other half", [&] { wheel(-60, Qt::ControlModifier); }, "100%",
            1 },
        { "the other half", [&] { wheel(-60, Qt::ControlModifier); }, "75%", 0.75 },
        { "the wheel alone scrolls", [&] { wheel(120, Qt::NoModifier); }, "75%", 0.75 },
        { "Ctrl+0", ctrl(Qt::Key_0), "Página completa", 0 },
        { "Ctrl++ from the whole page", ctrl(Qt::Key_Plus), "", -1 },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);

        s.act();

        if (s.scale < 0) {
            // The first percentage of the list beyond the size the whole page had.
            EXPECT_GT(window.scale(), fitPage);
            EXPECT_DOUBLE_EQ(window.scale(), full * zoom->currentText().chopped(1).toInt() / 100);
            continue;
        }
        EXPECT_EQ(zoom->currentText(), QString::fromUtf8(s.shown));
        EXPECT_DOUBLE_EQ(window.scale(), s.scale == 0 ? fitPage : full * s.scale);
    }
}

// A print from the preview prints the pages chosen in its dialog, counting them in the banner as
// the main window's prints do; one that fails half way gives the window back and says why:
// nothing escapes the key, not even a failure that is no error of the program's own.
TEST(ReportPreview, prints_the_pages_chosen_counting_them_or_says_why_it_stopped)
{
    using Falla = CartelAnotado::Falla;
    const QStringList todas = { QStringLiteral("[Imprimiendo"),
        QStringLiteral("Páginas enviadas a la impresora: 1 de 3"),
        QStringLiteral("Páginas enviadas a la impresora: 2 de 3"),
        QStringLiteral("Páginas enviadas a la impresora: 3 de 3"), QStringLiteral("]") };
    const QStringList ninguna = { QStringLiteral("[Imprimiendo"), QStringLiteral("]") };
    const struct
    {
        Falla falla;
        QStringList lineas;
        const char* mensaje; // nullptr: printed
    } casos[] = {
        { Falla::Ninguna, todas, nullptr },
        { Falla::Error, ninguna, "Memoria insuficiente" },
        { Falla::Memoria, ninguna, "No hay memoria suficiente para imprimir el reporte." },
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje ? c.mensaje : "printed");
        testsupport::messages().clear();
        CartelAnotado cartel;
        cartel.falla = c.falla;
        ShownPreview v(laidOut(3));
        QTemporaryDir dir;
        PrintChoice pages2a3;
        pages2a3.outputFile = dir.filePath(QStringLiteral("impreso.pdf"));
        pages2a3.pages = { { 2, 3 } };
        testsupport::printDialogs().answer(pages2a3);
        if (c.mensaje)
            testsupport::messages().answer(Msg::Ok);

        EXPECT_NO_THROW(QTest::keyClick(&v.window, Qt::Key_P, Qt::ControlModifier));

        EXPECT_TRUE(v.window.isEnabled());
        EXPECT_EQ(cartel.lineas, c.lineas);
        EXPECT_EQ(testsupport::printDialogs().requests().last().lastPage, 3);
        if (c.mensaje) {
            ASSERT_EQ(testsupport::messages().shown().size(), 1);
            EXPECT_EQ(testsupport::messages().shown()[0].text, QString::fromUtf8(c.mensaje));
            continue;
        }
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        EXPECT_EQ(PdfTools::pageCount(pages2a3.outputFile), 2);
        const QString impreso = PdfTools::text(pages2a3.outputFile);
        EXPECT_TRUE(impreso.contains(QStringLiteral("Artículo 2"))
            && impreso.contains(QStringLiteral("Página 3 de 3"))
            && !impreso.contains(QStringLiteral("Artículo 1")))
            << impreso.toStdString();
    }
}

TEST(ReportPreview, an_export_name_takes_the_chosen_formats_extension_unless_it_ends_with_it)
{
    const struct
    {
        const char* typed;
        const char* filter;
        const char* file;
    } cases[] = {
        { "/tmp/lista", "PDF (*.pdf)", "/tmp/lista.pdf" },
        { "/tmp/lista", "HTML (*.html)", "/tmp/lista.html" },
        { "/tmp/lista.rtf", "PDF (*.pdf)", "/tmp/lista.rtf.pdf" }, // the format chosen decides
        { "/tmp/lista 09.12.2026", "PDF (*.pdf)", "/tmp/lista 09.12.2026.pdf" },
        { "/tmp/LISTA.PDF", "PDF (*.pdf)", "/tmp/LISTA.PDF" },
        { "/tmp/lista.htm", "HTML (*.html)", "/tmp/lista.htm" },
        { "", "PDF (*.pdf)", "" }, // cancelled
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportPreviewWindow::exportFileName(
                      QString::fromLatin1(c.typed), QString::fromLatin1(c.filter)),
            QString::fromLatin1(c.file));
}

namespace {

// Two lists of articles, each with its total below it; a text, an amount with its pattern and a
// date.
const char* const Lista = R"RPT(<report version="1" name="RP_Lista" title="Lista">
  <page paper="A4" left="15" top="12" right="15" bottom="12"/>
  <styles><style name="default" font="Arial" size="8"/></styles>
  <data><table name="P"/></data>
  <group name="Lista" by="{P.Lista}">
    <footer height="6">
      <field x="0" y="0" width="40" height="5" expr="{P.Lista}"/>
      <summary x="95" y="0" width="30" height="5" function="sum" expr="{P.Precio}" scope="Lista" format="#,##0.00"/>
    </footer>
  </group>
  <detail height="5">
    <field name="Codigo" x="0" y="0" width="30" height="5" expr="{P.Codigo}"/>
    <field name="Descripcion" x="32" y="0" width="60" height="5" expr="{P.Descripcion}"/>
    <field name="Precio" x="95" y="0" width="30" height="5" expr="{P.Precio}" format="#,##0.00" align="right"/>
    <field name="Alta" x="130" y="0" width="30" height="5" expr="{P.Alta}" format="dd/MM/yyyy"/>
  </detail>
</report>)RPT";

ReportPreviewWindow* openPreview()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<ReportPreviewWindow*>(w))
            return preview;
    return nullptr;
}

} // namespace

// A print on the screen exports to every format the engine writes, under the banner: PDF, HTML
// and RTF from the pages shown, the spreadsheet and CSV from its records, each as the file
// outputs write them (20,000 records, which the window keeps in its scratch file, not in memory).
// A window of pages alone has no records to give, and a format the engine lacks is refused.
TEST(ReportPreview, exports_every_format_and_the_data_ones_as_the_file_outputs_write_them)
{
    QTemporaryDir dir;
    testsupport::writeFile(dir.filePath(QStringLiteral("RP_Lista.rpt")), Lista);
    MemoryDataSource data;
    QList<QList<Value>> rows;
    for (int i = 1; i <= 20000; ++i)
        rows.append({ Value(i <= 7000 ? u"Minorista" : u"Mayorista"),
            Value(QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0'))),
            Value(i == 3 ? QStringLiteral("=1+1") : QStringLiteral("Ferretería %1").arg(i)),
            Value(Currency::fromRaw(qint64(i) * -1250)), Value(QDate(2026, 1, 1).addDays(i)) });
    data.addTable(QStringLiteral("P"),
        { QStringLiteral("P.Lista"), QStringLiteral("P.Codigo"), QStringLiteral("P.Descripcion"),
            QStringLiteral("P.Precio"), QStringLiteral("P.Alta") },
        rows);
    const auto run = [&](PageSink& pages, RecordSink& records) {
        ReportJobRequest r;
        r.definitionFile = dir.filePath(QStringLiteral("RP_Lista.rpt"));
        r.connection = &data;
        r.destination = ReportDestination::Sink;
        r.sink = &pages;
        r.records = &records;
        ReportJob job;
        EXPECT_TRUE(job.run(r)) << job.errorString().toStdString();
    };
    // The file outputs of the same print.
    for (const char* name : { "archivo.xlsx", "archivo.csv" }) {
        const QString file = dir.filePath(QLatin1String(name));
        std::unique_ptr<RecordFileSink> records = QLatin1String(name).endsWith(u"xlsx")
            ? std::unique_ptr<RecordFileSink>(
                std::make_unique<XlsxSink>(file, QStringLiteral("RP_Lista")))
            : std::make_unique<CsvSink>(file);
        NullPageSink pages(records.get());
        run(pages, *records);
        ASSERT_TRUE(records->close()) << records->errorString().toStdString();
    }

    ReportPreviewWindows previews;
    const PreviewSinks window = previews.openWithRecords(QStringLiteral("Lista"));
    ASSERT_TRUE(window.records);
    run(*window.pages, *window.records);
    ReportPreviewWindow* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    const auto closeIt = qScopeGuard([preview] { preview->close(); });
    CartelAnotado cartel;
    const QStringList formats = { QStringLiteral("pdf"), QStringLiteral("html"),
        QStringLiteral("rtf"), QStringLiteral("xlsx"), QStringLiteral("csv") };
    for (int i = 0; i < formats.size(); ++i) {
        testsupport::fileDialogs().answerSave(
            SavedFileChoice { dir.filePath(QStringLiteral("vista")), i + 1 });
        buttonOf(*preview, QStringLiteral("Exportar"))->click();
    }

    EXPECT_TRUE(testsupport::messages().shown().isEmpty());
    // A slow machine refreshes the banner more than once.
    cartel.lineas.removeDuplicates();
    EXPECT_EQ(cartel.lineas,
        QStringList({ QStringLiteral("[Generando Reporte"), QStringLiteral("Espere Por Favor"),
            QStringLiteral("]") }));
    EXPECT_TRUE(preview->isEnabled());
    const auto exported = [&](const char* extension) {
        return dir.filePath(QStringLiteral("vista.") + QLatin1String(extension));
    };
    EXPECT_EQ(PdfTools::pageCount(exported("pdf")), preview->findChild<QSpinBox*>()->maximum());
    EXPECT_TRUE(PdfTools::text(exported("pdf")).contains(QStringLiteral("Ferretería 20000")));
    for (const char* extension : { "html", "rtf" })
        EXPECT_GT(QFileInfo(exported(extension)).size(), 0) << extension;
    EXPECT_EQ(testsupport::readFile(exported("csv")),
        testsupport::readFile(dir.filePath(QStringLiteral("archivo.csv"))));
    const XlsxTools::SheetCells sheet = XlsxTools::readSheet(exported("xlsx"));
    const XlsxTools::SheetCells file
        = XlsxTools::readSheet(dir.filePath(QStringLiteral("archivo.xlsx")));
    EXPECT_EQ(sheet.cells, file.cells);
    EXPECT_EQ(sheet.rows, file.rows);
    EXPECT_TRUE(sheet.cells.contains(QStringLiteral("A3=A00001")))
        << sheet.cells.mid(0, 8).join(u' ').toStdString();

    ShownPreview pagesAlone(laidOut(1));
    const struct
    {
        const char* file;
        const char* error;
    } refused[] = {
        { "v.doc", "No se puede exportar en el formato doc" },
        { "v.xlsx",
            "Esta vista previa no tiene los datos del informe para exportar en el formato "
            "xlsx" },
    };
    for (const auto& r : refused) {
        QString error;
        EXPECT_FALSE(pagesAlone.window.exportTo(dir.filePath(QLatin1String(r.file)), &error));
        EXPECT_EQ(error, QString::fromUtf8(r.error));
        EXPECT_FALSE(QFile::exists(dir.filePath(QLatin1String(r.file))));
    }
}

// Typed without its accents or in capitals, a word is found wherever it lies on the page, and at
// every zoom the view scrolls so that its letters (not the box around them: a description's box
// may be wider than the view) are in the view; the keys reach the search.
TEST(ReportPreview, finds_a_word_and_scrolls_its_letters_into_view_at_every_zoom)
{
    const std::shared_ptr<PreviewDocument> doc = begun();
    feed(*doc, 1, 1);
    PageDisplayList page;
    page.number = 2;
    place(page, QStringLiteral("Alfa"), 5, 5, 30);
    place(page, QStringLiteral("Beta"), 170, 5, 35, DisplayFlag::AlignRight);
    place(page, QStringLiteral("Gamma"), 80, 146, 50, DisplayFlag::AlignCenter);
    place(page, QStringLiteral("Tornillo para madera caja x 100 Fijarte Ñandú"), 15, 200, 185);
    place(page, QStringLiteral("Delta"), 5, 287, 30);
    place(page, QStringLiteral("Épsilon"), 170, 287, 35, DisplayFlag::AlignRight);
    ASSERT_TRUE(doc->page(page, oneFont(), nullptr));
    feed(*doc, 3, 3);
    ASSERT_TRUE(doc->finish(DeferredValues { { QStringLiteral("3") } }));
    ShownPreview v(doc);
    auto* scroll = v.window.findChild<QScrollArea*>(QStringLiteral("scroll"));

    // Each word with its box (mm) and where its letters lie there: the highlight is where the
    // painter puts them, as the text is aligned.
    enum class At
    {
        Start,
        Inside,
        End,
        Middle,
    };
    const struct
    {
        const char* typed;
        double x, w;
        At at;
    } words[] = {
        { "ALFA", 5, 30, At::Start },
        { "beta", 170, 35, At::End },
        { "gamma", 80, 50, At::Middle },
        { "fijarte", 15, 185, At::Inside },
        { "ñANDU", 15, 185, At::Inside },
        { "delta", 5, 30, At::Start },
        { "epsilon", 170, 35, At::End },
    };
    for (const int percent : { 100, 150, 200, 400 }) {
        v.window.setZoom(ReportPreviewWindow::Zoom::Percent, percent);
        for (const auto& [typed, x, w, at] : words) {
            SCOPED_TRACE(QStringLiteral("%1 at %2%")
                             .arg(QString::fromUtf8(typed))
                             .arg(percent)
                             .toStdString());

            ASSERT_TRUE(v.window.find(QString::fromUtf8(typed)));

            EXPECT_EQ(v.window.currentPage(), 2);
            const double s = v.window.scale();
            const QRectF h = v.window.highlight();
            const QRect hit = QRectF(h.x() * s, h.y() * s, h.width() * s, h.height() * s).toRect();
            const QRect shown(
                scroll->widget()->mapTo(scroll->viewport(), hit.topLeft()), hit.size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown))
                << "the letters at " << shown.x() << "," << shown.y() << " of a view of "
                << scroll->viewport()->width() << "x" << scroll->viewport()->height();
            // Its letters, not its box: a word of a long description is a part of it.
            EXPECT_LT(h.width(), mmToCoord(30)) << h.width();
            const double left = mmToCoord(x), right = mmToCoord(x + w);
            EXPECT_GE(h.left(), left);
            EXPECT_LE(h.right(), right);
            if (at == At::Start)
                EXPECT_EQ(h.left(), left);
            else if (at == At::End)
                EXPECT_EQ(h.right(), right);
            else if (at == At::Middle)
                EXPECT_NEAR(h.center().x(), (left + right) / 2, 1);
            else
                EXPECT_TRUE(h.left() > left && h.right() < right);
        }
    }
    EXPECT_FALSE(v.window.find(QStringLiteral("Fijartes")));

    // Ctrl+F reaches the search box; Enter and F3 find the next match from the page shown, once
    // round the document, and say when there is none. The count resolved at the end is searched
    // as shown.
    auto* buscar = v.window.findChild<QLineEdit*>(QStringLiteral("buscar"));
    QTest::keyClick(&v.window, Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), buscar);
    QTest::keyClicks(buscar, QStringLiteral("articulo"));
    for (const auto& [key, page] :
        { std::pair { Qt::Key_Return, 3 }, { Qt::Key_F3, 1 }, { Qt::Key_F3, 3 } }) {
        QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_EQ(v.window.currentPage(), page);
    }
    buscar->setText(QStringLiteral("de 3"));
    QTest::keyClick(buscar, Qt::Key_F3);
    EXPECT_EQ(v.window.currentPage(), 3);
    EXPECT_EQ(v.window.highlight().y(), mmToCoord(280));
    testsupport::messages().answer(Msg::Ok);
    buscar->setText(QStringLiteral("no está"));
    QTest::keyClick(buscar, Qt::Key_Return);
    ASSERT_EQ(testsupport::messages().shown().size(), 1);
    EXPECT_EQ(
        testsupport::messages().shown()[0].text, QStringLiteral("No se encontró \"no está\""));
    testsupport::messages().clear();
}

// The pages wait in a file of the temporary folder that has no name, so nothing of it is left
// when the program is killed, and it is closed with the window; the window holds a few pages and
// brings any back as it was laid out, in any order. A search through many pages tells its
// progress in the banner, whose cancel button stops it without a word; one that goes through them
// all says the text is not there.
TEST(ReportPreview, keeps_its_pages_in_an_unnamed_scratch_file_and_searches_them_under_the_banner)
{
    const QStringList before = openScratchFiles();
    {
        ShownPreview v(laidOut(400));
        QStringList now = openScratchFiles();
        for (const QString& s : before)
            now.removeOne(s);
        ASSERT_EQ(now.size(), 1);
        EXPECT_TRUE(
            now[0].startsWith(QStringLiteral("spool-%1-").arg(QCoreApplication::applicationPid())))
            << now[0].toStdString();
        EXPECT_TRUE(now[0].endsWith(QStringLiteral(" (deleted)"))) << now[0].toStdString();
        for (const int n : { 400, 1, 150, 399, 2 }) {
            v.window.goToPage(n);
            const auto shown
                = v.window.findChild<QScrollArea*>(QStringLiteral("scroll"))->widget()->grab();
            EXPECT_FALSE(shown.isNull());
            ASSERT_TRUE(v.window.find(QStringLiteral("Artículo %1").arg(n)));
            EXPECT_EQ(v.window.currentPage(), n);
        }
        v.window.goToPage(1);

        const struct
        {
            CartelAnotado::Falla falla;
            QStringList lineas;
            int mensajes;
        } casos[] = {
            { CartelAnotado::Falla::Cancela,
                { QStringLiteral("[Buscando"), QStringLiteral("Páginas revisadas: 256 de 400"),
                    QStringLiteral("]") },
                0 },
            { CartelAnotado::Falla::Ninguna,
                { QStringLiteral("[Buscando"), QStringLiteral("Páginas revisadas: 256 de 400"),
                    QStringLiteral("Páginas revisadas: 320 de 400"),
                    QStringLiteral("Páginas revisadas: 384 de 400"), QStringLiteral("]") },
                1 },
        };
        for (const auto& c : casos) {
            CartelAnotado cartel;
            cartel.falla = c.falla;
            testsupport::messages().clear();
            if (c.mensajes > 0)
                testsupport::messages().answer(Msg::Ok);
            auto* buscar = v.window.findChild<QLineEdit*>(QStringLiteral("buscar"));
            buscar->setText(QStringLiteral("no está"));

            QTest::keyClick(buscar, Qt::Key_Return);

            EXPECT_EQ(cartel.lineas, c.lineas);
            EXPECT_EQ(testsupport::messages().shown().size(), c.mensajes);
            EXPECT_TRUE(v.window.isEnabled());
        }
    }
    EXPECT_EQ(openScratchFiles(), before);
}

// A temporary folder that takes no more stops the layout with one line, in the window too, and
// the pages already there stay to be read, searched and printed.
TEST(ReportPreview, a_full_temporary_folder_stops_the_pages_with_one_line_and_keeps_those_there)
{
    const std::shared_ptr<PreviewDocument> doc = begun();
    ShownPreview v(doc);
    // Texts that do not compress: each page takes some kilobytes of the file.
    QRandomGenerator random(7);
    const auto noisyPage = [&random](int n) {
        PageDisplayList page;
        page.number = n;
        place(page, QStringLiteral("Artículo %1").arg(n), 20, 30, 50);
        for (int line = 0; line < 40; ++line) {
            QString noise;
            for (int c = 0; c < 60; ++c)
                noise += QChar(u'a' + random.bounded(26));
            place(page, noise, 20, 40 + line * 5, 170);
        }
        return page;
    };
    const DocumentResources resources = oneFont();
    int refused = 0;
    {
        const testsupport::FileSizeLimit limit(64 * 1024);
        for (int n = 1; n <= 200 && refused == 0; ++n) {
            if (!doc->page(noisyPage(n), resources, nullptr))
                refused = n;
        }
    }
    // A last page still on its way to the file when the layout ends: the end says so.
    const std::shared_ptr<PreviewDocument> last = begun();
    {
        const testsupport::FileSizeLimit limit(1024);
        EXPECT_TRUE(last->page(noisyPage(1), resources, nullptr));
        EXPECT_FALSE(last->finish(DeferredValues { { QStringLiteral("1") } }));
    }
    EXPECT_EQ(last->pageCount(), 0);
    EXPECT_TRUE(last->errorString().contains(QStringLiteral("El archivo es demasiado grande")));

    ASSERT_GT(refused, 1);
    const int kept = doc->pageCount();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, refused);
    EXPECT_TRUE(doc->errorString().startsWith(
        QStringLiteral("No se pudo escribir el archivo temporal del informe: El archivo es "
                       "demasiado grande (carpeta ")))
        << doc->errorString().toStdString();
    EXPECT_TRUE(doc->errorString().endsWith(
        QStringLiteral("; la vista previa muestra las %1 páginas ya preparadas").arg(kept)))
        << doc->errorString().toStdString();
    EXPECT_FALSE(doc->finish(DeferredValues { { QStringLiteral("200") } }));
    const auto* aviso = v.window.findChild<QLabel*>(QStringLiteral("aviso"));
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_EQ(aviso->text(), doc->errorString());
    EXPECT_EQ(v.window.pageLabel(), QStringLiteral("Página 1 de %1").arg(kept));
    QTest::keyClick(&v.window, Qt::Key_End);
    EXPECT_EQ(v.window.currentPage(), kept);
    ASSERT_TRUE(v.window.find(QStringLiteral("Artículo %1").arg(kept)));
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(v.window.exportTo(dir.filePath(QStringLiteral("v.pdf")), &error))
        << error.toStdString();
    EXPECT_EQ(PdfTools::pageCount(dir.filePath(QStringLiteral("v.pdf"))), kept);
}
