/*
 * Writes laid-out pages as an RTF document made of tables. begin() checks the target path and
 * opens a scratch file for the body. Each page() call gathers the page's text and picture items,
 * groups items that overlap vertically into bands that become table rows, splits each band into
 * columns that become cells, and appends the result to the scratch body. finish() must come after
 * the last page: only then are the colour table (filled by colorIndex() while pages are written)
 * and the font specs known, so it writes the header first and copies the body after it.
 */
#include "reportengine/RtfSink.h"

#include <algorithm>

#include <QBuffer>

#include "reportengine/OutputFile.h"
#include "reportengine/PageText.h"

namespace {

// Converts at 1440 twips per 2540 units, rounding half up for non-negative values: 2540 gives
// 1440, and 1000 gives (1440000 + 1270) / 2540 = 567.
qint64 twips(Coord c)
{
    return (qint64(c) * 1440 + 1270) / 2540;
}

QByteArray num(qint64 n)
{
    return QByteArray::number(n);
}

} // namespace

RtfSink::RtfSink(const QString& path)
    : m_path(path)
{
}

bool RtfSink::fail(const QString& what)
{
    // Keeps the message for the caller and returns false, so every failing step can end with
    // `return fail(...)`.
    m_error = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(m_path, what);
    return false;
}

QByteArray RtfSink::escaped(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            out += "\\u" + num(qint16(u)) + '?';
        }
    }
    return out;
}

int RtfSink::colorIndex(QRgb color)
{
    // Alpha is forced opaque, so one RGB with different alphas shares one table entry.
    color |= 0xff000000;
    auto it = m_colors.constFind(color);
    if (it != m_colors.constEnd())
        return *it;
    m_colorOrder.push_back(color);
    // The first new colour gets 1, which matches its place after the leading empty entry that
    // finish() writes in \colortbl.
    const int index = int(m_colorOrder.size()); // 0 is the automatic colour
    m_colors.insert(color, index);
    return index;
}

bool RtfSink::begin(const DocumentInfo& info)
{
    // The info is kept for the header that finish() writes.
    m_info = info;
    const QString refused = OutputFile::refusal(m_path);
    if (!refused.isEmpty())
        return fail(refused);
    QString why;
    // The body goes to a scratch file because the header, which must come first, depends on fonts
    // and colours known only after the last page.
    if (!OutputFile::createScratch(QStringLiteral("rtf"), m_body, nullptr, &why))
        return fail(why);
    return true;
}

// An item of a row: a text (as shown) or a picture.
struct RtfSink::Cell
{
    // Points into the page's item list, so a cell is valid only while page() runs.
    const DisplayItem* item;
    QString text;
};

// A column of a row: cells `begin` to `end`, one over the other, between `left` and `right`.
struct RtfSink::Column
{
    std::size_t begin, end;
    Coord left, right;
};

namespace {

Coord heightOf(const DisplayItem& d)
{
    // A zero-height item counts as 1 high, so band and overlap tests still see it occupy space.
    return std::max<Coord>(d.h, 1);
}

} // namespace

std::vector<RtfSink::Cell> RtfSink::cellsOf(
    const PageDisplayList& page, const DocumentResources& resources, const DeferredValues* deferred)
{
    std::vector<Cell> cells;
    for (const DisplayItem& d : page.items) {
        if (d.kind == DisplayKind::Text) {
            QString text = displayText(page, d, deferred);
            // Texts that render empty are skipped, and images only count with a valid resource
            // index.
            if (!text.isEmpty())
                cells.push_back({ &d, std::move(text) });
        } else if (d.kind == DisplayKind::Image && d.ref >= 0
            && std::size_t(d.ref) < resources.images().size()) {
            cells.push_back({ &d, QString() });
        }
    }
    // The stable sort keeps display order for items at the same place.
    std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return std::tie(a.item->y, a.item->x) < std::tie(b.item->y, b.item->x);
    });
    return cells;
}

std::size_t RtfSink::bandEnd(const std::vector<Cell>& cells, std::size_t first, Coord& bottom)
{
    // The items that start before the tallest of them so far ends.
    bottom = cells[first].item->y + heightOf(*cells[first].item);
    // Returns one past the band's last cell, and always at least first + 1. Example: items at y=0
    // h=10, y=5 h=20 and y=24 h=5 give bottom 10, then 25, then (24 < 25) 29.
    std::size_t last = first + 1;
    while (last < cells.size() && cells[last].item->y < bottom) {
        bottom = std::max(bottom, cells[last].item->y + heightOf(*cells[last].item));
        ++last;
    }
    return last;
}

