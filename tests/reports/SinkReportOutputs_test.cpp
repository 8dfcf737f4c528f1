/*
 * Tests that SinkReportOutputs::create turns a ReportOutputTarget into a ReportOutput and that the
 * output's sinks do the work. For HTML and RTF files, one page is driven through the page sink's
 * begin, page and finish, then through the output's own finish, and the text is searched for in
 * the written file. An unknown printer is refused with a message in the error string, and so is a
 * screen target while no ReportPreviews service is installed. With a preview service installed,
 * the screen output hands back that preview's own page and record sinks.
 */
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/Service.h"
#include "reportengine/PageSink.h"
#include "reports/ReportPreviews.h"
#include "reports/SinkReportOutputs.h"

TEST(SinkReportOutputs, html_and_rtf_files_are_written_through_their_sinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each format writes its own file, named from its numeric code, so neither run overwrites the
    // other.
    for (const int code : { FormatoExportacion::Html, FormatoExportacion::Rtf }) {
        ReportOutputTarget target;
        target.kind = ReportOutputTarget::Kind::File;
        target.exportCode = code;
        target.fileName = dir.filePath(QStringLiteral("salida%1").arg(code));
        QString error;
        std::unique_ptr<ReportOutput> output = SinkReportOutputs().create(target, &error);
        ASSERT_TRUE(output) << error.toStdString();
        ASSERT_TRUE(output->pageSink());
        DocumentResources resources;
        resources.addFont(FontSpec());
        PageDisplayList page;
        page.number = 1;
        // "Hola" is the text later searched for in the raw bytes of the written file, for both
        // formats.
        DisplayItem& text = page.addText(QStringLiteral("Hola"));
        text.w = mmToCoord(30);
        text.h = mmToCoord(5);
        PageSink& sink = *output->pageSink();
        // The page sink is finished before the output is, and each step must succeed for the file
        // to be checked.
        ASSERT_TRUE(sink.begin(DocumentInfo {}));
        ASSERT_TRUE(sink.page(page, resources, nullptr));
        ASSERT_TRUE(sink.finish(DeferredValues {}));
        EXPECT_TRUE(output->finish(1, &error)) << error.toStdString();
        QFile f(target.fileName);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << code;
        EXPECT_TRUE(f.readAll().contains("Hola")) << code;
    }
}

TEST(SinkReportOutputs, an_unknown_printer_is_refused_in_words)
{
    ReportOutputTarget printer;
    printer.kind = ReportOutputTarget::Kind::Printer;
    // The error message is expected to name the printer exactly as given.
    printer.printerName = QStringLiteral("NoExiste-7");
    QString error;
    EXPECT_FALSE(SinkReportOutputs().create(printer, &error));
    EXPECT_EQ(error, QStringLiteral("No se encuentra la impresora NoExiste-7"));
}

namespace {

// Opens no window: keeps the captions asked for and hands out one sink.
class PreviewsOpened final : public ReportPreviews
{
public:
    class Pages final : public PageSink
    {
    public:
        bool begin(const DocumentInfo&) override { return true; }
        bool page(const PageDisplayList&, const DocumentResources&, const DeferredValues*) override
        {
            return true;
        }
        bool finish(const DeferredValues&) override { return true; }
    };

    class Records final : public RecordSink
    {
    public:
        void beginRecords(const std::vector<RecordColumn>&) override { }
        void groupStart(int, const Value&, const QString&) override { }
        void record(const std::vector<Value>&) override { }
        void groupEnd(int, const QString&) override { }
        void endRecords() override { }
    };

    // Every call records its title and returns the same shared sink, so the test can compare the
    // output's sink pointer with it.
    std::shared_ptr<PageSink> open(const QString& title) override
    {
        titles << title;
        return sink;
    }
    // The call goes through open, so its title is recorded too, and it is paired with the one
    // shared record sink.
    PreviewSinks openWithRecords(const QString& title) override { return { open(title), records }; }

    QStringList titles;
    std::shared_ptr<PageSink> sink = std::make_shared<Pages>();
    std::shared_ptr<RecordSink> records = std::make_shared<Records>();
};

} // namespace

TEST(SinkReportOutputs, the_screen_opens_the_installed_preview_and_without_one_is_refused_in_words)
{
    // The kind is left at its default, which this test treats as the screen.
    ReportOutputTarget screen;
    screen.title = QStringLiteral("Lista de precios");
    QString error;
    EXPECT_FALSE(SinkReportOutputs().create(screen, &error));
    EXPECT_EQ(error,
        QStringLiteral("La vista previa en pantalla todavía no está disponible en este equipo"));

    PreviewsOpened previews;
    // The service is installed only for this scope, and the error is cleared so the first
    // refusal's message cannot satisfy the next checks.
    const ScopedService<ReportPreviews> previewsService(previews);
    error.clear();
    const std::unique_ptr<ReportOutput> output = SinkReportOutputs().create(screen, &error);
    ASSERT_TRUE(output) << error.toStdString();
    EXPECT_EQ(output->pageSink(), previews.sink.get());
    // The window keeps the records for its spreadsheet and CSV exports.
    EXPECT_EQ(output->recordSink(), previews.records.get());
    // A single title shows that the output opened the preview once.
    EXPECT_EQ(previews.titles, QStringList { QStringLiteral("Lista de precios") });
    EXPECT_TRUE(output->finish(1, &error));
}
