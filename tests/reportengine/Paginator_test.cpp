#include "reportengine/Paginator.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Records which page each band landed on and where. Bands are told apart by their one text.
class RecordingHost final : public Paginator::Host
{
public:
    Coord headerHeight = 0;
    Coord footerHeight = 0;
    std::vector<std::vector<std::pair<QString, Coord>>> pages; // per page: (band, y)
    std::vector<std::vector<Coord>> xs; // per page: x of each band

    void pageOpened(Paginator& p) override
    {
        if (headerHeight > 0)
            p.placeFixed(band(QStringLiteral("PH"), headerHeight));
    }
    void pageClosing(Paginator& p) override
    {
        if (footerHeight > 0)
            p.placeFooter(band(QStringLiteral("PF"), footerHeight), p.geometry().bodyBottom);
    }
    void pageDone(const PageDisplayList& page) override
    {
        std::vector<std::pair<QString, Coord>> placed;
        std::vector<Coord> x;
        for (const DisplayItem& d : page.items) {
            placed.emplace_back(page.strings[std::size_t(d.ref)], d.y);
            x.push_back(d.x);
        }
        pages.push_back(placed);
        xs.push_back(x);
    }

    static Band band(const QString& name, Coord height, int repeatLevel = -1)
    {
        Band b;
        b.height = height;
        b.repeatLevel = repeatLevel;
        b.strings.push_back(name);
        DisplayItem d;
        d.ref = 0;
        b.items.push_back(d);
        return b;
    }

    // "A B | C" : the bands of each page, page header and footer left out.
    QString layout() const
    {
        QStringList out;
        for (const auto& page : pages) {
            QStringList names;
            for (const auto& [name, y] : page) {
                if (name != u"PH" && name != u"PF")
                    names << name;
            }
            out << names.join(u' ');
        }
        return out.join(QStringLiteral(" | "));
    }
};

Paginator::Geometry smallPage()
{
    // A body of 100 units between the top margin and the page footer.
    Paginator::Geometry g;
    g.pageWidth = 1000;
    g.pageHeight = 140;
    g.left = 10;
    g.top = 10;
    g.bodyBottom = 110;
    return g;
}

// Runs of details counted: "H d d d | H d" reads "H 3d | H 1d".
QString countingDetails(QString layout)
{
    static const QRegularExpression runs(QStringLiteral("\\bd( d)*\\b"));
    for (auto m = runs.match(layout); m.hasMatch(); m = runs.match(layout))
        layout.replace(m.capturedStart(), m.capturedLength(),
            QStringLiteral("%1d").arg(m.capturedLength() / 2 + 1));
    return layout;
}

// Places the bands a script names on the small page and answers the layout, runs of "d" counted.
// Tokens: "name:height" a band ("^N" repeated while group N is open, "*K" K of them, "+" kept with
// the band after it), "[" and "]" a block kept together, "/" a page break asked for, ")N" group N
// closed, "PH:height" a page header.
QString laidOut(const QString& script)
{
    static const QRegularExpression bandToken(
        QStringLiteral("^(\\w+):(\\d+)(?:\\^(\\d+))?(?:\\*(\\d+))?(\\+?)$"));
    RecordingHost host;
    std::vector<QString> tokens;
    for (const QString& t : script.split(u' ', Qt::SkipEmptyParts))
        tokens.push_back(t);
    if (!tokens.empty() && tokens.front().startsWith(u"PH:")) {
        host.headerHeight = tokens.front().mid(3).toInt();
        tokens.erase(tokens.begin());
    }
    Paginator p(smallPage(), host);
    for (const QString& t : tokens) {
        if (t == u"[")
            p.beginKeep();
        else if (t == u"]")
            p.endKeep();
        else if (t == u"/")
            p.requestBreak();
        else if (t.startsWith(u')'))
            p.groupClosed(t.mid(1).toInt());
        else {
            const QRegularExpressionMatch m = bandToken.match(t);
            EXPECT_TRUE(m.hasMatch()) << t.toStdString();
            const int times = m.captured(4).isEmpty() ? 1 : m.captured(4).toInt();
            const int level = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
            for (int i = 0; i < times; ++i)
                p.place(RecordingHost::band(m.captured(1), m.captured(2).toInt(), level),
                    !m.captured(5).isEmpty());
        }
    }
    p.finish();
    return countingDetails(host.layout());
}

} // namespace

