/*
 * Writes the record stream as CSV into an in-memory buffer that is flushed to an OutputFile. The
 * constructor creates the file and starts the buffer with the byte-order mark; beginRecords writes
 * the header and keeps each column's number pattern; record writes one line per value vector;
 * close flushes the rest and finishes the file, or cancels it on any error. appendValue writes
 * integers, currency and plain texts straight into the buffer through numberText and
 * appendUnquoted, and sends everything else through fieldText and appendField or appendText. Once
 * m_error is set, record writes nothing and endLine stops flushing.
 */
#include "reportengine/CsvSink.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include <QStringList>

#include "reportengine/ValueFormat.h"

namespace {

// A whole number or a money amount as fieldText() writes it ("-1234", "12,5"), in `out`, or
// with the column's decimals ("12,50"); the length, or -1 for a value it leaves to fieldText().
int numberText(const Value& value, QChar decimalPoint, char16_t (&out)[32],
    ValueFormat::Decimals decimals = { 0, 4 })
{
    // The sign, at most 19 whole digits, the point and at most four decimals fit in the 32-char
    // output.
    char digits[24];
    int n = 0;
    qint64 fraction = 0;
    // Decimals are held to 0..4, and least never exceeds most.
    const int most = std::clamp(decimals.most, 0, 4);
    const int least = std::clamp(decimals.least, 0, most);
    if (value.type() == ValueType::Currency) {
        // Rounded to the column's decimals before the whole part and the fraction are split.
        const qint64 raw = value.toCurrency().rounded(most).raw();
        // The most negative raw value cannot be negated, so it goes the long way through
        // fieldText.
        if (raw == std::numeric_limits<qint64>::min())
            return -1;
        const qint64 magnitude = raw < 0 ? -raw : raw;
        if (raw < 0)
            out[n++] = u'-';
        const auto end = std::to_chars(digits, digits + sizeof digits, magnitude / Currency::Scale);
        for (const char* p = digits; p != end.ptr; ++p)
            out[n++] = char16_t(*p);
        fraction = magnitude % Currency::Scale;
    } else {
        // Integer types carry no fraction, and to_chars writes their minus sign itself.
        const auto end = std::to_chars(digits, digits + sizeof digits, value.toLongLong());
        for (const char* p = digits; p != end.ptr; ++p)
            out[n++] = char16_t(*p);
    }
    // Digits go out most significant first and stop once the fraction is used up and at least
    // least digits are written. Example: 12.5 with least 2 writes "5" and then "0", giving
    // "12,50"; with least 0 it gives "12,5".
    if (fraction != 0 || least > 0) {
        out[n++] = decimalPoint.unicode();
        int written = 0;
        for (qint64 unit = Currency::Scale / 10; unit > 0 && (fraction != 0 || written < least);
             unit /= 10, ++written) {
            out[n++] = char16_t(u'0' + fraction / unit);
            fraction %= unit;
        }
    }
    return n;
}

// A text a spreadsheet would run as a formula (or read as a figure with a sign) when it opens the
// file; such a text is written with an apostrophe first, the spreadsheets' mark for "text as it
// is". Figures of numeric values never come here, so a negative amount stays a number.
bool readAsFormula(QStringView text)
{
    // An empty text is never read as a formula.
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    return first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t'
        || first == u'\r';
}

} // namespace

CsvSink::CsvSink(const QString& path, const QLocale& locale, QChar separator)
    : m_path(path)
    , m_file(path)
    , m_locale(locale)
    , m_separator(separator)
    , m_decimal(locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().at(0))
    , m_separatorUtf8(QString(separator).toUtf8())
{
    // When the file cannot be created, the error is kept and no mark is written; close() then
    // cancels the file.
    if (!m_file.create())
        m_error = QStringLiteral("No se pudo crear el archivo %1: %2").arg(path, m_file.reason());
    else
        m_buffer.append("\xEF\xBB\xBF");
    // The reserve stays above the 64 KiB flush threshold in endLine, so the buffer rarely
    // reallocates.
    m_buffer.reserve(1 << 17);
}

CsvSink::~CsvSink() = default;

QString CsvSink::fieldText(const Value& value, QChar decimalPoint)
{
    switch (value.type()) {
    case ValueType::Empty:
    case ValueType::Null:
        return QString();
    case ValueType::Currency:
        return value.toCurrency().toString(decimalPoint);
    case ValueType::Double:
    case ValueType::Single: {
        QString text = QString::number(value.toDouble(), 'f', -1);
        // When the 'f' form holds an exponent, it is written with 17 significant digits instead.
        if (text.contains(u'e'))
            text = QString::number(value.toDouble(), 'g', 17);
        return text.replace(u'.', decimalPoint);
    }
    case ValueType::Date: {
        const QDateTime when = value.toDateTime();
        // A midnight time is written as the date alone.
        return when.time() == QTime(0, 0) ? when.toString(QStringLiteral("dd/MM/yyyy"))
                                          : when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    default:
        return value.toString();
    }
}

void CsvSink::appendText(const QString& text)
{
    // appendField may still quote the text after the apostrophe is added.
    if (readAsFormula(text))
        appendField(u'\'' + text);
    else
        appendField(text);
}

void CsvSink::appendField(const QString& field)
{
    // Quoted only for the separator, a double quote, CR or LF; inner quotes are doubled, so a"b
    // becomes "a""b".
    bool quote = false;
    for (const QChar c : field) {
        if (c == m_separator || c == u'"' || c == u'\n' || c == u'\r') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        appendBytes(field.toUtf8());
        return;
    }
    QString quoted = field;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    m_buffer += '"';
    appendBytes(quoted.toUtf8());
    m_buffer += '"';
}

bool CsvSink::appendUnquoted(QStringView text)
{
    const char16_t* chars = text.utf16();
    const qsizetype n = text.size();
    const char16_t separator = m_separator.unicode();
    // Starts at one byte per character and adds one for a two-byte character, two for a three-byte
    // one. Example: "Año" has 3 characters and takes 4 bytes.
    qsizetype bytes = n;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            if (c == separator || c == u'"' || c == u'\n' || c == u'\r')
                return false;
        } else if (c == separator || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) {
            return false;
        } else {
            bytes += c < 0x800 ? 1 : 2;
        }
    }
    const std::size_t at = m_buffer.size();
    // The buffer grows once by the counted bytes, which are then filled in place.
    m_buffer.resize(at + std::size_t(bytes));
    char* out = m_buffer.data() + at;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i];
        if (c < 0x80) {
            *out++ = char(c);
        } else if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    return true;
}

