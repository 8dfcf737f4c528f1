/*
 * Works out which detail fields of a run become record columns and what each is called. shown()
 * drops fields whose section or own suppress formula hides them for the whole run, keeps a map
 * from each shown column to the report's record column, and names each column from the heading
 * printed above it. shownValues() and recordColumn() read that map, so shown() must run first.
 * Captions are sought in the page headers, then the groups' headers, then the report headers, and
 * each heading item taken is remembered for isCaption().
 */
#include "reportengine/RecordColumns.h"

#include <algorithm>
#include <cmath>

#include "reportengine/ValueFormat.h"

RecordColumns::RecordColumns(const CompiledReport& report, const BandContext& run,
    std::function<bool(const FormulaNodePtr&)> hiddenForRun, const QLocale& locale)
    : m_report(report)
    , m_run(run)
    , m_hidden(std::move(hiddenForRun))
    , m_locale(locale)
{
}

std::vector<RecordColumn> RecordColumns::shown()
{
    std::vector<RecordColumn> columns;
    std::vector<QString> captions;
    // The map is rebuilt on each call, while m_captionItems keeps growing across calls.
    m_columnMap.clear();
    bool all = true;
    for (std::size_t i = 0; i < m_report.recordItems.size(); ++i) {
        const auto& [section, item] = m_report.recordItems[i];
        if (m_hidden(section->suppress) || m_hidden(item->suppress)) {
            all = false;
            continue;
        }
        m_columnMap.push_back(i);
        // A field the definition names keeps its name.
        RecordColumn column = m_report.recordColumns[i];
        const QString caption = captionOf(*item->def);
        // A caption replaces only an empty definition name, so a named field keeps its name here
        // and is at most extended below.
        if (!caption.isEmpty() && item->def->name.isEmpty())
            column.name = caption;
        columns.push_back(std::move(column));
        captions.push_back(caption);
    }
    // A name several fields share (the margin printed under each price) takes the caption over
    // each ("Margen Contado").
    std::vector<QString> names;
    for (const RecordColumn& column : columns)
        names.push_back(column.name);
    // Shared names are counted before any is extended, and only named fields whose caption differs
    // from the name take it: two fields named "Margen" with captions "Contado" and "Cuotas" become
    // "Margen Contado" and "Margen Cuotas".
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ReportItem& item = *m_report.recordItems[m_columnMap[i]].second->def;
        if (!item.name.isEmpty() && !captions[i].isEmpty() && captions[i] != item.name
            && std::count(names.begin(), names.end(), item.name) > 1)
            columns[i].name += u' ' + captions[i];
    }
    // A heading twice: the later one says which.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // `same` is one plus the number of earlier columns bearing this name as they now stand, so
        // "Precio", "Precio" becomes "Precio", "Precio (2)".
        int same = 1;
        for (std::size_t j = 0; j < i; ++j)
            same += columns[j].name == columns[i].name ? 1 : 0;
        if (same == 1)
            continue;
        columns[i].name += QStringLiteral(" (%1)").arg(same);
    }
    // With every field shown the map would be the identity, so it is emptied and shownValues()
    // hands back the record itself.
    if (all)
        m_columnMap.clear();
    return columns;
}

const std::vector<Value>& RecordColumns::shownValues(const std::vector<Value>& record)
{
    // The result is either the caller's record or a member buffer that the next call overwrites;
    // each map entry must index into `record`.
    if (m_columnMap.empty())
        return record;
    m_shownValues.resize(m_columnMap.size());
    for (std::size_t i = 0; i < m_columnMap.size(); ++i)
        m_shownValues[i] = record[m_columnMap[i]];
    return m_shownValues;
}

std::size_t RecordColumns::recordColumn(std::size_t index) const
{
    return m_columnMap.empty() ? index : m_columnMap[index];
}

QString RecordColumns::captionOf(const ReportItem& field)
{
    // Where the page header has none, the captions are in a group's heading (repeated on
    // every page), else in the report's.
    QString caption = captionIn(m_report.pageHeaders, field);
    for (std::size_t g = 0; caption.isEmpty() && g < m_report.groups.size(); ++g)
        caption = captionIn(m_report.groups[g].headers, field);
    return caption.isEmpty() ? captionIn(m_report.reportHeaders, field) : caption;
}

QString RecordColumns::captionIn(
    const std::vector<CompiledSection>& sections, const ReportItem& field)
{
    double captionY = 0;
    // captionY receives the caption's depth down the sections, so spannerOver() only considers
    // rules at or above it.
    const CompiledItem* caption = captionItem(sections, field, captionY);
    if (!caption)
        return QString();
    const CompiledItem* spanner = spannerOver(sections, field, caption, captionY);
    // Both items are recorded so RecordLines can leave them out of a document's heading lines.
    m_captionItems.insert(caption);
    if (spanner)
        m_captionItems.insert(spanner);
    const QString heading = spanner ? textOf(*spanner) : QString();
    return heading.isEmpty() ? textOf(*caption) : heading + u' ' + textOf(*caption);
}

