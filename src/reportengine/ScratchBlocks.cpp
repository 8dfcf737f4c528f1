/*
 * Keeps numbered blocks in a scratch file, each one zlib-compressed on its own behind a header of
 * its raw and packed sizes. append queues a block, starting the writer thread if none is running,
 * and blocks the caller while eight are pending. write compresses and writes the oldest pending
 * block outside the lock, then records its offset and drops it from the queue. read finds a block
 * either by its offset in the file or still in the queue. finish sets m_stopping, lets the writer
 * drain the queue and exit, then frees the compressor; a write failure stays in m_failure and
 * clears the queue.
 */
#include "reportengine/ScratchBlocks.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>
#include <zlib.h>

#include "reportengine/OutputFile.h"

namespace {

// Blocks waiting to be written, at most: enough for the writer to keep pace with a burst of
// pages, little enough for memory to stay flat when the disk is slow.
constexpr std::size_t Depth = 8;

// What precedes each block's compressed bytes.
struct BlockHeader
{
    // Uncompressed length of the block; read sizes its output with it and checks that uncompress
    // produced exactly this many bytes.
    quint32 raw = 0;
    // Number of compressed bytes that follow the header. The header is copied in the machine's own
    // layout.
    quint32 packed = 0;
};

// Reads exactly `size` bytes at `offset`; false with the reason in `why`.
bool readAt(int fd, qint64 offset, char* to, qint64 size, QString* why)
{
    // pread may return fewer bytes than asked, so the loop goes on until all `size` bytes are in.
    // EINTR is retried, and a return of 0 means the file ended early.
    while (size > 0) {
        const ssize_t got = ::pread(fd, to, std::size_t(size), off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (why)
                *why = got < 0 ? OutputFile::reasonFor(errno)
                               : QStringLiteral("El archivo temporal está incompleto");
            return false;
        }
        to += got;
        offset += got;
        size -= got;
    }
    return true;
}

bool failWith(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

// zlib's compressor, kept from block to block: making one costs more than a small block.
struct ScratchBlocks::Deflater
{
    // When deflateInit fails, ok stays false and every later compress call reports failure.
    Deflater() { ok = deflateInit(&stream, Z_BEST_SPEED) == Z_OK; }
    ~Deflater()
    {
        if (ok)
            deflateEnd(&stream);
    }
    z_stream stream {};
    bool ok = false;
};

ScratchBlocks::ScratchBlocks() = default;

ScratchBlocks::~ScratchBlocks()
{
    // Joins the writer, so the thread never outlives the object whose members it uses.
    finish(nullptr);
}

bool ScratchBlocks::create(const QString& kind, QString* why)
{
    return OutputFile::createScratch(kind, m_file, nullptr, why);
}

bool ScratchBlocks::append(QByteArray raw, QString* why)
{
    std::unique_lock lock(m_mutex);
    if (!m_failure.isEmpty())
        return failWith(why, m_failure);
    if (!m_file.isOpen())
        return failWith(why, OutputFile::reasonFor(EBADF));
    // The writer starts on the first append, and again after finish has joined it. m_stopping is
    // reset so the new thread does not exit at once.
    if (!m_writer.joinable()) {
        m_stopping = false;
        m_writer = std::thread(&ScratchBlocks::write, this);
    }
    // Holds the caller while Depth (8) blocks are waiting. Each block the writer finishes wakes
    // it, and so does a failure, so a caller never waits forever on a dead writer.
    m_changed.wait(lock, [&] { return m_pending.size() < Depth || !m_failure.isEmpty(); });
    if (!m_failure.isEmpty())
        return failWith(why, m_failure);
    // Block numbers follow the order of appends and are never reused, so block n is the n-th one
    // handed over.
    m_pending.push_back({ m_handed++, std::move(raw) });
    m_changed.notify_all();
    return true;
}

bool ScratchBlocks::finish(QString* why)
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock, and the join happens outside it, because the writer needs the lock
        // to see the flag and to finish the blocks still queued.
        m_stopping = true;
        m_changed.notify_all();
    }
    if (m_writer.joinable())
        m_writer.join();
    // Safe to drop only after the join, because these belonged to the writer. A later writer makes
    // a new Deflater when it needs one.
    m_deflater.reset();
    m_packed = QByteArray();
    std::lock_guard lock(m_mutex);
    // m_failure is left set, so appends keep failing after a failed finish.
    return m_failure.isEmpty() || failWith(why, m_failure);
}