std::vector<RtfSink::Column> RtfSink::columnsOf(
    std::vector<Cell>& cells, std::size_t first, std::size_t last)
{
    // Items one over the other (a letter over its code, a title over a number) share a
    // column: a paragraph each in its cell, top to bottom. Items side by side whose boxes
    // overlap (a label wider than its text, its amount) get a cell each: the first ends
    // where the next begins, or the next follows it at its own width when it lies inside.
    std::stable_sort(cells.begin() + qsizetype(first), cells.begin() + qsizetype(last),
        [](const Cell& a, const Cell& b) { return a.item->x < b.item->x; });
    std::vector<Column> columns;
    for (std::size_t k = first; k < last; ++k) {
        const DisplayItem& d = *cells[k].item;
        const Coord width = std::max<Coord>(d.w, 1);
        Column* column = columns.empty() ? nullptr : &columns.back();
        // Example: a label at x=0 w=100 and an amount at x=60 w=40 on the same line overlap
        // vertically. Since 60 > 0, the label's column is cut to [0,60] and the amount gets
        // [60,100].
        if (!column || d.x >= column->right) {
            columns.push_back({ k, k + 1, d.x, d.x + width });
            continue;
        }
        bool sideBySide = false;
        for (std::size_t j = column->begin; j < column->end; ++j) {
            const DisplayItem& o = *cells[j].item;
            sideBySide |= d.y < o.y + heightOf(o) && o.y < d.y + heightOf(d);
        }
        if (!sideBySide) {
            // No vertical overlap with any cell of the column, so the item is stacked under them
            // and the column widens to cover it.
            column->end = k + 1;
            column->right = std::max(column->right, d.x + width);
        } else if (d.x > column->left) {
            column->right = d.x;
            columns.push_back({ k, k + 1, d.x, d.x + width });
        } else {
            // Both start at the column's left edge, so the new cell follows at its own width.
            const Coord left = column->right;
            columns.push_back({ k, k + 1, left, left + width });
        }
    }
    // Each column's cells go top to bottom, the order row() writes their paragraphs in.
    for (const Column& c : columns)
        std::stable_sort(cells.begin() + qsizetype(c.begin), cells.begin() + qsizetype(c.end),
            [](const Cell& a, const Cell& b) { return a.item->y < b.item->y; });
    return columns;
}

QByteArray RtfSink::row(const std::vector<Cell>& cells, const std::vector<Column>& columns,
    Coord top, Coord bottom, const DocumentResources& resources)
{
    QByteArray rowDef
        = "\\trowd\\trgaph0\\trleft0\\trrh-" + num(std::max<qint64>(twips(bottom - top), 1));
    QByteArray content;
    Coord right = 0;
    for (const auto& [begin, end, columnLeft, columnRight] : columns) {
        // A gap between the previous cell and this column gets an empty filler cell. Example:
        // columns [0,60] and [60,100] need no filler, because the second starts where the first
        // ends.
        const Coord left = std::max(columnLeft, right);
        if (left > right) {
            rowDef += "\\cellx" + num(twips(left));
            content += "\\pard\\intbl\\cell\n";
        }
        // Each cell is kept at least one unit wide, so the \cellx edges always increase.
        right = std::max(left + 1, columnRight);
        rowDef += "\\clvertalt\\cellx" + num(twips(right));
        const bool stacked = end - begin > 1;
        Coord below = top; // where the previous paragraph of the cell ends
        for (std::size_t k = begin; k < end; ++k) {
            const DisplayItem& d = *cells[k].item;
            content += "\\pard\\intbl";
            // A single-item cell gets no placement. A stacked one needs each item's indents, the
            // space above it and an exact line height to keep its place.
            if (stacked) {
                // Each paragraph at its item's place: its width by indents, the gap
                // above it, its height exact.
                const Coord gap = std::max<Coord>(d.y - below, 0);
                content += "\\li" + num(twips(std::max<Coord>(d.x - left, 0))) + "\\ri"
                    + num(twips(std::max<Coord>(right - d.x - d.w, 0))) + "\\sb" + num(twips(gap))
                    + "\\sl-" + num(std::max<qint64>(twips(heightOf(d)), 1)) + "\\slmult0";
                below += gap + heightOf(d);
            }
            // Paragraphs inside a cell end with \par; the last one closes the cell.
            content += paragraph(cells[k], resources) + (k + 1 < end ? "\\par\n" : "\\cell\n");
        }
    }
    return rowDef + '\n' + content + "\\row\n";
}

