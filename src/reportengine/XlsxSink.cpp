/*
 * Writes the report's record stream into an XLSX workbook with libxlsxwriter in constant-memory
 * mode. The workbook first goes to a scratch temporary file, and close() then copies it into the
 * target through OutputFile. m_row only moves forward, one row at a time, through startRow();
 * startRow() also sets each row's outline level and moves on to a new sheet when one is full,
 * repeating the header and the headings of the groups still open. The first failure is kept in
 * m_error, and from then on the stream's entry points write nothing. Column widths are measured as
 * values are written and only applied in close(), so the expected order is the constructor,
 * beginRecords(), the group, record and document calls, then close().
 */
#include "reportengine/XlsxSink.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include <QFileInfo>

#include "reportengine/OutputFile.h"
#include "reportengine/ValueFormat.h"

namespace {

// Spreadsheets refuse strings longer than this in one cell.
constexpr qsizetype MaxCellText = 32767;
// Outline levels a spreadsheet knows.
constexpr int MaxOutlineLevel = 7;

// The number as its column prints it: a money amount or a measure rounded to the pattern's
// decimals (half away from zero, as printed).
Value printed(const Value& value, int decimals)
{
    // Currency rounds with its own type, to at most 4 decimals; other values round through double.
    // For example, 1.25 with 1 decimal becomes 12.5, then 13, then 1.3, and -1.25 becomes -1.3.
    if (value.type() == ValueType::Currency)
        return Value(value.toCurrency().rounded(std::min(decimals, 4)));
    const double scale = std::pow(10.0, std::min(decimals, 10));
    const double v = value.toDouble();
    const double r = std::round(v * scale) / scale;
    // If v * scale overflows, r is not finite, and the unrounded value is kept.
    return std::isfinite(r) ? Value(r) : value;
}

// Forbidden and control characters become "_", so "Ventas: 2/3" gives "Ventas_ 2_3". The name is
// then trimmed, cut to 31 characters and stripped of edge apostrophes. If nothing is left,
// "Informe" is used.
QString cleanSheetName(const QString& name)
{
    QString clean;
    for (QChar c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.unicode() < 0x20)
            clean += u'_';
        else
            clean += c;
    }
    clean = clean.trimmed().left(31);
    while (clean.startsWith(u'\''))
        clean.remove(0, 1);
    while (clean.endsWith(u'\''))
        clean.chop(1);
    return clean.isEmpty() ? QStringLiteral("Informe") : clean;
}

} // namespace

// rowsPerSheet is clamped to at least 2, so a sheet holds the header row and at least one more
// row. Each failure below sets m_error and returns before a sheet exists, and every later entry
// point then returns at once because m_sheet is null.
XlsxSink::XlsxSink(const QString& path, const QString& sheetName, int rowsPerSheet)
    : m_path(path)
    , m_sheetName(cleanSheetName(sheetName))
    , m_rowsPerSheet(std::clamp(rowsPerSheet, 2, SheetRows))
{
    // The library only opens the file when the workbook is closed: make the target's temporary
    // now, so a target that cannot be written is known before the report runs.
    const QString refused = OutputFile::refusal(path);
    if (!refused.isEmpty()) {
        m_error = QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, refused);
        return;
    }
    m_target = path;
    m_output = std::make_unique<OutputFile>(m_target);
    if (!m_output->create()) {
        m_error
            = QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, m_output->reason());
        return;
    }
    m_partial.setFileTemplate(OutputFile::scratchTemplate(QStringLiteral("xlsx")));
    if (!m_partial.open()) {
        m_error = QStringLiteral("No se pudo crear el archivo %1: %2")
                      .arg(path, OutputFile::reasonFor(m_partial));
        return;
    }
    // The scratch file is closed so the library can open it by name, but it stays on disk while
    // m_partial lives.
    m_partial.close();
    lxw_workbook_options options {};
    // In constant-memory mode a row is flushed once a later one is written, which is why rows here
    // are only ever written in increasing order.
    options.constant_memory = LXW_TRUE;
    const QByteArray file = QFile::encodeName(m_partial.fileName());
    m_book = workbook_new_opt(file.constData(), &options);
    if (!m_book || !addSheet()) {
        m_error = QStringLiteral("No se pudo crear el archivo %1").arg(path);
        return;
    }
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
}