qint64 ScratchBlocks::count() const
{
    std::lock_guard lock(m_mutex);
    // After a failure the queue is cleared, so only the blocks already in the file can be read.
    return m_failure.isEmpty() ? m_handed : qint64(m_offsets.size());
}

qint64 ScratchBlocks::size() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

void ScratchBlocks::write()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return !m_pending.empty() || m_stopping; });
        if (m_pending.empty())
            return;
        // The block stays in the queue, readable, until it is in the file.
        const QByteArray raw = m_pending.front().raw;
        lock.unlock();
        QString why;
        const bool packed = compress(raw, m_packed);
        const bool written = packed && OutputFile::writeAll(m_file, m_packed, &why);
        if (!written) {
            // Whatever part of the block went in is cut off: the blocks before it stay readable.
            m_file.resize(m_size);
        }
        lock.lock();
        if (written) {
            // Offset recorded and entry popped under one lock, so a reader always finds block n in
            // m_offsets or in m_pending, never in neither.
            m_offsets.push_back(m_size);
            m_size += m_packed.size();
            m_pending.pop_front();
        } else {
            m_failure = packed ? why : QStringLiteral("No se pudo comprimir el archivo temporal");
            // Clearing the queue and notifying wakes any append waiting in line, and it returns
            // m_failure.
            m_pending.clear();
        }
        m_changed.notify_all();
    }
}

bool ScratchBlocks::compress(const QByteArray& raw, QByteArray& packed)
{
    if (!m_deflater)
        m_deflater = std::make_unique<Deflater>();
    if (!m_deflater->ok)
        return false;
    z_stream& z = m_deflater->stream;
    // deflateBound is the largest possible output, so a single Z_FINISH call always has enough
    // room. The buffer holds the header plus that bound.
    const uLong bound = deflateBound(&z, uLong(raw.size()));
    packed.resize(qsizetype(sizeof(BlockHeader) + bound));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = uInt(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data() + sizeof(BlockHeader));
    z.avail_out = uInt(bound);
    const bool ended = deflate(&z, Z_FINISH) == Z_STREAM_END;
    // total_out is read before deflateReset sets it back to zero.
    const BlockHeader header { quint32(raw.size()), quint32(z.total_out) };
    // The reset makes each block a complete stream of its own, which is why one block can be
    // decompressed alone.
    deflateReset(&z);
    if (!ended)
        return false;
    std::memcpy(packed.data(), &header, sizeof header);
    // Shrinks the buffer to the header plus the real compressed size, which is what the file
    // receives.
    packed.resize(qsizetype(sizeof header + header.packed));
    return true;
}

bool ScratchBlocks::read(qint64 n, QByteArray& raw, QString* why) const
{
    qint64 offset = -1;
    {
        std::lock_guard lock(m_mutex);
        // Blocks in the file are found by number in m_offsets. Any other number is looked for
        // among the queued blocks by its block number.
        if (n >= 0 && n < qint64(m_offsets.size())) {
            offset = m_offsets[std::size_t(n)];
        } else {
            for (const Pending& p : m_pending) {
                if (p.block == n) {
                    // A queued block is still held uncompressed, so it is returned as it is.
                    raw = p.raw;
                    return true;
                }
            }
        }
    }
    const int fd = m_file.handle();
    // An offset of -1 here means the block is neither in the file nor queued: a negative n, one
    // never handed over, or one dropped after a failure.
    if (offset < 0 || fd < 0)
        return failWith(why, QStringLiteral("El archivo temporal no tiene esa parte"));
    BlockHeader header;
    if (!readAt(fd, offset, reinterpret_cast<char*>(&header), sizeof header, why))
        return false;
    QByteArray packed(qsizetype(header.packed), Qt::Uninitialized);
    if (!readAt(fd, offset + qint64(sizeof header), packed.data(), packed.size(), why))
        return false;
    // Decompresses into a buffer of the recorded raw size. A zlib error or any other length is
    // reported as damage.
    raw.resize(qsizetype(header.raw));
    uLongf length = header.raw;
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &length,
            reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size()))
            != Z_OK
        || length != header.raw)
        return failWith(why, QStringLiteral("El archivo temporal está dañado"));
    return true;
}
