#pragma once

#include <vector>

#include <QString>

#include "reportengine/PageSink.h"
#include "reportengine/ScratchBlocks.h"

// Holds the pages of a run in a scratch file, each page a compressed block of its own in the
// engine's scratch form (see PageCodec), which only this build writes and reads; memory stays at
// a few pages and the file at a part of the PDF the pages make. A run that prints values known
// only at its end (total pages, totals above their rows) waits there until pagination ends, then
// hands the pages to a destination with those values filled in (replay). The preview reads the
// pages back one by one, in any order, while more are added (read).
class PageSpool final : public PageSink
{
public:
    PageSpool();
    ~PageSpool() override;

    bool begin(const DocumentInfo& info) override;
    bool page(const PageDisplayList& page, const DocumentResources& resources,
        const DeferredValues* deferred) override;
    bool finish(const DeferredValues& deferred) override;
    bool wantsResolvedPages() const override { return false; }
    QString errorString() const override { return m_error; }

    // After finish(): begin(), every page resolved, finish() on `sink`. The pages are read and
    // resolved on a thread of their own while `sink` takes the one before. False with
    // errorString() when the file cannot be read back or the sink stops.
    bool replay(PageSink& sink);
    // The same, the pages cut into as many runs as there are sinks, in order: each sink has a run
    // of its own, on a thread of its own (the first on the calling thread).
    bool replay(const std::vector<PageSink*>& sinks);
    // Pages kept: those added, or after a failure to write those in the file.
    qint64 pageCount() const { return m_blocks.count(); }

    // Page `index` (0-based) as it was laid out, its deferred texts as they came; false with the
    // reason in `why` when the file cannot give it back. Pages already added may be read from the
    // thread that adds them, and from any thread once they are all added.
    bool read(qint64 index, PageDisplayList& page, QString* why) const;
    const DocumentInfo& info() const { return m_info; }
    // Every font and image of the pages added so far.
    const DocumentResources& resources() const { return m_resources; }
    // Bytes the file holds.
    qint64 size() const { return m_blocks.size(); }

private:
    bool fail(const QString& message);

    ScratchBlocks m_blocks; // a page a block
    DocumentInfo m_info;
    DocumentResources m_resources;
    std::size_t m_fontsKept = 0;
    std::size_t m_imagesKept = 0;
    DeferredValues m_deferred;
    QString m_error;
};
