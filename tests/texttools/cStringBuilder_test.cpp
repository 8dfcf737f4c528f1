/*
 * Tests cStringBuilder, a text buffer that grows in whole chunks (8192 characters unless
 * setChunkSize changes it). The tests cover in-place edits, 1-based Find, and how capacity is kept
 * or released. Bad positions, lengths and chunk sizes raise RuntimeError and change neither the
 * text nor the capacity. errorOf reports the number raised, or 0 when nothing is raised.
 */
#include "texttools/cStringBuilder.h"

#include <functional>

#include <gtest/gtest.h>

#include "platform/RuntimeError.h"

namespace {

int errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const RuntimeError& error) {
        return error.number();
    }
    return 0;
}

} // namespace

TEST(cStringBuilder, edits_text_in_place)
{
    cStringBuilder chunks;
    // With chunks of 4, "abcd" fills one chunk exactly. Inserting 9 more gives 13 characters,
    // rounded up to 16, which is four chunks.
    chunks.setChunkSize(4);
    chunks.Append(QStringLiteral("abcd"));
    // Several chunks inserted into a full buffer.
    chunks.Insert(2, QStringLiteral("123456789"));
    EXPECT_EQ(chunks.toString(), QStringLiteral("ab123456789cd"));
    EXPECT_EQ(chunks.Capacity(), 16);
    cStringBuilder sb;
    sb.Append(QStringLiteral("mundo"));

    sb.Insert(0, QStringLiteral("hola "));
    // A position equal to Length is valid and appends.
    sb.Insert(sb.Length(), QStringLiteral("!"));
    // Trace: "hola mundo!" becomes "hola mundo!?\r\n"; then "," goes in at 4, "fin" is appended,
    // and the first character is removed.
    sb.AppendNL(QStringLiteral("?"));
    sb.InsertByVal(4, QStringLiteral(","));
    sb.AppendByVal(QStringLiteral("fin"));
    sb.Remove(0, 1);

    EXPECT_EQ(sb.toString(), QStringLiteral("ola, mundo!?\r\nfin"));
}

TEST(cStringBuilder, positions_beyond_the_text_or_chunk_sizes_that_do_not_fit_change_nothing)
{
    // Each case starts from "abc" with one default chunk. A position equal to Length is allowed,
    // but 4 is past it, and Remove(1, 3) would end at 4.
    const std::tuple<const char*, std::function<void(cStringBuilder&)>, int> cases[] = {
        { "insert past the end", [](cStringBuilder& sb) { sb.Insert(4, QStringLiteral("x")); }, 9 },
        { "remove from past the end", [](cStringBuilder& sb) { sb.Remove(4, 0); }, 9 },
        { "remove running past the end", [](cStringBuilder& sb) { sb.Remove(1, 3); }, 9 },
        { "negative position", [](cStringBuilder& sb) { sb.Insert(-1, QStringLiteral("x")); }, 5 },
        { "negative length", [](cStringBuilder& sb) { sb.Remove(0, -1); }, 5 },
        // The byte count of the position no longer fits.
        { "huge position", [](cStringBuilder& sb) { sb.Insert(0x40000000, QStringLiteral("x")); },
            6 },
        { "huge length", [](cStringBuilder& sb) { sb.Remove(1, 0x3FFFFFFF); }, 6 },
    };
    // Huge position: 0x40000000 two-byte characters is 0x80000000 bytes, past a signed 32-bit int.
    // Remove(1, 0x3FFFFFFF) ends at 0x40000000 and reports overflow (6) rather than past-the-end
    // (9), so the overflow check comes first.
    for (const auto& [name, action, error] : cases) {
        SCOPED_TRACE(name);
        cStringBuilder sb;
        sb.Append(QStringLiteral("abc"));

        EXPECT_EQ(errorOf([&] { action(sb); }), error);
        EXPECT_EQ(sb.toString(), QStringLiteral("abc"));
        EXPECT_EQ(sb.Capacity(), 8192);
    }

    // A chunk size that does not fit raises overflow and changes nothing.
    cStringBuilder sb;

    EXPECT_EQ(errorOf([&] { sb.setChunkSize(0x40000000); }), 6);
    EXPECT_EQ(errorOf([&] { sb.setChunkSize(0); }), 5);
    EXPECT_EQ(sb.ChunkSize(), 8192);
    // 0x3FFFFFFF characters is 0x7FFFFFFE bytes, which still fits.
    sb.setChunkSize(0x3FFFFFFF);
    EXPECT_EQ(sb.ChunkSize(), 0x3FFFFFFF);
}

