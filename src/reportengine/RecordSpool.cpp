/*
 * Records the RecordSink calls of a run in a scratch file so they can be handed to another sink
 * later. Each call goes into a memory buffer as a one-byte tag followed by its arguments in
 * QDataStream form; when a record brings the buffer to BlockSize, and at endRecords(), the buffer
 * becomes one block of the scratch file. replay() decodes the blocks in order, then whatever is
 * still buffered, making the same calls on the given sink. The first write error is kept and makes
 * replay() fail with it.
 */
#include "reportengine/RecordSpool.h"

#include <QDataStream>

#include "reportengine/SavedReportWriter.h"

namespace {

// A block holds the calls of about this many bytes: enough for zlib to find the repeats of a
// list's columns, little enough to stay a small part of memory.
constexpr qsizetype BlockSize = 1 << 18;

// What each call of the stream is in the file.
enum Tag : quint8
{
    // Writer and replayBlock() must agree on these bytes; any other tag ends a block's replay as
    // damage.
    Columns = 'C',
    GroupStart = 'G',
    Record = 'R',
    GroupEnd = 'g',
    EndRecords = 'E',
    GroupFooter = 'F',
    DocumentLine = 'L',
};

void writePieces(QDataStream& out, const std::vector<PrintedPiece>& pieces)
{
    // A count, then each value and its pattern, the order readPieces() reads back.
    out << quint32(pieces.size());
    for (const PrintedPiece& p : pieces) {
        SavedReportFormat::writeValue(out, p.value);
        out << p.format;
    }
}

std::vector<PrintedPiece> readPieces(QDataStream& in)
{
    quint32 count = 0;
    in >> count;
    std::vector<PrintedPiece> pieces;
    // Stops at the first stream error so a damaged count cannot run on; replayBlock() then sees
    // the failed status.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        PrintedPiece p;
        p.value = SavedReportFormat::readValue(in);
        in >> p.format;
        pieces.push_back(std::move(p));
    }
    return pieces;
}

QDataStream& start(QDataStream& out, Tag tag)
{
    // Every call's stream gets the same version replayBlock() reads with, so values encode alike
    // on both sides.
    out.setVersion(QDataStream::Qt_6_4);
    return out << quint8(tag);
}

// Hands the calls of one block on to `sink`; false when the block is damaged.
bool replayBlock(
    const QByteArray& raw, RecordSink& sink, const std::function<void()>& progress, qint64& records)
{
    QDataStream in(raw);
    in.setVersion(QDataStream::Qt_6_4);
    std::vector<Value> values;
    while (!in.atEnd() && in.status() == QDataStream::Ok) {
        quint8 tag = 0;
        qint32 level = 0;
        QString caption;
        in >> tag;
        switch (tag) {
        case Columns: {
            quint32 count = 0;
            in >> count;
            std::vector<RecordColumn> columns;
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
                RecordColumn c;
                quint8 align = 0;
                in >> c.name >> c.format >> align;
                c.align = HAlign(align);
                columns.push_back(std::move(c));
            }
            sink.beginRecords(columns);
            break;
        }
        case GroupStart: {
            in >> level;
            const Value key = SavedReportFormat::readValue(in);
            in >> caption;
            sink.groupStart(level, key, caption);
            break;
        }
        case Record: {
            quint32 count = 0;
            in >> count;
            values.clear();
            for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i)
                values.push_back(SavedReportFormat::readValue(in));
            sink.record(values);
            // `records` runs across blocks, so progress fires on every 4096th record of the whole
            // stream, not of each block.
            if (++records % 4096 == 0 && progress)
                progress();
            break;
        }
        case GroupEnd:
            in >> level >> caption;
            sink.groupEnd(level, caption);
            break;
        case EndRecords:
            sink.endRecords();
            break;
        case GroupFooter:
            in >> level;
            sink.groupFooter(level, readPieces(in));
            break;
        case DocumentLine: {
            bool heading = false;
            in >> heading;
            sink.documentLine(readPieces(in), heading);
            break;
        }
        // After an unknown tag the bytes are out of step and nothing further in the block can be
        // decoded.
        default:
            return false;
        }
    }
    // A call cut short leaves the status failed, so the block counts as damaged even if that call
    // already reached the sink.
    return in.status() == QDataStream::Ok;
}

} // namespace

