/*
 * Turns what a run's heading and footer sections print into pieces for the record stream.
 * printed() gathers each shown text, field and, when asked, summary total with its depth and x,
 * then groups them into lines read top to bottom and left to right. The other methods format those
 * pieces as text, send them as document lines, or send a group's footer followed by its end.
 * figuresAsNumbers() uses the RecordColumns map to find the item behind each column.
 */
#include "reportengine/RecordLines.h"

#include <algorithm>
#include <cmath>

#include <QStringList>

#include "reportengine/ValueFormat.h"

RecordLines::RecordLines(const CompiledReport& report, const BandContext& run,
    const RecordColumns& columns, const QLocale& locale)
    : m_report(report)
    , m_run(run)
    , m_columns(columns)
    , m_locale(locale)
{
}

std::vector<std::vector<PrintedPiece>> RecordLines::printed(
    std::span<const CompiledSection> sections, bool totals, bool heading) const
{
    struct Piece
    {
        double y;
        double x;
        PrintedPiece piece;
    };
    std::vector<Piece> pieces;
    double sectionTop = 0;
    for (const CompiledSection& s : sections) {
        const double top = sectionTop;
        sectionTop += s.def->heightMm;
        // A hidden section is skipped but its height still counts, so later sections keep their
        // depth.
        if (m_run.isTrue(s.suppress, -1, s.name))
            continue;
        for (const CompiledItem& ci : s.items) {
            const ReportItem& item = *ci.def;
            PrintedPiece piece;
            if (item.kind == ItemKind::Text) {
                piece.value = Value(item.text);
            } else if (item.kind == ItemKind::Field && ci.expr) {
                piece = { m_run.eval(*ci.expr, ci.fixedExpr, ci.formulaName), item.format };
            } else if (item.kind == ItemKind::Summary && totals) {
                piece = { m_run.summaryTotal(ci.summary), item.format };
            } else {
                continue;
            }
            // Captions already used as column names would repeat in a document's heading lines.
            if (heading && m_columns.isCaption(&ci))
                continue;
            if (piece.value.type() == ValueType::Text)
                piece.value = Value(piece.value.toString().simplified());
            // Texts are simplified before this test, so a blank literal is dropped; the item's own
            // suppress is checked only after its value is taken.
            if (text(piece).isEmpty()
                || m_run.isTrue(ci.suppress, ci.fixedSuppress, ci.formulaName))
                continue;
            pieces.push_back({ top + item.yMm, item.xMm, std::move(piece) });
        }
    }
    // Items a little lower on the same line (a caption set a size smaller) still read left to
    // right: a line takes what starts within 2 mm below its first item.
    std::stable_sort(
        pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.y < b.y; });
    std::vector<std::vector<PrintedPiece>> lines;
    for (auto line = pieces.begin(); line != pieces.end();) {
        auto end = line;
        // Pieces at 10, 11.5 and 12.2 mm: the first two form a line (11.5 < 12) and 12.2 starts
        // the next, since depth is measured from each line's first piece.
        while (end != pieces.end() && end->y < line->y + 2)
            ++end;
        // Pieces at the same x keep section and item order, the sort being stable.
        std::stable_sort(line, end, [](const Piece& a, const Piece& b) { return a.x < b.x; });
        lines.emplace_back();
        for (auto p = line; p != end; ++p)
            lines.back().push_back(std::move(p->piece));
        line = end;
    }
    return lines;
}

QString RecordLines::text(const PrintedPiece& piece) const
{
    if (piece.value.type() == ValueType::Text)
        return piece.value.toString();
    // Text pieces were already simplified in printed(); other values are formatted with their
    // pattern and locale first.
    return ValueFormat::format(piece.value, piece.format, m_locale).simplified();
}

QString RecordLines::text(const std::vector<CompiledSection>& sections, bool totals) const
{
    QStringList texts;
    for (const std::vector<PrintedPiece>& line : printed(sections, totals)) {
        for (const PrintedPiece& piece : line)
            texts << text(piece);
    }
    return texts.join(u' ');
}

void RecordLines::write(
    RecordSink& records, std::span<const CompiledSection> sections, bool totals, bool heading) const
{
    for (const std::vector<PrintedPiece>& line : printed(sections, totals, heading))
        records.documentLine(line, heading);
}

void RecordLines::writeGroupEnd(RecordSink& records, int level, const CompiledGroup& group) const
{
    std::vector<PrintedPiece> pieces;
    QStringList texts;
    // Each piece's text is taken before the piece is moved; groupEnd() is sent even when the
    // footer prints nothing, then with an empty caption.
    for (std::vector<PrintedPiece>& line : printed(group.footers, true)) {
        for (PrintedPiece& piece : line) {
            texts << text(piece);
            pieces.push_back(std::move(piece));
        }
    }
    if (!pieces.empty())
        records.groupFooter(level, pieces);
    records.groupEnd(level, texts.join(u' '));
}

const std::vector<Value>& RecordLines::figuresAsNumbers(const std::vector<Value>& record)
{
    // The copy lives in a member buffer overwritten by the next call; index i is a shown column,
    // so `record` must already be cut by shownValues().
    m_figures = record;
    for (std::size_t i = 0; i < m_figures.size(); ++i) {
        const CompiledItem* item = m_report.recordItems[m_columns.recordColumn(i)].second;
        Value& v = m_figures[i];
        if (v.type() != ValueType::Text
            || (item->flags & DisplayFlag::AlignMask) != DisplayFlag::AlignRight)
            continue;
        bool ok = false;
        // Only a right-aligned text that reads whole as a finite number changes: in a
        // comma-decimal locale "12,5" becomes 12.5, while "12 u." stays text.
        const double number = m_locale.toDouble(v.toString().trimmed(), &ok);
        if (ok && std::isfinite(number))
            v = Value(number);
    }
    return m_figures;
}
