#include "lookup/ColumnWidthFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/RuntimeError.h"
#include "support/TestFiles.h"

namespace {

using Widths = QList<std::optional<double>>;
constexpr std::nullopt_t none = std::nullopt;

class ColumnWidthFileTest : public ::testing::Test
{
protected:
    QString path() const { return dir.filePath(QStringLiteral("CONSULTASLEN.qzk")); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ColumnWidthFileTest, reading_applies_the_tables_lines_in_turn)
{
    const QByteArray articulos = "\"OTRA\",\"1|2|3|\"\r\n"
                                 "\r\n"
                                 "\"vt_ma_articulos\",\"1440|4500|1200|\"\r\n"
                                 "\"VT_MA_ARTICULOS\",\"1000|2000|\"\r\n";
    const struct
    {
        const char* file; // nullptr: no file
        int columns;
        Widths expected;
    } cases[] = {
        { nullptr, 2, { none, none } },
        // The last line gives two widths and then fails: the third stays from the line before.
        { articulos, 3, { 1000, 2000, 1200 } },
        // More widths than columns: the first ones apply.
        { articulos, 1, { 1000 } },
        // Fewer widths than columns: what they give, then the reading stops, so the last line
        // is never reached.
        { articulos, 4, { 1440, 4500, 1200, none } },
        // A width that is no number ends the reading, and so does a line of one field.
        { "\"VT_MA_ARTICULOS\",\"100|x|300|\"\r\n\"VT_MA_ARTICULOS\",\"7|8|9|\"\r\n", 3,
            { 100, none, none } },
        { "\"VT_MA_ARTICULOS\",\"100|\"\r\nsuelto\r\n\"VT_MA_ARTICULOS\",\"7|\"\r\n", 1, { 100 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(none)");
        QFile::remove(path());
        if (c.file)
            testsupport::writeFile(path(), c.file);

        EXPECT_EQ(ColumnWidthFile::leer(path(), QStringLiteral("VT_MA_ARTICULOS"), c.columns),
            c.expected);
    }
}

// The table's line is written last; other tables keep theirs in place.
TEST_F(ColumnWidthFileTest, writing_moves_the_tables_line_last)
{
    const struct
    {
        const char* before; // nullptr: no file
        const char* after;
    } cases[] = {
        { nullptr, "\"T\",\"1440|4500|1200|\"\r\n" },
        { "\"A\",\"1|\"\r\n\"t\",\"5|5|\"\r\n\r\n\"B\",\"2|\"\r\n",
            "\"A\",\"1|\"\r\n\"B\",\"2|\"\r\n\"T\",\"1440|4500|1200|\"\r\n" },
    };
    for (const auto& c : cases) {
        QFile::remove(path());
        if (c.before)
            testsupport::writeFile(path(), c.before);

        ColumnWidthFile::grabar(path(), QStringLiteral("T"), { 1440, 4500, 1200 });

        EXPECT_EQ(testsupport::readFile(path()), QByteArray(c.after));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("CONSULTASLEN.AUX"))));
    }
}

TEST_F(ColumnWidthFileTest, writing_into_a_missing_folder_raises_and_names_the_file)
{
    const QString missing = dir.filePath(QStringLiteral("no/existe/CONSULTASLEN.qzk"));

    try {
        ColumnWidthFile::grabar(missing, QStringLiteral("T"), { 1 });
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("CONSULTASLEN.AUX")))
            << e.description().toStdString();
    }
}