const CompiledItem* RecordColumns::captionItem(
    const std::vector<CompiledSection>& sections, const ReportItem& field, double& captionY) const
{
    // Sections stack, so an item's depth is the height of the sections before it plus its own y;
    // hidden sections still add their height.
    const double left = field.xMm;
    const double right = field.xMm + field.widthMm;
    const CompiledItem* best = nullptr;
    double bestOverlap = 0;
    double sectionTop = 0;
    for (const CompiledSection& s : sections) {
        const double top = sectionTop;
        sectionTop += s.def->heightMm;
        if (m_hidden(s.suppress))
            continue;
        for (const CompiledItem& ci : s.items) {
            const ReportItem& item = *ci.def;
            const bool literal = item.kind == ItemKind::Text;
            // Only literals and fields with a fixed expression can be captions.
            if (!literal && (item.kind != ItemKind::Field || ci.fixedExpr < 0 || !ci.expr))
                continue;
            const double overlap
                = std::min(right, item.xMm + item.widthMm) - std::max(left, item.xMm);
            // For a field at 20 mm, 10 mm wide (slack 5), an item from 18 to 32 mm overlaps 10 mm
            // and is kept; one starting at 12 mm reaches past 15 mm and is dropped, as is one that
            // merely touches an edge.
            const double slack = field.widthMm / 2;
            if (overlap <= 0 || item.xMm < left - slack || item.xMm + item.widthMm > right + slack
                || m_hidden(ci.suppress))
                continue;
            const double y = top + item.yMm;
            // The lowest candidate wins, and on equal depth the larger overlap; the first
            // candidate is taken whatever captionY held.
            if (!best || y > captionY || (y == captionY && overlap > bestOverlap)) {
                best = &ci;
                captionY = y;
                bestOverlap = overlap;
            }
        }
    }
    return best;
}

const CompiledItem* RecordColumns::spannerOver(const std::vector<CompiledSection>& sections,
    const ReportItem& field, const CompiledItem* caption, double captionY) const
{
    const double left = field.xMm;
    const double right = field.xMm + field.widthMm;
    // Half a millimetre is the tolerance for a rule's edges against the field and a heading's
    // against the rule.
    const auto near = [](double a, double b) { return std::abs(a - b) < 0.5; };
    std::vector<std::pair<double, const CompiledItem*>> items; // with their y on the heading
    double sectionTop = 0;
    for (const CompiledSection& s : sections) {
        if (!m_hidden(s.suppress)) {
            for (const CompiledItem& ci : s.items) {
                if (!m_hidden(ci.suppress))
                    items.emplace_back(sectionTop + ci.def->yMm, &ci);
            }
        }
        sectionTop += s.def->heightMm;
    }
    const CompiledItem* spanner = nullptr;
    double spannerY = 0;
    for (const auto& [ruleY, rule] : items) {
        // A rule is a zero-height Line at or above the caption whose span covers the field to
        // within 0.5 mm at each end.
        if (rule->def->kind != ItemKind::Line || rule->def->heightMm != 0 || ruleY > captionY
            || rule->def->xMm > left + 0.5 || rule->def->xMm + rule->def->widthMm < right - 0.5)
            continue;
        for (const auto& [y, ci] : items) {
            const ReportItem& item = *ci->def;
            const bool fixed = item.kind == ItemKind::Text
                || (item.kind == ItemKind::Field && ci->fixedExpr >= 0 && ci->expr);
            // The heading is a fixed text other than the caption, matching the rule's start and
            // width and strictly above it; over all rules the lowest such heading wins.
            if (fixed && ci != caption && near(item.xMm, rule->def->xMm)
                && near(item.widthMm, rule->def->widthMm) && y < ruleY
                && (!spanner || y > spannerY)) {
                spanner = ci;
                spannerY = y;
            }
        }
    }
    return spanner;
}

QString RecordColumns::textOf(const CompiledItem& item) const
{
    // A field is evaluated with its fixed expression in the run's context and formatted with its
    // own pattern; simplified() trims and collapses inner whitespace, so a multi-line heading
    // reads as one line.
    const QString text = item.def->kind == ItemKind::Text
        ? item.def->text
        : ValueFormat::format(
            m_run.eval(*item.expr, item.fixedExpr, item.formulaName), item.def->format, m_locale);
    return text.simplified();
}
