#include "reportengine/PageSpool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "reportengine/PageCodec.h"

namespace {

// Pages read ahead of the sink, at most Depth of them: enough to keep the reader busy while the
// sink draws, little enough for memory to stay flat.
class PageQueue
{
public:
    static constexpr std::size_t Depth = 8;

    // False when the consumer has stopped.
    bool push(PageDisplayList&& page)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_pages.size() < Depth || m_stopped; });
        if (m_stopped)
            return false;
        m_pages.push_back(std::move(page));
        m_changed.notify_all();
        return true;
    }
    // The reader's last word: true when every page was read.
    void close(bool whole)
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_whole = whole;
        m_changed.notify_all();
    }
    // False when there is no page left; `whole` then says whether the reader read them all.
    bool pop(PageDisplayList& page, bool& whole)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_pages.empty() || m_closed; });
        if (m_pages.empty()) {
            whole = m_whole;
            return false;
        }
        page = std::move(m_pages.front());
        m_pages.pop_front();
        m_changed.notify_all();
        return true;
    }
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<PageDisplayList> m_pages;
    bool m_closed = false;
    bool m_whole = false;
    bool m_stopped = false;
};

// Reads `count` pages from page `first` of the spool, resolving the deferred texts, into `queue`.
void readPages(const PageSpool& spool, qint64 first, qint64 count, const DeferredValues& deferred,
    PageQueue& queue)
{
    bool whole = true;
    for (qint64 n = first; whole && n < first + count; ++n) {
        PageDisplayList page;
        whole = spool.read(n, page, nullptr);
        if (!whole)
            break;
        for (DisplayItem& d : page.items) {
            if (d.slot >= 0 && d.ref >= 0 && std::size_t(d.ref) < page.strings.size()) {
                QString& text = page.strings[std::size_t(d.ref)];
                text = deferred.resolve(text, d.slot);
                d.slot = -1;
            }
        }
        if (!queue.push(std::move(page)))
            return;
    }
    queue.close(whole);
}

} // namespace

PageSpool::PageSpool() = default;

PageSpool::~PageSpool() = default;

bool PageSpool::fail(const QString& message)
{
    m_error = message;
    return false;
}

bool PageSpool::begin(const DocumentInfo& info)
{
    m_info = info;
    QString why;
    if (!m_blocks.create(QStringLiteral("spool"), &why))
        return fail(
            QStringLiteral("No se pudo crear el archivo temporal del informe: %1").arg(why));
    return true;
}

bool PageSpool::page(
    const PageDisplayList& page, const DocumentResources& resources, const DeferredValues*)
{
    // Fonts and images only grow: the new ones keep their indexes here.
    for (; m_fontsKept < resources.fonts().size(); ++m_fontsKept)
        m_resources.addFont(resources.fonts()[m_fontsKept]);
    for (; m_imagesKept < resources.images().size(); ++m_imagesKept)
        m_resources.addImage(resources.images()[m_imagesKept]);

    QByteArray packed;
    PageCodec::pack(page, packed);
    QString why;
    if (!m_blocks.append(std::move(packed), &why))
        return fail(
            QStringLiteral("No se pudo escribir el archivo temporal del informe: %1").arg(why));
    return true;
}

bool PageSpool::finish(const DeferredValues& deferred)
{
    m_deferred = deferred;
    QString why;
    if (!m_blocks.finish(&why))
        return fail(
            QStringLiteral("No se pudo escribir el archivo temporal del informe: %1").arg(why));
    return true;
}

bool PageSpool::read(qint64 index, PageDisplayList& page, QString* why) const
{
    if (index < 0 || index >= pageCount()) {
        if (why)
            *why = QStringLiteral("No hay página %1 en el archivo temporal del informe")
                       .arg(index + 1);
        return false;
    }
    QByteArray raw;
    if (!m_blocks.read(index, raw, why))
        return false;
    if (PageCodec::unpack(raw, page))
        return true;
    if (why)
        *why = QStringLiteral("El archivo temporal está dañado");
    return false;
}

bool PageSpool::replay(PageSink& sink)
{
    return replay(std::vector<PageSink*> { &sink });
}

bool PageSpool::replay(const std::vector<PageSink*>& sinks)
{
    const qint64 parts = qint64(sinks.size());
    const qint64 pages = pageCount();
    std::vector<QString> errors(sinks.size());
    std::atomic<bool> stopped = false;
    // Part `i`: pages from `first` on, read on a thread of their own while the sink draws.
    const auto replayPart = [&](std::size_t i) {
        PageSink& sink = *sinks[i];
        const qint64 first = pages * qint64(i) / parts;
        const qint64 count = pages * qint64(i + 1) / parts - first;
        if (!sink.begin(m_info)) {
            errors[i] = sink.errorString();
            stopped = true;
            return;
        }
        PageQueue queue;
        std::thread reader(
            readPages, std::cref(*this), first, count, std::cref(m_deferred), std::ref(queue));
        PageDisplayList page;
        bool whole = false;
        while (queue.pop(page, whole)) {
            if (stopped || !sink.page(page, m_resources, &m_deferred)) {
                if (!stopped)
                    errors[i] = sink.errorString();
                stopped = true;
                queue.stop();
                break;
            }
        }
        reader.join();
        if (stopped)
            return;
        if (!whole) {
            errors[i] = QStringLiteral("No se pudo leer el archivo temporal del informe");
            stopped = true;
        } else if (!sink.finish(m_deferred)) {
            errors[i] = sink.errorString();
            stopped = true;
        }
    };
    // The first part on the calling thread: a sink that must stay there (a printer, the
    // screen) is always given alone.
    std::vector<std::thread> others;
    for (std::size_t i = 1; i < sinks.size(); ++i)
        others.emplace_back(replayPart, i);
    replayPart(0);
    for (std::thread& t : others)
        t.join();
    for (const QString& e : errors) {
        if (!e.isEmpty())
            return fail(e);
    }
    return !stopped || fail(QStringLiteral("No se pudo leer el archivo temporal del informe"));
}
