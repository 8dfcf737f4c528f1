#pragma once

#include <memory>
#include <vector>

#include <QHash>
#include <QString>
#include <QTemporaryFile>

#include "reportengine/OutputFile.h"
#include "reportengine/RecordFileSink.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The record stream as an XLSX workbook, written row by row in the library's constant-memory
// mode (memory stays flat whatever the row count). A bold header row with the column names, then
// for each group start a bold row with its heading as printed (its key when the heading prints
// nothing), the detail records, and a row with the group's footer as printed (its count) when it
// prints one. Rows carry outline levels (a group's row at its level, its records and footer one
// deeper) so the spreadsheet can fold the groups. Values keep their types: numbers are numbers
// with the column's number format, dates are dates, texts are texts; numbers rounded to the
// decimals their column prints, whole numbers of a column whose decimals are optional without
// the decimal separator. A group's footer has a cell for each of its pieces (a count is a number,
// its text in the next cell). Each column is as wide as its widest value. A list longer than a
// sheet holds goes on in further sheets ("Informe (2)", ...), each with the header row and the
// headings of the groups still open. A document (a voucher) has its heading's lines above the
// header row and its foot's lines below its records, a row for each line and a cell for each of
// its texts and figures, figures as numbers beside their texts.
class XlsxSink final : public RecordFileSink
{
public:
    // Rows a spreadsheet holds in one sheet, the header row included.
    static constexpr int SheetRows = 1048576;

    // `sheetName` is cut and cleaned to what spreadsheets accept; blank gives "Informe".
    // `rowsPerSheet` is for tests (a sheet is full at that many rows).
    XlsxSink(const QString& path, const QString& sheetName, int rowsPerSheet = SheetRows);
    ~XlsxSink() override;

    void beginRecords(const std::vector<RecordColumn>& columns) override;
    void groupStart(int level, const Value& key, const QString& caption) override;
    void record(const std::vector<Value>& values) override;
    void groupEnd(int level, const QString& caption) override;
    void endRecords() override { }
    void groupFooter(int level, const std::vector<PrintedPiece>& pieces) override;
    void documentLine(const std::vector<PrintedPiece>& line, bool heading) override;

    bool close() override;
    QString errorString() const override { return m_error; }

    // The spreadsheet's format code for one of our patterns: number patterns keep their
    // characters ("%" stays a literal, as it prints); date patterns change letter case
    // ("dd/MM/yyyy HH:mm" gives "dd/mm/yyyy hh:mm"). Empty when there is no pattern.
    static QString numberFormat(const QString& pattern);
    static bool isDatePattern(const QString& pattern);
    // The code for the column's whole numbers: `code` without its decimals when they are all
    // optional ("#,##0.##" gives "#,##0", which shows 4 where the other shows "4."); empty when
    // the code needs no other.
    static QString wholeNumberFormat(const QString& code);

private:
    // The formats a pattern writes its values with.
    struct CellFormats
    {
        lxw_format* number = nullptr;
        lxw_format* date = nullptr;
        lxw_format* whole = nullptr; // for whole numbers, or null
        int decimals = -1; // the decimals printed, -1 when not a number pattern
    };

    lxw_format* format(const QString& code, bool bold);
    CellFormats formatsFor(const QString& pattern, bool bold);
    // The value rounded to the decimals its formats print, a whole number with the whole one.
    void writeCell(int column, const Value& value, const CellFormats& formats, bool bold);
    void writeValue(int column, const Value& value, lxw_format* numberFormat,
        lxw_format* dateFormat, bool bold);
    // Each piece in a cell of the row, from the first column.
    void writePieces(const std::vector<PrintedPiece>& pieces, bool bold);
    void startRow(int level);
    // Adds the next sheet and writes the header row in it.
    bool addSheet();
    void writeHeader();
    // Writes the header row where it is still due: after a document's heading, before the rest.
    void headerDue();
    void check(int error);
    // Widens the column's record of its widest value to `characters`.
    void fits(int column, qsizetype characters);
    // Sets every sheet's column widths to what their values need.
    void setColumnWidths();
    // Copies the closed workbook into the target's temporary and puts it in the target's place.
    void copyIntoTarget();

    QString m_path;
    QString m_target;
    // The library writes the workbook by name into a scratch file of this process (swept at the
    // next start if the process dies); when whole it is copied into the target's own temporary,
    // which has no name until it replaces the target.
    QTemporaryFile m_partial;
    std::unique_ptr<OutputFile> m_output;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::vector<lxw_worksheet*> m_sheets;
    QString m_sheetName;
    int m_rowsPerSheet = SheetRows;
    std::vector<QString> m_headers;
    lxw_format* m_bold = nullptr;
    QHash<QString, lxw_format*> m_formats;
    std::vector<CellFormats> m_columnFormats; // per column
    std::vector<qsizetype> m_widths; // per column: characters of its widest value
    int m_row = -1;
    int m_openGroups = 0;
    std::vector<Value> m_groupHeadings; // by level: the heading written for each open group
    std::vector<PrintedPiece> m_footer; // the pieces of the footer groupEnd() writes next
    bool m_headerDue = false;
    bool m_footLines = false; // a document's foot has begun
    bool m_measuring = true; // values widen their columns
    QString m_error;
    bool m_closed = false;
};