// The first sheet gets the cleaned name. A later sheet gets " (n)" with the name cut to fit 31
// characters; the second sheet, for example, keeps 27 characters plus " (2)". m_row goes back to
// -1, so the header lands on row 0.
bool XlsxSink::addSheet()
{
    QString name = m_sheetName;
    if (!m_sheets.empty()) {
        const QString number = QStringLiteral(" (%1)").arg(m_sheets.size() + 1);
        name = m_sheetName.left(31 - number.size()) + number;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    if (!sheet)
        return false;
    m_sheet = sheet;
    m_sheets.push_back(sheet);
    m_row = -1;
    // Group rows are above their records.
    worksheet_outline_settings(m_sheet, LXW_TRUE, LXW_FALSE, LXW_TRUE, LXW_FALSE);
    return true;
}

void XlsxSink::writeHeader()
{
    // The header takes the next row. Widths count an extra eighth for bold, so a 16-character name
    // measures 18.
    ++m_row;
    for (std::size_t c = 0; c < m_headers.size(); ++c) {
        // Bold letters are wider.
        fits(int(c), m_headers[c].size() + m_headers[c].size() / 8);
        check(worksheet_write_string(
            m_sheet, lxw_row_t(m_row), lxw_col_t(c), m_headers[c].toUtf8().constData(), m_bold));
    }
}

// Nothing is measured while document lines are written, before beginRecords() sizes m_widths, or
// for pieces beyond the record columns.
void XlsxSink::fits(int column, qsizetype characters)
{
    if (!m_measuring || column < 0 || std::size_t(column) >= m_widths.size())
        return;
    qsizetype& widest = m_widths[std::size_t(column)];
    widest = std::max(widest, characters);
}

void XlsxSink::setColumnWidths()
{
    // A column's width counts characters of the default font; a little room beside the
    // widest value, and no column so wide it hides the others.
    for (lxw_worksheet* sheet : m_sheets) {
        for (std::size_t c = 0; c < m_widths.size(); ++c) {
            // A widest value of 10 characters gives 12, an empty column gives 4 and 100 characters
            // gives 60. Every sheet gets the same widths.
            const double width = std::clamp(double(m_widths[c]) + 2, 4.0, 60.0);
            check(worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr));
        }
    }
}

// Without close(), the workbook is only closed so the library frees it; nothing is copied into the
// target.
XlsxSink::~XlsxSink()
{
    if (!m_closed && m_book)
        workbook_close(m_book);
}

// Only the first error is kept; later failures do not replace it.
void XlsxSink::check(int error)
{
    if (error != LXW_NO_ERROR && m_error.isEmpty())
        m_error = QStringLiteral("No se pudo escribir el archivo %1: %2")
                      .arg(m_path, QString::fromUtf8(lxw_strerror(lxw_error(error))));
}

// A '#' or '0' makes a pattern numeric; otherwise any date or time letter makes it a date, so
// "dd/MM/yyyy" is a date and "#,##0.00" is not.
bool XlsxSink::isDatePattern(const QString& pattern)
{
    if (pattern.contains(u'#') || pattern.contains(u'0'))
        return false;
    for (QChar c : pattern) {
        if (QStringLiteral("dMyHhms").contains(c))
            return true;
    }
    return false;
}

// Each ';' section drops its point and the optional digits after it, so "#,##0.##;-#,##0.##" gives
// "#,##0;-#,##0". A section with a required decimal keeps it, and a code with no change gives
// empty.
QString XlsxSink::wholeNumberFormat(const QString& code)
{
    if (code.isEmpty() || isDatePattern(code))
        return QString();
    QStringList sections = code.split(u';');
    bool changed = false;
    for (QString& section : sections) {
        const qsizetype point = section.indexOf(u'.');
        if (point < 0)
            continue;
        qsizetype end = point + 1;
        while (end < section.size() && (section[end] == u'#' || section[end] == u'0'))
            ++end;
        const QString decimals = section.mid(point + 1, end - point - 1);
        if (decimals.contains(u'0'))
            continue;
        section.remove(point, end - point);
        changed = true;
    }
    return changed ? sections.join(u';') : QString();
}

QString XlsxSink::numberFormat(const QString& pattern)
{
    if (pattern.isEmpty())
        return QString();
    QString code;
    // Quoted text goes in double quotes, month and hour letters are lowered, and Qt's am/pm marker
    // becomes one "AM/PM". For example, "hh:mm ap" gives "hh:mm AM/PM".
    if (isDatePattern(pattern)) {
        bool quoted = false;
        for (QChar c : pattern) {
            if (c == u'\'') {
                quoted = !quoted;
                code += u'"';
            } else if (quoted) {
                code += c;
            } else if (c == u'M') {
                code += u'm';
            } else if (c == u'H') {
                code += u'h';
            } else if (c == u'A' || c == u'a') {
                // Qt's AP/ap marker.
                if (!code.endsWith(QStringLiteral("AM/PM")))
                    code += QStringLiteral("AM/PM");
            } else if (c == u'P' || c == u'p') {
                continue;
            } else {
                code += c;
            }
        }
        return code;
    }
    // "0.0%" becomes "0.0\%", so 0.5 shows "0.5%" instead of "50.0%".
    for (QChar c : pattern) {
        if (c == u'%')
            code += QStringLiteral("\\%"); // printed as is, never a percentage
        else
            code += c;
    }
    return code;
}