QByteArray RtfSink::paragraph(const Cell& cell, const DocumentResources& resources)
{
    const DisplayItem& d = *cell.item;
    if (d.kind == DisplayKind::Image) {
        // The picture is re-encoded as PNG and written as hex. Its pixel size goes to \picw/\pich
        // and its box on the page, in twips, to \picwgoal/\pichgoal.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        const QImage& image = resources.image(d.ref);
        image.save(&buffer, "PNG");
        return "{\\pict\\pngblip\\picw" + num(image.width()) + "\\pich" + num(image.height())
            + "\\picwgoal" + num(twips(d.w)) + "\\pichgoal" + num(twips(d.h)) + '\n' + png.toHex()
            + "}";
    }
    QByteArray out;
    switch (d.flags & DisplayFlag::AlignMask) {
    case DisplayFlag::AlignCenter:
        out += "\\qc";
        break;
    case DisplayFlag::AlignRight:
        out += "\\qr";
        break;
    default:
        out += "\\ql";
    }
    // d.font indexes the font table that finish() writes from m_fontSpecs. An index outside it
    // uses a default FontSpec.
    const FontSpec& f = d.font < m_fontSpecs.size() ? m_fontSpecs[d.font] : FontSpec();
    // \fs is in half-points: 10.5 pt gives 21.
    out += "{\\f" + num(d.font) + "\\fs" + num(qRound(f.sizePt * 2)) + (f.bold ? "\\b" : "")
        + (f.italic ? "\\i" : "") + (f.underline ? "\\ul" : "");
    // Black uses the default colour, so it adds no table entry.
    if ((d.color & 0xffffff) != 0)
        out += "\\cf" + num(colorIndex(d.color));
    // The space ends the last control word before the text.
    return out + ' ' + escaped(cell.text) + "}";
}

bool RtfSink::page(
    const PageDisplayList& page, const DocumentResources& resources, const DeferredValues* deferred)
{
    // Replaced on every page; finish() writes the font table from the last page's specs.
    m_fontSpecs = resources.fonts();
    std::vector<Cell> cells = cellsOf(page, resources, deferred);
    QByteArray out;
    // A page after the first starts with a paragraph that breaks before it: a word processor
    // takes no bare page break between two tables.
    bool breakBefore = !m_firstPage;
    m_firstPage = false;
    Coord at = 0; // where the previous row ended on paper
    for (std::size_t first = 0; first < cells.size();) {
        // A band of the page is a row of the table, its columns the row's cells.
        Coord top = cells[first].item->y;
        Coord bottom = 0;
        const std::size_t last = bandEnd(cells, first, bottom);
        const std::vector<Column> columns = columnsOf(cells, first, last);
        // A spacer paragraph fills the vertical gap above the row with an exact height and a tiny
        // font. After the first page it also carries the page break.
        if (top > at || breakBefore)
            out += QByteArray("\\pard\\plain") + (breakBefore ? "\\pagebb" : "") + "\\sl-"
                + num(std::max<qint64>(twips(top - at), 1)) + "\\slmult0\\fs2\\par\n";
        // Clamped so that a band starting above the previous row's end gets no negative height.
        top = std::max(top, at);
        breakBefore = false;
        at = bottom;
        out += row(cells, columns, top, bottom, resources);
        first = last;
    }
    // A page with no items, after the first, still adds its break, so the page count holds.
    if (breakBefore)
        out += "\\pard\\plain\\pagebb\\sl-1\\slmult0\\fs2\\par\n";
    QString why;
    if (!OutputFile::writeAll(m_body, out, &why))
        return fail(why);
    return true;
}

// Deferred values are not used here: page() resolved each text when it wrote the page.
bool RtfSink::finish(const DeferredValues&)
{
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (std::size_t i = 0; i < m_fontSpecs.size(); ++i)
        head += "{\\f" + num(qint64(i)) + "\\fnil " + escaped(m_fonts.family(m_fontSpecs[i].family))
            + ";}";
    // Without fonts, f0 still needs an entry for \deff0.
    if (m_fontSpecs.empty())
        head += "{\\f0\\fnil Liberation Sans;}";
    // The leading ';' is the automatic colour 0, which is why colorIndex() counts from 1.
    head += "}\n{\\colortbl;";
    for (QRgb c : m_colorOrder)
        head
            += "\\red" + num(qRed(c)) + "\\green" + num(qGreen(c)) + "\\blue" + num(qBlue(c)) + ';';
    head += "}\n{\\info{\\title "
        + escaped(m_info.title.isEmpty() ? m_info.reportName : m_info.title) + "}";
    if (!m_info.creator.isEmpty())
        head += "{\\author " + escaped(m_info.creator) + '}';
    // The margins are zero because the rows' positions already count from the paper's edge. The
    // page is landscape when it is wider than high.
    head += "}\n\\paperw" + num(twips(m_info.pageWidth)) + "\\paperh"
        + num(twips(m_info.pageHeight)) + "\\margl0\\margr0\\margt0\\margb0"
        + (m_info.pageWidth > m_info.pageHeight ? "\\landscape" : "") + "\n";

    OutputFile file(m_path);
    if (!file.create())
        return fail(file.reason());
    file.write(head);
    if (!m_body.seek(0))
        return fail(OutputFile::reasonFor(m_body));
    // The body is copied in 1 MiB chunks, and a short write stops the copy.
    while (!m_body.atEnd()) {
        const QByteArray chunk = m_body.read(1 << 20);
        if (file.write(chunk) != chunk.size())
            return fail(file.reason());
    }
    // The brace closes the \rtf1 group opened at the start of the header.
    file.write("}\n");
    if (!file.finish())
        return fail(file.reason());
    return true;
}
