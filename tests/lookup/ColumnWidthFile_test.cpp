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
    // the file (nullptr: none) | columns | widths read
    const std::tuple<const char*, int, Widths> cases[] = {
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
    for (const auto& [file, columns, expected] : cases) {
        SCOPED_TRACE(file ? file : "(none)");
        QFile::remove(path());
        if (file)
            testsupport::writeFile(path(), file);

        EXPECT_EQ(
            ColumnWidthFile::leer(path(), QStringLiteral("VT_MA_ARTICULOS"), columns), expected);
    }
}

// The table's line is written last; other tables keep theirs in place.
TEST_F(ColumnWidthFileTest, writing_moves_the_tables_line_last_or_names_the_file_it_cannot_write)
{
    // the file before (nullptr: none) | after
    const std::pair<const char*, const char*> cases[] = {
        { nullptr, "\"T\",\"1440|4500|1200|\"\r\n" },
        { "\"A\",\"1|\"\r\n\"t\",\"5|5|\"\r\n\r\n\"B\",\"2|\"\r\n",
            "\"A\",\"1|\"\r\n\"B\",\"2|\"\r\n\"T\",\"1440|4500|1200|\"\r\n" },
    };
    for (const auto& [before, after] : cases) {
        QFile::remove(path());
        if (before)
            testsupport::writeFile(path(), before);

        ColumnWidthFile::grabar(path(), QStringLiteral("T"), { 1440, 4500, 1200 });

        EXPECT_EQ(testsupport::readFile(path()), QByteArray(after));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("CONSULTASLEN.AUX"))));
    }

    // Writing into a missing folder raises and names the file.
    const QString missing = dir.filePath(QStringLiteral("no/existe/CONSULTASLEN.qzk"));

    try {
        ColumnWidthFile::grabar(missing, QStringLiteral("T"), { 1 });
        FAIL() << "no error";
    } catch (const RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("CONSULTASLEN.AUX")))
            << e.description().toStdString();
    }
}