// Formats are cached by bold flag and code, so each distinct pair creates one library format. An
// empty code uses the bold format or the library's default.
lxw_format* XlsxSink::format(const QString& code, bool bold)
{
    if (code.isEmpty())
        return bold ? m_bold : nullptr;
    const QString key = (bold ? QStringLiteral("b|") : QStringLiteral("|")) + code;
    auto it = m_formats.constFind(key);
    if (it != m_formats.constEnd())
        return *it;
    lxw_format* f = workbook_add_format(m_book);
    format_set_num_format(f, code.toUtf8().constData());
    if (bold)
        format_set_bold(f);
    m_formats.insert(key, f);
    return f;
}

// With rowsPerSheet 5, rows 0 to 4 fill a sheet, and at m_row 4 the next row starts a new sheet.
// That sheet gets the header, then a heading row for each open group above `level`, each at its
// own outline level, and then the row itself.
void XlsxSink::startRow(int level)
{
    const auto outline = [this](int rowLevel) {
        if (rowLevel <= 0)
            return;
        lxw_row_col_options options {};
        // Levels deeper than a spreadsheet knows share the deepest level; level 0 writes no row
        // options.
        options.level = uint8_t(std::min(rowLevel, MaxOutlineLevel));
        check(worksheet_set_row_opt(
            m_sheet, lxw_row_t(m_row), LXW_DEF_ROW_HEIGHT, nullptr, &options));
    };
    if (m_row + 1 >= m_rowsPerSheet) {
        if (!addSheet()) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("No se pudo escribir el archivo %1").arg(m_path);
            return;
        }
        writeHeader();
        // The rows that go on say which groups they belong to.
        const int open = std::min(level, int(m_groupHeadings.size()));
        for (int l = 0; l < open; ++l) {
            ++m_row;
            outline(l);
            writeValue(0, m_groupHeadings[std::size_t(l)], m_bold, nullptr, true);
        }
    }
    ++m_row;
    outline(level);
}

// The header is written once for each beginRecords(). If rows are already written (a document's
// heading), one row is left blank first.
void XlsxSink::headerDue()
{
    if (!m_headerDue)
        return;
    m_headerDue = false;
    if (m_row >= 0)
        ++m_row; // a blank row under a document's heading
    writeHeader();
}

void XlsxSink::writePieces(const std::vector<PrintedPiece>& pieces, bool bold)
{
    for (std::size_t c = 0; c < pieces.size(); ++c)
        writeCell(int(c), pieces[c].value, formatsFor(pieces[c].format, bold), bold);
}

// Heading lines that come while the header is still due go above it. Any other line first writes
// the header, and the first such line leaves a blank row above the foot. Lines use outline level
// 0.
void XlsxSink::documentLine(const std::vector<PrintedPiece>& line, bool heading)
{
    if (!m_sheet || !m_error.isEmpty())
        return;
    if (!heading || !m_headerDue) {
        headerDue();
        if (!m_footLines)
            ++m_row; // a blank row above a document's foot
        m_footLines = true;
    }
    startRow(0);
    if (!m_error.isEmpty())
        return;
    // A document's long texts (an amount in words, a legend) are not the columns' values.
    m_measuring = false;
    writePieces(line, false);
    m_measuring = true;
}

