/*
 * Turns a page display list into bytes and back. pack works out the page's whole size first, grows
 * `out` once, and has Writer fill it in order: the header, then each DisplayItem field as a
 * column, then the strings. unpack reads the same order through Reader, which checks every read
 * against the end of the data, so a short or damaged buffer gives false instead of a read past it.
 * The column order, and which columns are stored as steps, must match exactly in pack and unpack,
 * and ItemBytes must count every column.
 */
#include "reportengine/PageCodec.h"

#include <cstring>
#include <type_traits>

namespace {

// Copied whole with memcpy on both sides, so its layout of three 4-byte fields is part of the
// packed form.
struct PageHeader
{
    qint32 number = 0;
    quint32 items = 0;
    quint32 strings = 0;
};

// A text's length with this bit set is stored as UTF-16, else as Latin-1.
constexpr quint32 Wide = 0x80000000u;

// What an item takes, its fields one after the other.
constexpr qsizetype ItemBytes = 1 + 1 + 2 + 4 + 4 + 4 * 4 + 4 + 4 + 4;

// Writes into a buffer already sized for what it takes.
class Writer
{
public:
    explicit Writer(char* to)
        : m_to(to)
    {
    }

    template <typename T> void put(T value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(m_to, &value, sizeof value);
        m_to += sizeof value;
    }

    // One field of every item, in item order. With `steps` each value is stored as its
    // difference from the item before's (wrapping as unsigned numbers do, so any value comes
    // back).
    template <typename Field>
    void putColumn(const std::vector<DisplayItem>& items, Field field, bool steps)
    {
        using T = std::remove_cvref_t<decltype(field(items.front()))>;
        using U = std::make_unsigned_t<T>;
        // Starts at 0, so the first item is stored as its own value. Example: x of 100, 120, 90 is
        // stored as 100, 20, and 90 − 120 wrapped in the unsigned type; takeColumn adds it back
        // with the same wrap and gets 90.
        U before = 0;
        for (const DisplayItem& d : items) {
            const U value = U(field(d));
            put(steps ? U(value - before) : value);
            before = value;
        }
    }

    void putText(const QString& text, bool wide)
    {
        const qsizetype n = text.size();
        put(quint32(n) | (wide ? Wide : 0u));
        // UTF-16 code units are copied as they sit in memory, in this machine's byte order.
        if (wide) {
            std::memcpy(m_to, text.constData(), std::size_t(n) * 2);
            m_to += n * 2;
            return;
        }
        // pack only takes this path when fitsLatin1 held, so narrowing each unit to one byte loses
        // nothing.
        const QChar* from = text.constData();
        for (qsizetype i = 0; i < n; ++i)
            m_to[i] = char(from[i].unicode());
        m_to += n;
    }

private:
    char* m_to;
};

// Reads from a packed page, refusing to read past its end.
class Reader
{
public:
    explicit Reader(QByteArrayView data)
        : m_data(data)
    {
    }

    bool ok() const { return m_ok; }

    template <typename T> T take()
    {
        // Past the end this returns a zeroed value, so callers check ok() rather than the value.
        T value {};
        if (!has(sizeof value))
            return value;
        std::memcpy(&value, m_data.data() + m_at, sizeof value);
        m_at += qsizetype(sizeof value);
        return value;
    }

    template <typename Field>
    void takeColumn(std::vector<DisplayItem>& items, Field field, bool steps)
    {
        using T = std::remove_reference_t<decltype(field(items.front()))>;
        using U = std::make_unsigned_t<T>;
        U before = 0;
        for (DisplayItem& d : items) {
            // Reverses putColumn: the stored step is added to the previous value, with the same
            // unsigned wrap.
            const U value = steps ? U(before + take<U>()) : take<U>();
            field(d) = T(value);
            before = value;
        }
    }

    bool takeText(QString& text)
    {
        const quint32 header = take<quint32>();
        // The top bit only says which form follows; the rest is the count of characters, not
        // bytes.
        const qsizetype length = qsizetype(header & ~Wide);
        const bool wide = (header & Wide) != 0;
        // Checked before copying, so a damaged length fails here and never reads past the data.
        if (!has(length * (wide ? 2 : 1)))
            return false;
        const char* from = m_data.data() + m_at;
        if (wide) {
            text.resize(length);
            std::memcpy(text.data(), from, std::size_t(length) * 2);
        } else {
            text = QString::fromLatin1(from, length);
        }
        m_at += length * (wide ? 2 : 1);
        return true;
    }

private:
    bool has(qsizetype size)
    {
        // Once a read fails, m_ok stays false, and every later take returns zero. That is why
        // unpack can read all columns and check only once at the end.
        m_ok = m_ok && size >= 0 && m_at + size <= m_data.size();
        return m_ok;
    }

