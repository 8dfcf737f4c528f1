#include "reportpreview/PreviewDocument.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include "platform/TextWeight.h"
#include "reportengine/OutputFile.h"
#include "reportengine/PageText.h"
#include "reportengine/TextMeasurer.h"

namespace {

// Decoded pages kept: the one shown and the ones the operator turns to next and back.
constexpr std::size_t RecentPages = 4;

// The letters of a text as the suite compares them, case and accents gone ("ñ" stays a letter of
// its own), each with where it starts in the text.
void primaryWeights(const QString& text, std::vector<std::uint32_t>& weights,
    std::vector<qsizetype>* starts = nullptr)
{
    weights.clear();
    if (starts)
        starts->clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        const qsizetype start = i;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        weights.push_back(textWeight(c).primary);
        if (starts)
            starts->push_back(start);
    }
}

// Where the program's scratch files are, for a line that says the folder is full.
QString scratchFolder()
{
    return QFileInfo(OutputFile::scratchTemplate(QStringLiteral("x"))).path();
}

} // namespace

PreviewDocument::PreviewDocument() = default;

PreviewDocument::~PreviewDocument() = default;

bool PreviewDocument::stop(const QString& why)
{
    // The pages kept stay readable; the operator learns why the rest is not there and where.
    m_error = why + QStringLiteral(" (carpeta %1)").arg(scratchFolder());
    if (pageCount() > 0)
        m_error += QStringLiteral("; la vista previa muestra las %1 páginas ya preparadas")
                       .arg(pageCount());
    Q_EMIT stopped(m_error);
    return false;
}

bool PreviewDocument::begin(const DocumentInfo& info)
{
    const bool made = m_spool.begin(info);
    Q_EMIT begun();
    return made || stop(m_spool.errorString());
}

bool PreviewDocument::page(
    const PageDisplayList& page, const DocumentResources& resources, const DeferredValues*)
{
    if (!m_error.isEmpty())
        return false;
    if (!m_spool.page(page, resources, nullptr))
        return stop(m_spool.errorString());
    if (!m_records.errorString().isEmpty())
        return stop(m_records.errorString());
    Q_EMIT pageAdded(pageCount());
    // The layout runs on the window's thread: let the window show the first page at once and
    // keep its count moving, without taking the operator's input in between.
    if (QThread::currentThread() == thread()
        && (pageCount() == 1 || m_sinceEvents.elapsed() > 100)) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceEvents.start();
    }
    return true;
}

bool PreviewDocument::finish(const DeferredValues& deferred)
{
    if (!m_error.isEmpty())
        return false;
    // The last pages may still have been on their way to the file.
    if (!m_spool.finish(deferred))
        return stop(m_spool.errorString());
    if (!m_records.errorString().isEmpty())
        return stop(m_records.errorString());
    m_deferred = deferred;
    m_finished = true;
    Q_EMIT finished(pageCount());
    return true;
}

std::shared_ptr<const PageDisplayList> PreviewDocument::pageAt(int index) const
{
    const auto kept = std::find_if(
        m_recent.begin(), m_recent.end(), [index](const auto& p) { return p.first == index; });
    if (kept != m_recent.end()) {
        std::rotate(m_recent.begin(), kept, kept + 1);
        return m_recent.front().second;
    }
    auto page = std::make_shared<PageDisplayList>();
    if (!m_spool.read(index, *page, nullptr))
        return nullptr;
    if (m_recent.size() == RecentPages)
        m_recent.pop_back();
    m_recent.insert(m_recent.begin(), { index, page });
    return page;
}

bool PreviewDocument::replay(PageSink& sink, QString* why) const
{
    const auto failed = [&](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!sink.begin(info()))
        return failed(sink.errorString());
    PageDisplayList page;
    for (int i = 0; i < pageCount(); ++i) {
        QString unread;
        if (!m_spool.read(i, page, &unread))
            return failed(
                QStringLiteral("No se pudo leer el archivo temporal del informe: %1").arg(unread));
        if (!sink.page(page, resources(), deferred()))
            return failed(sink.errorString());
    }
    return sink.finish(m_deferred) || failed(sink.errorString());
}