TEST(cStringBuilder, find_searches_only_the_text)
{
    cStringBuilder sb;
    sb.Append(QStringLiteral("Hola Mundo hola"));
    // Leaves "Hola Mundo": ten characters, with the removed " hola" still in storage.
    sb.Remove(10, 5); // leaves stale room past the text

    // Positions are 1-based: the 'o' at index 1 is reported as 2. 0 means not found.
    EXPECT_EQ(sb.Find(QStringLiteral("o")), 2);
    EXPECT_EQ(sb.Find(QStringLiteral("d"), 1, 0), 9);
    EXPECT_EQ(sb.Find(QStringLiteral("o"), sb.Length()), 10);
    // By default case is ignored; a third argument of 0 compares exactly, so "MUNDO" then misses.
    EXPECT_EQ(sb.Find(QStringLiteral("MUNDO")), 6);
    EXPECT_EQ(sb.Find(QStringLiteral("MUNDO"), 1, 0), 0);
    // The stale "hola" past the text is never searched.
    EXPECT_EQ(sb.Find(QStringLiteral("hola"), 2), 0);
    // A negative start searches from the first character.
    EXPECT_EQ(sb.Find(QStringLiteral("hola"), -5), 1);
    EXPECT_EQ(sb.Find(QStringLiteral("do "), 1), 0);
    sb.setTheString(QStringLiteral("sinblancos"));
    EXPECT_EQ(sb.Find(QStringLiteral(" ")), 0);
}

// Removing keeps the storage; HeapMinimize leaves at most one free chunk, and a new string or
// Clear take it all back.
TEST(cStringBuilder, grows_by_whole_chunks_kept_until_minimized_replaced_or_cleared)
{
    // Characters appended, and the capacity they take.
    const std::pair<int, int> cases[]
        = { { 1, 8192 }, { 8192, 8192 }, { 8193, 16384 }, { 3 * 8192 + 1, 4 * 8192 } };
    // Capacity is the appended length rounded up to whole 8192-character chunks: 8193 needs two, 3
    // * 8192 + 1 needs four.
    for (const auto& [appended, capacity] : cases) {
        cStringBuilder sb;

        sb.Append(QString(appended, QLatin1Char('x')));

        EXPECT_EQ(sb.Length(), appended);
        EXPECT_EQ(sb.Capacity(), capacity) << appended;
    }

    cStringBuilder sb;
    // A new builder holds no storage until the first append.
    EXPECT_EQ(sb.Capacity(), 0);
    sb.Append(QString(5 * 8192, QLatin1Char('x')));
    sb.Remove(10, 5 * 8192 - 10);
    EXPECT_EQ(sb.Capacity(), 5 * 8192);

    // Ten characters fit in one chunk; a second HeapMinimize changes nothing more.
    sb.HeapMinimize();
    sb.HeapMinimize();
    EXPECT_EQ(sb.toString(), QString(10, QLatin1Char('x')));
    EXPECT_EQ(sb.Capacity(), 8192);
    // Removing nothing at the end is valid. Removing everything keeps the chunk.
    sb.Remove(10, 0);
    sb.Remove(0, sb.Length());
    EXPECT_EQ(sb.toString(), QString());
    EXPECT_EQ(sb.Capacity(), 8192);

    sb.Append(QString(9000, QLatin1Char('x')));
    // A shorter non-empty string keeps the two chunks the 9000 characters took; an empty one
    // releases them all.
    sb.setTheString(QStringLiteral("corto"));
    EXPECT_EQ(sb.toString(), QStringLiteral("corto"));
    EXPECT_EQ(sb.Capacity(), 16384);
    sb.setTheString(QString());
    EXPECT_EQ(sb.Capacity(), 0);

    sb.Append(QStringLiteral("abc"));
    // Clear releases all storage, and the builder can still be appended to afterwards.
    sb.Clear();
    EXPECT_EQ(sb.Length(), 0);
    EXPECT_EQ(sb.Capacity(), 0);
    sb.Append(QStringLiteral("d"));
    EXPECT_EQ(sb.toString(), QStringLiteral("d"));
}
