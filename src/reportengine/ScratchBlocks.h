#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QString>

// A scratch file of numbered blocks, each compressed on its own (zlib at its fastest level) so
// that one can be read back alone: the engine's spools keep pages and records there instead of in
// memory. The blocks are compressed and written on a thread of their own while the caller goes
// on; a block still on its way is read from memory. The file has no name once made (see
// OutputFile::createScratch), so it is gone when the object is destroyed or the process ends,
// however it ends. Blocks are appended from one thread; any thread may read them.
class ScratchBlocks
{
public:
    ScratchBlocks();
    ~ScratchBlocks();
    ScratchBlocks(const ScratchBlocks&) = delete;
    ScratchBlocks& operator=(const ScratchBlocks&) = delete;

    // Makes the file, "<kind>-<pid>-XXXXXX" in the program's temporary folder; false with the
    // reason in `why`.
    bool create(const QString& kind, QString* why);
    // Hands `raw` over as the next block. False with the reason in `why` when the file is not
    // there or a block before could not be written: nothing is taken after that.
    bool append(QByteArray raw, QString* why);
    // Waits until every block handed over is in the file and lets the writing thread go; false
    // with the reason in `why` when one could not be written. Blocks may be appended again after.
    bool finish(QString* why);
    // Blocks that can be read: those handed over, or after a failure those in the file.
    qint64 count() const;
    // Block `n` uncompressed into `raw`; false with the reason in `why` when it cannot be read
    // back whole.
    bool read(qint64 n, QByteArray& raw, QString* why) const;
    // Bytes the file holds.
    qint64 size() const;

private:
    struct Deflater;
    struct Pending
    {
        qint64 block;
        QByteArray raw;
    };

    void write();
    bool compress(const QByteArray& raw, QByteArray& packed);

    QFile m_file;
    std::unique_ptr<Deflater> m_deflater; // the writing thread's
    QByteArray m_packed; // the writing thread's
    std::thread m_writer;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Pending> m_pending; // handed over, not yet in the file, the oldest first
    std::vector<qint64> m_offsets; // where each block in the file starts
    qint64 m_handed = 0;
    qint64 m_size = 0;
    bool m_stopping = false;
    QString m_failure;
};