void PreviewDocument::beginRecords(const std::vector<RecordColumn>& columns)
{
    m_records.beginRecords(columns);
}

void PreviewDocument::groupStart(int level, const Value& key, const QString& caption)
{
    m_records.groupStart(level, key, caption);
}

void PreviewDocument::record(const std::vector<Value>& values)
{
    m_records.record(values);
}

void PreviewDocument::groupEnd(int level, const QString& caption)
{
    m_records.groupEnd(level, caption);
}

void PreviewDocument::endRecords()
{
    m_records.endRecords();
}

void PreviewDocument::groupFooter(int level, const std::vector<PrintedPiece>& pieces)
{
    m_records.groupFooter(level, pieces);
}

void PreviewDocument::documentLine(const std::vector<PrintedPiece>& pieces, bool heading)
{
    m_records.documentLine(pieces, heading);
}

bool PreviewDocument::replayRecords(
    RecordSink& sink, const std::function<void()>& progress, QString* why) const
{
    return m_records.replay(sink, progress, why);
}

std::optional<PreviewDocument::Match> PreviewDocument::find(
    const QString& text, int page, int item, const std::function<bool(int)>& goOn) const
{
    const int pages = pageCount();
    if (text.isEmpty() || pages == 0)
        return std::nullopt;
    std::vector<std::uint32_t> wanted;
    primaryWeights(text, wanted);
    std::vector<std::uint32_t> weights;
    std::vector<qsizetype> starts;
    page = std::clamp(page, 1, pages);
    PageDisplayList list;
    // Once round the document, from the item given on.
    for (int n = 0; n <= pages; ++n) {
        if (n > 0 && n % 8 == 0 && goOn && !goOn(n))
            return std::nullopt;
        const int p = (page - 1 + n) % pages + 1;
        // Read here, not kept: the pages shown stay the ones kept.
        if (!m_spool.read(p - 1, list, nullptr))
            return std::nullopt;
        for (std::size_t i = n == 0 ? std::size_t(std::max(0, item)) : 0; i < list.items.size();
             ++i) {
            const DisplayItem& d = list.items[i];
            const QString shown = displayText(list, d, deferred());
            primaryWeights(shown, weights, &starts);
            const auto at
                = std::search(weights.cbegin(), weights.cend(), wanted.cbegin(), wanted.cend());
            if (at == weights.cend())
                continue;
            const std::size_t first = std::size_t(at - weights.cbegin());
            const std::size_t last = first + wanted.size();
            const qsizetype from = starts[first];
            const qsizetype to = last < starts.size() ? starts[last] : shown.size();
            return Match { p, int(i), matchRect(d, shown, from, to - from) };
        }
    }
    return std::nullopt;
}

QRectF PreviewDocument::matchRect(
    const DisplayItem& d, const QString& shown, qsizetype from, qsizetype length) const
{
    if (!m_measurer)
        m_measurer = std::make_unique<TextMeasurer>(resources(), FontSubstitution());
    // Where the painter puts the text in its box: the same advances, the same alignment.
    const Coord whole = m_measurer->width(d.font, shown);
    Coord x = d.x;
    switch (d.flags & DisplayFlag::AlignMask) {
    case DisplayFlag::AlignRight:
        x = d.x + d.w - whole;
        break;
    case DisplayFlag::AlignCenter:
        x = d.x + (d.w - whole) / 2;
        break;
    default:
        break;
    }
    const QRectF box(d.x, d.y, d.w, d.h);
    const QRectF letters = QRectF(x + m_measurer->width(d.font, shown.left(from)), d.y,
        m_measurer->width(d.font, shown.mid(from, length)), d.h)
                               .intersected(box);
    // Letters cut off at the box's edge: the box's end, where they would be.
    return letters.isEmpty() ? box : letters;
}
