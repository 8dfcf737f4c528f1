/*
 * A page and record sink that keeps copies of the first pages and first records of a job. Every
 * record event goes on to the next sink whether or not it is kept. The page limit is what stops
 * the job, while the record limit only bounds what is stored.
 */
#include "bench/BenchSample.h"

BenchSample::BenchSample(int pages, int records, RecordSink* next)
    : m_pageLimit(pages)
    , m_recordLimit(records)
    , m_next(next)
{
}

bool BenchSample::begin(const DocumentInfo& info)
{
    m_info = info;
    return true;
}

bool BenchSample::page(
    const PageDisplayList& page, const DocumentResources& resources, const DeferredValues*)
{
    m_pages.push_back(page);
    // Resources only grow: the last page's copy holds every earlier page's.
    m_fonts = resources.fonts();
    m_images = resources.images();
    // False once the kept pages reach the limit. For example, with a limit of 3 the third page
    // makes the size 3, and 3 < 3 is false. A limit of 0 or less still keeps the first page before
    // stopping.
    return int(m_pages.size()) < m_pageLimit;
}

bool BenchSample::finish(const DeferredValues&)
{
    return true;
}

QString BenchSample::errorString() const
{
    return QStringLiteral("Muestra completa");
}

void BenchSample::beginRecords(const std::vector<RecordColumn>& columns)
{
    m_columns = columns;
    if (m_next)
        m_next->beginRecords(columns);
}

void BenchSample::groupStart(int level, const Value& key, const QString& caption)
{
    if (m_next)
        m_next->groupStart(level, key, caption);
}

void BenchSample::record(const std::vector<Value>& values)
{
    // Records past the limit are not stored but are still forwarded.
    if (int(m_records.size()) < m_recordLimit)
        m_records.push_back(values);
    if (m_next)
        m_next->record(values);
}

void BenchSample::groupFooter(int level, const std::vector<PrintedPiece>& pieces)
{
    if (m_next)
        m_next->groupFooter(level, pieces);
}

void BenchSample::groupEnd(int level, const QString& caption)
{
    if (m_next)
        m_next->groupEnd(level, caption);
}

void BenchSample::endRecords()
{
    if (m_next)
        m_next->endRecords();
}