// Empty, null and byte values write nothing, unless the cell is bold, in which case a blank cell
// carries the bold format.
void XlsxSink::writeValue(
    int column, const Value& value, lxw_format* numberFormat, lxw_format* dateFormat, bool bold)
{
    const lxw_row_t row = lxw_row_t(m_row);
    const lxw_col_t col = lxw_col_t(column);
    switch (value.type()) {
    case ValueType::Empty:
    case ValueType::Null:
    case ValueType::Bytes:
        if (bold)
            check(worksheet_write_blank(m_sheet, row, col, m_bold));
        return;
    case ValueType::Boolean:
        fits(column, 5);
        check(worksheet_write_boolean(m_sheet, row, col, value.toBool(), bold ? m_bold : nullptr));
        return;
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
    case ValueType::Currency:
    case ValueType::Double:
    case ValueType::Single: {
        const double number = value.toDouble();
        // Digits, a thousands separator every three, the sign and the column's decimals.
        const double magnitude = std::abs(number);
        // For example, -12345.6 in a column with 2 decimals gives 5 digits, 1 separator, 1 sign
        // and 3 for the point and decimals, so 10. Digits are capped at 20.
        const int digits = magnitude < 10 ? 1 : std::min(int(std::log10(magnitude)) + 1, 20);
        const std::size_t c = std::size_t(column);
        const int decimals
            = c < m_columnFormats.size() ? std::max(m_columnFormats[c].decimals, 0) : 0;
        fits(column,
            digits + (digits - 1) / 3 + (number < 0 ? 1 : 0) + (decimals ? decimals + 1 : 0));
        check(worksheet_write_number(m_sheet, row, col, number, numberFormat));
        return;
    }
    case ValueType::Date: {
        const QDateTime when = value.toDateTime();
        const QDate d = when.date();
        const QTime t = when.time();
        // The seconds keep their milliseconds as a fraction.
        lxw_datetime dt { d.year(), d.month(), d.day(), t.hour(), t.minute(),
            t.second() + t.msec() / 1000.0 };
        lxw_format* f = dateFormat;
        // A value at midnight is treated as a date alone, measuring 10 characters and, without a
        // column format, shown without time.
        fits(column, t == QTime(0, 0) ? 10 : 19);
        if (!f)
            f = format(t == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                        : QStringLiteral("dd/mm/yyyy hh:mm:ss"),
                bold);
        check(worksheet_write_datetime(m_sheet, row, col, &dt, f));
        return;
    }
    case ValueType::Text: {
        const QString& text = value.toString();
        // Bold texts (headings, captions) do not widen their column. Texts are cut to the most a
        // cell holds.
        if (!bold)
            fits(column, text.size());
        check(worksheet_write_string(m_sheet, row, col, text.left(MaxCellText).toUtf8().constData(),
            bold ? m_bold : nullptr));
        return;
    }
    }
}

// This resets the column formats, widths and headers. The header row is only written by
// headerDue() before the next output, so a document's heading can come first.
void XlsxSink::beginRecords(const std::vector<RecordColumn>& columns)
{
    if (!m_sheet)
        return;
    m_columnFormats.clear();
    m_widths.assign(columns.size(), 0);
    m_headers.clear();
    for (const RecordColumn& column : columns) {
        m_columnFormats.push_back(formatsFor(column.format, false));
        m_headers.push_back(column.name);
    }
    m_headerDue = true;
}

void XlsxSink::groupStart(int level, const Value& key, const QString& caption)
{
    if (!m_sheet || !m_error.isEmpty())
        return;
    headerDue();
    // Headings of deeper groups are dropped, and this group's heading goes at index `level`. The
    // heading row sits at outline level `level`, and its records one deeper.
    m_groupHeadings.resize(std::size_t(std::max(level, 0)));
    m_openGroups = level;
    startRow(level);
    m_openGroups = level + 1;
    // A key the heading does not print is as the database keeps it, maybe padded ("   1").
    const Value heading = !caption.isEmpty() ? Value(caption)
        : key.type() == ValueType::Text      ? Value(key.toString().trimmed())
                                             : key;
    m_groupHeadings.push_back(heading);
    if (m_error.isEmpty())
        writeValue(0, heading, m_bold, nullptr, true);
}

void XlsxSink::record(const std::vector<Value>& values)
{
    if (!m_sheet || !m_error.isEmpty())
        return;
    headerDue();
    // Records sit at the depth of the groups open. Values beyond the columns are written with no
    // format.
    startRow(m_openGroups);
    if (!m_error.isEmpty())
        return;
    for (std::size_t c = 0; c < values.size(); ++c)
        writeCell(int(c), values[c],
            c < m_columnFormats.size() ? m_columnFormats[c] : CellFormats(), false);
}

XlsxSink::CellFormats XlsxSink::formatsFor(const QString& pattern, bool bold)
{
    CellFormats formats;
    const QString code = numberFormat(pattern);
    // A date pattern fills only the date format. A number pattern fills the number format and,
    // when its decimals are optional, the whole-number one. An empty pattern gives the bold format
    // or no format.
    if (isDatePattern(pattern)) {
        formats.date = format(code, bold);
    } else {
        formats.number = format(code, bold);
        if (const QString whole = wholeNumberFormat(code); !whole.isEmpty())
            formats.whole = format(whole, bold);
    }
    if (const std::optional<ValueFormat::Decimals> d = ValueFormat::decimals(pattern))
        formats.decimals = d->most;
    return formats;
}

