#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "reportengine/PageSink.h"
#include "reportengine/ScratchBlocks.h"

// Keeps a run's record stream in a scratch file (compressed blocks, see ScratchBlocks) instead of
// memory, to hand it on later whole and unchanged: the preview's spreadsheet and CSV exports. The
// file is made with the first call of the stream. A failure to write is kept: errorString() says
// it, and the calls after it are dropped.
class RecordSpool final : public RecordSink
{
public:
    RecordSpool();
    ~RecordSpool() override;

    void beginRecords(const std::vector<RecordColumn>& columns) override;
    void groupStart(int level, const Value& key, const QString& caption) override;
    void record(const std::vector<Value>& values) override;
    void groupEnd(int level, const QString& caption) override;
    void endRecords() override;
    void groupFooter(int level, const std::vector<PrintedPiece>& pieces) override;
    void documentLine(const std::vector<PrintedPiece>& pieces, bool heading) override;

    // Whether the stream has begun (a stream of no records too).
    bool hasRecords() const { return m_begun; }
    QString errorString() const { return m_error; }
    // Bytes its file holds.
    qint64 size() const { return m_blocks.size(); }
    // Sends the stream kept so far to `sink`, calling `progress` now and then; false with the
    // reason in `why` when the file cannot be read back (the sink then has part of it).
    bool replay(RecordSink& sink, const std::function<void()>& progress, QString* why) const;

private:
    void flush();

    ScratchBlocks m_blocks;
    QByteArray m_buffer; // the calls not yet in the file
    bool m_begun = false;
    QString m_error;
};