// The usual fields (codes, names, amounts) go straight into the buffer; anything else, or
// anything that needs quoting, the long way through fieldText().
void CsvSink::appendValue(const Value& value, std::size_t column)
{
    // beginRecords stores an empty pattern for a column whose format has no decimals, so such
    // columns take the plain path.
    const QString* pattern = column < m_patterns.size() && !m_patterns[column].isEmpty()
        ? &m_patterns[column]
        : nullptr;
    if (pattern && value.isNumeric()) {
        // As the page prints it: the column's decimals, no grouping.
        const std::optional<ValueFormat::Decimals> decimals = ValueFormat::decimals(*pattern);
        // Doubles never take the pattern's fast path, nor does a pattern with more than four
        // decimals; they go through plainNumber.
        if (value.type() != ValueType::Double && value.type() != ValueType::Single && decimals
            && decimals->most <= 4) {
            char16_t text[32];
            const int n = numberText(value, m_decimal, text, *decimals);
            if (n >= 0 && appendUnquoted(QStringView(text, n)))
                return;
        }
        appendField(ValueFormat::plainNumber(value, *pattern, m_locale));
        return;
    }
    switch (value.type()) {
    case ValueType::Empty:
    case ValueType::Null:
        return;
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
    case ValueType::Currency: {
        char16_t text[32];
        // The default decimals write whole numbers as digits and currency with only its nonzero
        // decimals.
        const int n = numberText(value, m_decimal, text);
        if (n >= 0 && appendUnquoted(QStringView(text, n)))
            return;
        break;
    }
    case ValueType::Double: {
        // A whole quantity (stock, units) has nothing to round: its digits and six zeros, as
        // fieldText() writes it.
        const double d = value.toDouble();
        // Example: 12.0 is written as "12,000000". -0 and values of 1e15 or more go the long way.
        if (d == std::trunc(d) && std::abs(d) < 1e15 && !(d == 0 && std::signbit(d))) {
            char16_t text[32];
            const int n = numberText(Value(qint64(d)), m_decimal, text);
            text[n] = m_decimal.unicode();
            std::fill(text + n + 1, text + n + 7, u'0');
            if (appendUnquoted(QStringView(text, n + 7)))
                return;
        }
        break;
    }
    case ValueType::Text:
        // The fast path is taken only for a text that needs neither an apostrophe nor quoting.
        if (!readAsFormula(value.toString()) && appendUnquoted(value.toString()))
            return;
        appendText(value.toString());
        return;
    default:
        break;
    }
    // A numeric value never gets an apostrophe, so "-5" stays a number; other types go through
    // appendText.
    if (value.isNumeric())
        appendField(fieldText(value, m_decimal));
    else
        appendText(fieldText(value, m_decimal));
}

void CsvSink::endLine()
{
    m_buffer += "\r\n";
    // The buffer is written once it reaches 64 KiB, and only while no error is set; a short write
    // records an error and later lines stay in memory.
    if (m_buffer.size() >= 1 << 16 && m_error.isEmpty()) {
        if (m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            m_error = QStringLiteral("No se pudo escribir el archivo %1: %2")
                          .arg(m_path, m_file.reason());
        m_buffer.clear(); // keeps its room for the next lines
    }
}

void CsvSink::beginRecords(const std::vector<RecordColumn>& columns)
{
    m_patterns.clear();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            appendBytes(m_separatorUtf8);
        // Column names go through appendText, so a name that looks like a formula gets an
        // apostrophe.
        appendText(columns[i].name);
        m_patterns.push_back(
            ValueFormat::decimals(columns[i].format) ? columns[i].format : QString());
    }
    endLine();
}

void CsvSink::record(const std::vector<Value>& values)
{
    // After an error, no more lines are written.
    if (!m_error.isEmpty())
        return;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            appendBytes(m_separatorUtf8);
        appendValue(values[i], i);
    }
    endLine();
}

bool CsvSink::close()
{
    // A second call reports the result of the first and does nothing else.
    if (m_closed)
        return m_error.isEmpty();
    m_closed = true;
    if (m_error.isEmpty() && !m_buffer.empty()
        && m_file.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
        m_error
            = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(m_path, m_file.reason());
    m_buffer.clear();
    if (m_error.isEmpty() && !m_file.finish())
        m_error
            = QStringLiteral("No se pudo escribir el archivo %1: %2").arg(m_path, m_file.reason());
    // On any error, a failed create included, the partly written file is cancelled.
    if (!m_error.isEmpty())
        m_file.cancelWriting();
    return m_error.isEmpty();
}