TEST(Paginator, page_header_takes_room_and_footer_sits_at_body_bottom)
{
    RecordingHost host;
    host.headerHeight = 20;
    host.footerHeight = 30;
    Paginator p(smallPage(), host);

    for (int i = 0; i < 5; ++i)
        p.place(RecordingHost::band(QStringLiteral("d%1").arg(i), 30));
    p.finish();

    ASSERT_EQ(host.pages.size(), 3u);
    EXPECT_EQ(host.layout(), QStringLiteral("d0 d1 | d2 d3 | d4"));
    // page 1: header at the top margin, d0 below it, footer at the body's bottom.
    EXPECT_EQ(host.pages[0][0], std::make_pair(QStringLiteral("PH"), Coord(10)));
    EXPECT_EQ(host.pages[0][1], std::make_pair(QStringLiteral("d0"), Coord(30)));
    EXPECT_EQ(host.pages[0].back(), std::make_pair(QStringLiteral("PF"), Coord(110)));
    EXPECT_EQ(p.pageCount(), 3);
}

TEST(Paginator, fills_label_sheets_across_or_down)
{
    struct Row
    {
        LabelDirection direction;
        // (x, y) of labels 0..4 on a 2 x 2 sheet of 100 x 20 labels with gaps 5 and 3.
        std::vector<std::pair<Coord, Coord>> cells;
        int pages;
    };
    const Row rows[] = {
        { LabelDirection::Across,
            { { 0, 10 }, { 10500, 10 }, { 0, 2310 }, { 10500, 2310 }, { 0, 10 } }, 2 },
        { LabelDirection::Down,
            { { 0, 10 }, { 0, 2310 }, { 10500, 10 }, { 10500, 2310 }, { 0, 10 } }, 2 },
    };
    for (const Row& row : rows) {
        LabelSheet sheet;
        sheet.columns = 2;
        sheet.rows = 2;
        sheet.labelWidthMm = 100;
        sheet.labelHeightMm = 20;
        sheet.gapXMm = 5;
        sheet.gapYMm = 3;
        sheet.direction = row.direction;
        RecordingHost host;
        Paginator::Geometry g = smallPage();
        g.pageHeight = 30000;
        g.bodyBottom = 29000;
        Paginator p(g, host);

        for (int i = 0; i < 5; ++i)
            p.placeLabel(RecordingHost::band(QStringLiteral("L%1").arg(i), 2000), sheet);
        p.finish();

        ASSERT_EQ(int(host.pages.size()), row.pages);
        std::vector<std::pair<Coord, Coord>> cells;
        for (std::size_t page = 0; page < host.pages.size(); ++page) {
            for (std::size_t i = 0; i < host.pages[page].size(); ++i)
                cells.emplace_back(host.xs[page][i], host.pages[page][i].second);
        }
        EXPECT_EQ(cells, row.cells);
    }
}