void XlsxSink::writeCell(int column, const Value& value, const CellFormats& formats, bool bold)
{
    const ValueType type = value.type();
    // Only Currency, Double and Single are rounded; integers pass unchanged.
    const bool rounds = formats.decimals >= 0
        && (type == ValueType::Currency || type == ValueType::Double || type == ValueType::Single);
    const Value shown = rounds ? printed(value, formats.decimals) : value;
    lxw_format* numberFormat = formats.number;
    if (formats.whole && shown.isNumeric()) {
        const double number = shown.toDouble();
        // With "#,##0.##" and 2 decimals, 3.999 rounds to 4, takes "#,##0" and shows "4" instead
        // of "4.".
        if (number == std::floor(number))
            numberFormat = formats.whole;
    }
    writeValue(column, shown, numberFormat, formats.date, bold);
}

void XlsxSink::groupFooter(int, const std::vector<PrintedPiece>& pieces)
{
    // Only the pieces are kept; groupEnd() writes them.
    m_footer = pieces;
}

void XlsxSink::groupEnd(int level, const QString& caption)
{
    // A footer row is written only when the group prints a caption. It sits at level + 1 and holds
    // the bold footer pieces, or else the caption in the first column.
    if (m_sheet && m_error.isEmpty() && !caption.isEmpty()) {
        headerDue();
        startRow(level + 1);
        if (m_error.isEmpty() && !m_footer.empty())
            writePieces(m_footer, true);
        else if (m_error.isEmpty())
            writeValue(0, Value(caption), m_bold, nullptr, true);
    }
    // Even when nothing was written, the footer, the open depth and the headings are reset to the
    // enclosing level.
    m_footer.clear();
    m_openGroups = level;
    m_groupHeadings.resize(std::size_t(std::min(std::max(level, 0), int(m_groupHeadings.size()))));
}

void XlsxSink::copyIntoTarget()
{
    QFile workbook(m_partial.fileName());
    if (!workbook.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("No se pudo escribir el archivo %1: %2")
                      .arg(m_path, OutputFile::reasonFor(workbook));
        return;
    }
    QByteArray chunk;
    while (!workbook.atEnd()) {
        // The workbook is copied in 1 MiB chunks. A read error, a short write or a failed output
        // stops the loop. A read error is reported with the workbook's reason; otherwise the
        // result comes from finish().
        chunk = workbook.read(1 << 20);
        if (chunk.isEmpty() && workbook.error() != QFileDevice::NoError)
            break;
        if (m_output->write(chunk) != chunk.size() || m_output->failed())
            break;
    }
    if (workbook.error() != QFileDevice::NoError)
        m_error = QStringLiteral("No se pudo escribir el archivo %1: %2")
                      .arg(m_path, OutputFile::reasonFor(workbook));
    else if (!m_output->finish())
        m_error = QStringLiteral("No se pudo escribir el archivo %1: %2")
                      .arg(m_path, m_output->reason());
}

bool XlsxSink::close()
{
    // A second call writes nothing and returns the first call's result.
    if (m_closed)
        return m_error.isEmpty();
    m_closed = true;
    // In constant-memory mode the rows wait in a temporary file the library writes without
    // looking: a disk that fills up would give a sheet cut short, closed as if whole.
    for (lxw_worksheet* sheet : m_book ? m_sheets : std::vector<lxw_worksheet*>()) {
        if (!sheet->optimize_tmpfile || !m_error.isEmpty())
            continue;
        // errno is cleared so the reason given is this flush's own.
        errno = 0;
        if (std::fflush(sheet->optimize_tmpfile) != 0 || std::ferror(sheet->optimize_tmpfile))
            m_error = QStringLiteral("No se pudo escribir el archivo %1: %2")
                          .arg(m_path, OutputFile::reasonFor(errno));
    }
    // A report with columns but no rows still gets its header row before the workbook closes.
    if (m_book && m_error.isEmpty())
        headerDue();
    if (m_book && m_error.isEmpty())
        setColumnWidths();
    if (m_book) {
        errno = 0;
        const lxw_error error = workbook_close(m_book);
        // errno is read at once, before the message building below can change it.
        const int systemError = errno;
        m_book = nullptr;
        // The library names its own step; the system's reason, when there is one, says more.
        if (error != LXW_NO_ERROR && m_error.isEmpty() && systemError != 0)
            m_error = QStringLiteral("No se pudo escribir el archivo %1: %2")
                          .arg(m_path, OutputFile::reasonFor(systemError));
        check(error);
    }
    if (m_error.isEmpty())
        copyIntoTarget();
    return m_error.isEmpty();
}
