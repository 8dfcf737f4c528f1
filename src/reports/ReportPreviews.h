#pragma once

#include <memory>

#include <QString>

class PageSink;
class RecordSink;

// What a preview window takes of one print: its pages and, where it keeps them, its records.
struct PreviewSinks
{
    std::shared_ptr<PageSink> pages;
    std::shared_ptr<RecordSink> records; // null when the window keeps no records
};

// The preview window as the screen destination opens it. The window is a widget and lives in a
// room of its own: src/app, and the tools and tests that show a preview, install the
// implementation (Service<ReportPreviews>); while none is installed, a print to the screen answers
// that the preview is not available, as any destination this machine cannot produce.
class ReportPreviews
{
public:
    virtual ~ReportPreviews() = default;

    // Opens a modeless preview window captioned `title` (the report's own caption when empty) and
    // answers the sink that fills it: the first page shows while the rest is laid out. The window
    // keeps the pages it was given and lives on after the print until the operator closes it.
    virtual std::shared_ptr<PageSink> open(const QString& title) = 0;
    // The same, for a print that hands the window its records too, so that the window exports
    // them to a spreadsheet or CSV as the file outputs write them. A preview that keeps no
    // records answers none.
    virtual PreviewSinks openWithRecords(const QString& title) { return { open(title), nullptr }; }
};