// A group kept together with a repeated header (H, 10), details of 10 and a footer (F, 10), on
// a body of 100, after a band of `lead` (if any). One that fits goes whole onto one page; one
// that cannot starts where it is, fills every page and carries its header onto each page it
// continues on. Runs of details are counted ("4d").
TEST(Paginator, keeps_a_group_together_or_breaks_it_at_each_page_end)
{
    const auto group = [](int lead, int details) {
        return (lead > 0 ? QStringLiteral("a:%1 ").arg(lead) : QString())
            + QStringLiteral("[ H:10^0+ d:10*%1 F:10 )0 ]").arg(details);
    };
    const struct
    {
        QString script;
        const char* layout;
    } rows[] = {
        { group(50, 3), "a H 3d F" },
        { group(50, 4), "a | H 4d F" },
        { group(50, 8), "a | H 8d F" },
        { group(50, 9), "a H 4d | H 5d F" },
        { group(50, 12), "a H 4d | H 8d F" },
        { group(50, 13), "a H 4d | H 9d | H F" },
        // The header fits below the lead but its first detail does not: it goes with it.
        { group(90, 10), "a | H 9d | H 1d F" },
        { group(0, 8), "H 8d F" },
        { group(0, 9), "H 9d | H F" },
        { group(0, 10), "H 9d | H 1d F" },
        { group(0, 17), "H 9d | H 8d F" },
        { group(0, 18), "H 9d | H 9d | H F" },
        { group(0, 19), "H 9d | H 9d | H 1d F" },
        { group(0, 26), "H 9d | H 9d | H 8d F" },
        { group(0, 27), "H 9d | H 9d | H 9d | H F" },
        // A record of two sections never splits, even in a group taller than a page.
        { QStringLiteral("[ H:10^0+") + QStringLiteral(" [ d:10*2 ]").repeated(5)
                + QStringLiteral(" F:10 )0 ]"),
            "H 8d | H 2d F" },
        // An ended group's header is not repeated above what follows it.
        { group(0, 3) + QStringLiteral(" x:80"), "H 3d F | x" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(laidOut(row.script), QString::fromLatin1(row.layout)) << row.script.toStdString();
}

// A page holds a body of 100: bands go on while they fit (one taller than a page alone, never
// split); a block kept together moves whole to a fresh page where it fits there (one taller than a
// page is given up and placed as it comes); a group header never ends a page alone; a break asked
// for applies before the next band only; an open group's header comes back on each new page; a
// fresh page's room leaves out the headers it repeats; a tall group let go still keeps its last
// header with the band after it.
TEST(Paginator, lays_bands_on_pages_as_their_heights_keeps_and_breaks_ask)
{
    const struct
    {
        const char* script;
        const char* layout;
    } rows[] = {
        { "b0:40 b1:40 b2:20", "b0 b1 b2" }, // exactly full: 100 of 100
        { "b0:40 b1:40 b2:21", "b0 b1 | b2" },
        { "b0:100 b1:1", "b0 | b1" },
        { "b0:150 b1:10", "b0 | b1" },
        { "", "" }, // nothing at all still gives one (empty) page
        { "b0:0 b1:0 b2:60 b3:60", "b0 b1 b2 | b3" }, // zero-height bands take no room
        { "a0:30 [ k0:30 k1:30 ]", "a0 k0 k1" },
        { "a0:50 [ k0:30 k1:30 ]", "a0 | k0 k1" },
        { "a0:50 [ k0:40 k1:40 k2:40 ]", "a0 k0 | k1 k2" },
        { "[ k0:60 k1:30 ]", "k0 k1" }, // at the top of a page it stays
        { "d0:80 H:10+ d1:20", "d0 | H d1" }, // the header fits, its detail does not
        { "a:10 / b:10 c:10 /", "a | b c" }, // nothing follows the last: no empty page
        { "PH:10 G:10^0+ d0:30 d1:30 d2:30 d3:30 )0 x:80", "G d0 d1 | G d2 d3 | x" },
        // An inner group of 90 under a repeated header of 20: no fresh page holds it whole, so it
        // starts where the page stands.
        { "G:20^0+ a:30 [ H:10^1+ d:10*8 )1 ] )0", "G a H 4d | G H 4d" },
        { "a:80 [ G:10^0+ d:10*8 H:20^1+ d:10 )1 F:10 )0 ]", "a G 1d | G 7d | G H 1d F" },
    };
    for (const auto& row : rows)
        EXPECT_EQ(laidOut(QString::fromLatin1(row.script)), QString::fromLatin1(row.layout))
            << row.script;
}
