#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QElapsedTimer>
#include <QObject>
#include <QRectF>

#include "reportengine/PageSink.h"
#include "reportengine/PageSpool.h"
#include "reportengine/RecordSpool.h"

class TextMeasurer;

// The pages of one report shown in the preview, filled while the layout runs. The pages wait in
// the engine's page spool (a scratch file without a name, gone with the document or the process)
// and come back one at a time when asked for, the last few kept decoded; given the records too,
// it keeps them in a record spool for the window's spreadsheet and CSV exports. So its memory
// does not grow with the report. It takes the pages as they come (no deferred texts resolved: it
// receives the values at the end), tells the window about each page and lets the window paint
// the first ones before the layout has ended. When the temporary folder takes no more, the
// layout stops there with the reason, and the pages already kept stay readable.
class PreviewDocument final : public QObject, public PageSink, public RecordSink
{
    Q_OBJECT

public:
    PreviewDocument();
    ~PreviewDocument() override;

    bool begin(const DocumentInfo& info) override;
    bool page(const PageDisplayList& page, const DocumentResources& resources,
        const DeferredValues* deferred) override;
    bool finish(const DeferredValues& deferred) override;
    bool wantsResolvedPages() const override { return false; }
    // Why the document stopped taking pages (one line, in the program's words); empty while it
    // takes them.
    QString errorString() const override { return m_error; }

    int pageCount() const { return int(m_spool.pageCount()); }
    bool isFinished() const { return m_finished; }
    const DocumentInfo& info() const { return m_spool.info(); }
    // Page `index` (0-based) as laid out; null when the file cannot give it back.
    std::shared_ptr<const PageDisplayList> pageAt(int index) const;
    const DocumentResources& resources() const { return m_spool.resources(); }
    const DeferredValues* deferred() const { return m_finished ? &m_deferred : nullptr; }
    // Bytes its scratch files hold, pages and records.
    qint64 scratchSize() const { return m_spool.size() + m_records.size(); }

    // Sends the pages there are to another output (print, export from the window); false with
    // the reason in `why` (the output's own, or the file's).
    bool replay(PageSink& sink, QString* why) const;

    void beginRecords(const std::vector<RecordColumn>& columns) override;
    void groupStart(int level, const Value& key, const QString& caption) override;
    void record(const std::vector<Value>& values) override;
    void groupEnd(int level, const QString& caption) override;
    void endRecords() override;
    void groupFooter(int level, const std::vector<PrintedPiece>& pieces) override;
    void documentLine(const std::vector<PrintedPiece>& pieces, bool heading) override;
    // Whether the print handed its records over (a report of no rows too).
    bool keepsRecords() const { return m_records.hasRecords(); }
    // Sends the kept records to a data file, calling `progress` now and then; false with the
    // reason in `why` when they cannot be read back.
    bool replayRecords(RecordSink& sink, const std::function<void()>& progress, QString* why) const;

    // A text found: its page (1-based), its item and where its letters lie on the page, in
    // hundredths of a millimetre.
    struct Match
    {
        int page = 0;
        int item = -1;
        QRectF rect;
    };
    // The next text that holds `text` (ignoring case and accents, as the suite compares texts),
    // from item `item` of page `page` on, once round the document. `goOn` is asked with the pages
    // looked at so far every few pages; answering false stops the search. None when not found,
    // stopped or unreadable.
    std::optional<Match> find(
        const QString& text, int page, int item, const std::function<bool(int)>& goOn) const;

Q_SIGNALS:
    void begun(); // info() is known
    void pageAdded(int count);
    void finished(int count);
    void stopped(const QString& why); // no more pages come: errorString()

private:
    bool stop(const QString& why);
    // Where the letters `from`, `length` of `shown`, the text of `item`, lie on its page.
    QRectF matchRect(
        const DisplayItem& item, const QString& shown, qsizetype from, qsizetype length) const;

    PageSpool m_spool;
    RecordSpool m_records;
    DeferredValues m_deferred;
    bool m_finished = false;
    QString m_error;
    QElapsedTimer m_sinceEvents;
    // The pages asked for last, the newest first.
    mutable std::vector<std::pair<int, std::shared_ptr<const PageDisplayList>>> m_recent;
    mutable std::unique_ptr<TextMeasurer> m_measurer;
};