    QByteArrayView m_data;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// One character above 0xff makes the whole string go out as UTF-16.
bool fitsLatin1(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

} // namespace

namespace PageCodec {

void pack(const PageDisplayList& page, QByteArray& out)
{
    const std::vector<DisplayItem>& items = page.items;
    // Sized once: the page is written field by field into its place.
    std::vector<bool> wide(page.strings.size());
    // Example: 2 items and the strings "Total" (Latin-1) and "€5" (UTF-16) take 12 + 2·40 + (4+5)
    // + (4+2·2) = 109 bytes.
    qsizetype size = qsizetype(sizeof(PageHeader)) + qsizetype(items.size()) * ItemBytes;
    for (std::size_t i = 0; i < page.strings.size(); ++i) {
        wide[i] = !fitsLatin1(page.strings[i]);
        size += 4 + page.strings[i].size() * (wide[i] ? 2 : 1);
    }
    // Written after what `out` already holds, so pages can follow one another in the same buffer.
    const qsizetype start = out.size();
    out.resize(start + size);
    Writer w(out.data() + start);
    w.put(PageHeader { qint32(page.number), quint32(items.size()), quint32(page.strings.size()) });
    w.putColumn(
        items, [](const DisplayItem& d) { return quint8(d.kind); }, false);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.flags; }, false);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.font; }, false);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.color; }, false);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.fillColor; }, false);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.x; }, true);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.y; }, true);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.w; }, false);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.h; }, false);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.pen; }, false);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.ref; }, true);
    w.putColumn(
        items, [](const DisplayItem& d) { return d.slot; }, false);
    for (std::size_t i = 0; i < page.strings.size(); ++i)
        w.putText(page.strings[i], wide[i]);
}

bool unpack(QByteArrayView data, PageDisplayList& page)
{
    Reader in(data);
    const auto header = in.take<PageHeader>();
    // Each text takes at least 4 bytes: a count beyond what the data could hold is damage, not a
    // page to make room for.
    if (!in.ok() || header.items > quint32(data.size() / ItemBytes)
        || header.strings > quint32(data.size() / 4))
        return false;
    page.number = header.number;
    std::vector<DisplayItem>& items = page.items;
    // Every item starts default-made; each column then overwrites its own field.
    items.assign(header.items, DisplayItem());
    in.takeColumn(
        items, [](DisplayItem& d) -> quint8& { return reinterpret_cast<quint8&>(d.kind); }, false);
    in.takeColumn(
        items, [](DisplayItem& d) -> quint8& { return d.flags; }, false);
    in.takeColumn(
        items, [](DisplayItem& d) -> quint16& { return d.font; }, false);
    in.takeColumn(
        items, [](DisplayItem& d) -> QRgb& { return d.color; }, false);
    in.takeColumn(
        items, [](DisplayItem& d) -> QRgb& { return d.fillColor; }, false);
    in.takeColumn(
        items, [](DisplayItem& d) -> Coord& { return d.x; }, true);
    in.takeColumn(
        items, [](DisplayItem& d) -> Coord& { return d.y; }, true);
    in.takeColumn(
        items, [](DisplayItem& d) -> Coord& { return d.w; }, false);
    in.takeColumn(
        items, [](DisplayItem& d) -> Coord& { return d.h; }, false);
    in.takeColumn(
        items, [](DisplayItem& d) -> Coord& { return d.pen; }, false);
    in.takeColumn(
        items, [](DisplayItem& d) -> qint32& { return d.ref; }, true);
    in.takeColumn(
        items, [](DisplayItem& d) -> qint32& { return d.slot; }, false);
    page.strings.resize(header.strings);
    // Stops at the first text that runs short, so a false result can leave the page partly filled.
    for (QString& s : page.strings) {
        if (!in.takeText(s))
            return false;
    }
    // Also catches a column read that ran past the end, which takeColumn does not report itself.
    return in.ok();
}

} // namespace PageCodec