RecordSpool::RecordSpool() = default;

RecordSpool::~RecordSpool() = default;

void RecordSpool::beginRecords(const std::vector<RecordColumn>& columns)
{
    m_begun = true;
    QString why;
    // On failure only m_error is set: later calls still fill the buffer, but flush() stores
    // nothing and replay() returns the error.
    if (!m_blocks.create(QStringLiteral("registros"), &why)) {
        m_error
            = QStringLiteral("No se pudo crear el archivo temporal de los datos del informe: %1")
                  .arg(why);
        return;
    }
    // The Columns call opens the buffer; every later call appends to it with a stream of its own.
    QDataStream out(&m_buffer, QIODevice::WriteOnly);
    start(out, Columns) << quint32(columns.size());
    for (const RecordColumn& c : columns)
        out << c.name << c.format << quint8(c.align);
}

void RecordSpool::groupStart(int level, const Value& key, const QString& caption)
{
    QDataStream out(&m_buffer, QIODevice::Append);
    start(out, GroupStart) << qint32(level);
    SavedReportFormat::writeValue(out, key);
    out << caption;
}

void RecordSpool::record(const std::vector<Value>& values)
{
    {
        // The inner scope ends the stream before flush(), so blocks always end between whole calls
        // and each block decodes on its own.
        QDataStream out(&m_buffer, QIODevice::Append);
        start(out, Record) << quint32(values.size());
        for (const Value& v : values)
            SavedReportFormat::writeValue(out, v);
    }
    // Only a record can close a block, so group and document calls travel with the records around
    // them.
    if (m_buffer.size() >= BlockSize)
        flush();
}

void RecordSpool::groupEnd(int level, const QString& caption)
{
    QDataStream out(&m_buffer, QIODevice::Append);
    start(out, GroupEnd) << qint32(level) << caption;
}

void RecordSpool::endRecords()
{
    {
        QDataStream out(&m_buffer, QIODevice::Append);
        start(out, EndRecords);
    }
    // The tail is stored before the file is finished; an earlier error is kept over a later one.
    flush();
    QString why;
    if (!m_blocks.finish(&why) && m_error.isEmpty())
        m_error
            = QStringLiteral("No se pudo escribir el archivo temporal de los datos del informe: %1")
                  .arg(why);
}

void RecordSpool::groupFooter(int level, const std::vector<PrintedPiece>& pieces)
{
    QDataStream out(&m_buffer, QIODevice::Append);
    start(out, GroupFooter) << qint32(level);
    writePieces(out, pieces);
}

void RecordSpool::documentLine(const std::vector<PrintedPiece>& pieces, bool heading)
{
    QDataStream out(&m_buffer, QIODevice::Append);
    start(out, DocumentLine) << heading;
    writePieces(out, pieces);
}

void RecordSpool::flush()
{
    QString why;
    // Nothing is stored after the first error, and the buffer is emptied either way, so its
    // contents are then dropped.
    if (!m_buffer.isEmpty() && m_error.isEmpty() && !m_blocks.append(m_buffer, &why))
        m_error
            = QStringLiteral("No se pudo escribir el archivo temporal de los datos del informe: %1")
                  .arg(why);
    m_buffer = QByteArray();
}

bool RecordSpool::replay(
    RecordSink& sink, const std::function<void()>& progress, QString* why) const
{
    // A write error fails every replay, even of the blocks already stored.
    if (!m_error.isEmpty()) {
        if (why)
            *why = m_error;
        return false;
    }
    QByteArray raw;
    qint64 records = 0;
    // Blocks come back in the order they were appended, with `records` carried across them for
    // progress.
    for (qint64 n = 0; n < m_blocks.count(); ++n) {
        if (!m_blocks.read(n, raw, why))
            return false;
        if (!replayBlock(raw, sink, progress, records)) {
            if (why)
                *why = QStringLiteral("El archivo temporal está dañado");
            return false;
        }
    }
    // What the last block had not taken yet: the stream of a print still running.
    if (!m_buffer.isEmpty() && !replayBlock(m_buffer, sink, progress, records)) {
        if (why)
            *why = QStringLiteral("El archivo temporal está dañado");
        return false;
    }
    return true;
}
