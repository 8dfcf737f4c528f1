/*
 * Turns T-SQL writes into shapes so that statements differing only in their values share one
 * translation and one compiled SQLite statement. `Shaper` takes literals and bound `?` values out
 * of the text, leaving a mark per value, and the marked text becomes the key. `translation`
 * translates the text with a sentinel in each value's place and turns each sentinel into a
 * numbered parameter, and `bind` binds the values in that order. `take` and `keep` lend out and
 * take back prepared statements keyed by their SQL. Each of the three caches is emptied whole at
 * `MaxStatements` and keeps at most `MaxLong` texts longer than `LongText`.
 */
#include "platform/qt/SqliteStatementCache.h"

#include <sqlite3.h>

#include "platform/LeadingNumber.h"
#include "platform/qt/SqlServerFunctions.h"
#include "platform/qt/TsqlTranslator.h"

namespace {

// Past this many statements the program is not writing rows of a few shapes over and over: the
// statements are let go rather than kept without bound.
constexpr qsizetype MaxStatements = 128;
// A text this long carries a batch of rows, whose shape comes again only as the same batch, a few
// shapes at a time (the cost analysis writes three or four): past that many, another one is not
// kept, as its compiled program or its text would be held for nothing.
constexpr qsizetype LongText = 4096;
// At most this many texts longer than `LongText` are kept in each cache; further long ones are
// used but not kept.
constexpr int MaxLong = 8;

// SQLite's default limit of parameters in one statement.
constexpr qsizetype MaxParameters = 32766;

// What stands for a literal in the text given to the translation: a text, or a number of
// digits no statement of the program writes, each holding its place's number.
constexpr QChar SentinelMark = QChar(0x01);
const QString NumberSentinel = QStringLiteral("918273645");

// Any character above ASCII also starts a name, so an accented identifier is read as one word
// rather than falling through as punctuation.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#' || c.unicode() > 0x7f;
}

bool isNamePart(QChar c)
{
    // `$` only continues a name: a leading `$` reaches the parameter check in `run` and stops the
    // shaping.
    return isNameStart(c) || c.isDigit() || c == u'$';
}

bool isWord(QStringView name, const char* word)
{
    return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// A literal kept apart: the text's kind as the translation tells texts from numbers.
char kindOf(SqliteStatementCache::Form form, const Value& value)
{
    // Amount and Decimal forms are always numbers. Among plain values, booleans and integers are
    // numbers, while texts, dates, nulls and the rest are texts: `Int32` 5 gives 'n' and `Text`
    // "a" gives 's'.
    if (form != SqliteStatementCache::Form::Plain)
        return 'n';
    switch (value.type()) {
    case ValueType::Boolean:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
        return 'n';
    default:
        return 's';
    }
}

// A caller's value as its mark stands: money and doubles as amounts, the rest as themselves.
SqliteStatementCache::Form markForm(const Value& value)
{
    // Used both when shaping and when a cached shape is reused, so a double bound where an integer
    // stood makes a different shape.
    switch (value.type()) {
    case ValueType::Currency:
    case ValueType::Double:
    case ValueType::Single:
        return SqliteStatementCache::Form::Amount;
    default:
        return SqliteStatementCache::Form::Plain;
    }
}

// The statement's literals, or its texts past its WHERE for a query, taken out.
class Shaper
{
public:
    // A write takes values from its first literal; a query takes them only once a WHERE outside
    // parentheses has been seen.
    Shaper(const QString& sql, bool query, const QList<Value>* bound)
        : m_sql(sql)
        , m_query(query)
        , m_bound(bound)
        , m_values(!query)
    {
        m_text.reserve(sql.size());
    }

    bool run();

    // The shaped text: `?` in each value's place for a query, or for a write the mark, the form as
    // a character and the kind, so the same place with a text and with a number gives two keys.
    QString m_text;
    SqliteStatementCache::Write m_shape;

private:
    bool literal(qsizetype& i);
    bool number(qsizetype& i);
    bool name(qsizetype& i);
    void take(Value value, SqliteStatementCache::Form form, qsizetype from, qsizetype to);

    const QString& m_sql;
    const bool m_query;
    const QList<Value>* m_bound;
    // Index into `m_bound` of the value for the next `?`.
    qsizetype m_nextBound = 0;
    bool m_values;
    // Set until the first word is read; that word must be the statement's verb, and a text with no
    // word is not shaped.
    bool m_first = true;
    // CONVERT, CAST or TOP read their numbers: a statement with one keeps its numbers.
    bool m_numbersRead = false;
    // Count of numbers taken as values; with `m_numbersRead` set, any such number stops the
    // shaping.
    int m_numbers = 0;
    // Parenthesis depth, so a WHERE inside a subquery does not start taking a query's values.
    int m_depth = 0;
};

void Shaper::take(Value value, SqliteStatementCache::Form form, qsizetype from, qsizetype to)
{
    if (m_query)
        m_text.append(u'?');
    else
        m_text.append(SentinelMark)
            .append(QLatin1Char(char(form)))
            .append(QLatin1Char(kindOf(form, value)));
    m_shape.values.append(std::move(value));
    m_shape.forms.append(form);
    // A bound `?` gets the empty span (i, i); `shape` and `translation` tell the caller's values
    // from the text's literals by that.
    m_shape.spans.append({ from, to });
}

bool Shaper::run()
{
    const QString& sql = m_sql;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Comments are copied whole, so a quote, `?` or number inside one is never taken as a
        // value.
        if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            m_text.append(QStringView(sql).mid(i, stop - i));
            i = stop;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            m_text.append(QStringView(sql).mid(i, stop - i));
            i = stop;
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            qsizetype j = i + 1;
            while (j < n && sql.at(j) != close)
                ++j;
            j = qMin(j + 1, n);
            m_text.append(QStringView(sql).mid(i, j - i));
            i = j;
        } else if (c == u'\'') {
            if (!literal(i))
                return false;
        } else if (isNameStart(c)) {
            if (!name(i))
                return false;
        } else if (c.isDigit() || (c == u'.' && i + 1 < n && sql.at(i + 1).isDigit())) {
            if (!number(i))
                return false;
        } else if (c == u'?' && m_bound) {
            // More `?` than bound values, or a bound byte string, stops the shaping.
            if (m_nextBound >= m_bound->size())
                return false;
            const Value& value = m_bound->at(m_nextBound++);
            if (value.type() == ValueType::Bytes)
                return false;
            take(value, markForm(value), i, i);
            ++i;
        } else if (c == u'?' || c == u':' || c == u'@' || c == u'$' || c == SentinelMark) {
            return false;
        } else {
            if (c == u'(')
                ++m_depth;
            else if (c == u')')
                --m_depth;
            m_text.append(c);
            ++i;
        }
    }
    // Fewer `?` than bound values also fails.
    if (m_bound && m_nextBound != m_bound->size())
        return false;
    if (m_numbersRead && m_numbers > 0)
        return false;
    // More values than SQLite's parameter limit would not bind, so such a statement is not shaped.
    return !m_first && m_shape.values.size() <= MaxParameters;
}

// Reads a quoted text, turning each doubled quote into one: 'it''s' gives it's with a span over
// all seven characters. An unclosed quote fails.
bool Shaper::literal(qsizetype& i)
{
    const QString& sql = m_sql;
    const qsizetype n = sql.size();
    QString value;
    qsizetype j = i + 1;
    for (;; ++j) {
        if (j >= n)
            return false;
        if (sql.at(j) == u'\'') {
            if (j + 1 < n && sql.at(j + 1) == u'\'') {
                value.append(u'\'');
                ++j;
                continue;
            }
            break;
        }
        value.append(sql.at(j));
    }
    // A write's text that `TsqlTranslator::rewritesText` says it rewrites stays in the text, so
    // the translation still sees it; a query's texts before its WHERE stay too.
    if (m_values && !(!m_query && TsqlTranslator::rewritesText(value)))
        take(Value(value), SqliteStatementCache::Form::Plain, i, j + 1);
    else
        m_text.append(QStringView(sql).mid(i, j + 1 - i));
    i = j + 1;
    return true;
}

bool Shaper::name(qsizetype& i)
{
    const QString& sql = m_sql;
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    qsizetype j = i;
    while (j < n && isNamePart(sql.at(j)))
        ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    // The first word decides: SELECT for a query, INSERT, UPDATE or DELETE for a write; anything
    // else is not shaped.
    if (m_first) {
        m_first = false;
        bool known = false;
        if (m_query)
            known = isWord(word, "SELECT");
        else
            for (const char* verb : { "INSERT", "UPDATE", "DELETE" })
                known = known || isWord(word, verb);
        if (!known)
            return false;
    }
    // A write with ORDER or GROUP is not shaped at all.
    if (!m_query && (isWord(word, "ORDER") || isWord(word, "GROUP")))
        return false;
    if (!m_query && (isWord(word, "CONVERT") || isWord(word, "CAST") || isWord(word, "TOP")))
        m_numbersRead = true;
    if (m_query && m_depth == 0 && isWord(word, "WHERE"))
        m_values = true;
    // A blob (X'0A') is left as written; N'text' is the text after its N.
    if (word.size() == 1 && (c == u'x' || c == u'X') && j < n && sql.at(j) == u'\'') {
        const qsizetype end = sql.indexOf(u'\'', j + 1);
        j = end < 0 ? n : end + 1;
    }
    m_text.append(QStringView(sql).mid(i, j - i));
    i = j;
    return true;
}

// Reads the run of letters, digits, points, underscores and signs after an e or E. The first
// character is a digit or a point, so `j - 1` is read only past `i`.
bool Shaper::number(qsizetype& i)
{
    const QString& sql = m_sql;
    const qsizetype n = sql.size();
    qsizetype j = i;
    while (j < n
        && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'.' || sql.at(j) == u'_'
            || ((sql.at(j) == u'+' || sql.at(j) == u'-')
                && (sql.at(j - 1) == u'e' || sql.at(j - 1) == u'E'))))
        ++j;
    const QStringView number = QStringView(sql).mid(i, j - i);
    bool whole = true;
    int points = 0;
    int exponents = 0;
    bool digits = true;
    for (qsizetype k = 0; k < number.size(); ++k) {
        const QChar d = number.at(k);
        whole = whole && d.isDigit();
        if (d == u'.')
            ++points;
        else if (d == u'e' || d == u'E')
            ++exponents;
        else if (!d.isDigit() && !((d == u'+' || d == u'-') && k > 0))
            digits = false;
    }
    bool fits = false;
    // `fits` is false on overflow: 99999999999999999999 is whole but does not fit and is not
    // decimal, so it stays in the text.
    const qint64 value = whole ? number.toLongLong(&fits) : 0;
    // A decimal number's digits are bound as they are written: SQLite reads them as it reads the
    // statement's text.
    const bool decimal = !whole && digits && points <= 1 && exponents <= 1 && !number.endsWith(u'e')
        && !number.endsWith(u'E') && number.last().isDigit();
    // A query never takes numbers, only texts.
    if (!m_query && fits)
        take(Value(value), SqliteStatementCache::Form::Plain, i, j);
    else if (!m_query && decimal)
        take(Value(number.toString()), SqliteStatementCache::Form::Decimal, i, j);
    else
        m_text.append(number);
    if (!m_query && (fits || decimal))
        ++m_numbers;
    i = j;
    return true;
}

// Where value `k` (from 1) stands in SQLite's text.
QString placeholder(SqliteStatementCache::Form form, qsizetype k)
{
    // Amount values are bound as text by `bind`; adding 0 makes SQLite read them as numbers. Form
    // Amount with k 3 gives "(?3+0)".
    switch (form) {
    case SqliteStatementCache::Form::Decimal:
        // The unary "+" takes off the cast's affinity: a literal has none.
        return QStringLiteral("(+CAST(?%1 AS REAL))").arg(k);
    case SqliteStatementCache::Form::Amount:
        return QStringLiteral("(?%1+0)").arg(k);
    case SqliteStatementCache::Form::Plain:
        break;
    }
    return QStringLiteral("?%1").arg(k);
}

QString sentinel(char kind, qsizetype k)
{
    // Zero padding gives every place six digits, so no sentinel is a prefix of another: ?1's mark
    // ends in 000001 and ?10's in 000010, and replacing one never eats into the other.
    const QString place = QString::number(k).rightJustified(6, u'0');
    if (kind == 'n')
        return NumberSentinel + place;
    return u'\'' + SentinelMark + place + SentinelMark + u'\'';
}

} // namespace

std::optional<SqliteStatementCache::Write> SqliteStatementCache::shapeOf(
    const QString& tsql, const QList<Value>& bound)
{
    Shaper shaper(tsql, false, &bound);
    if (!shaper.run())
        return std::nullopt;
    // The marked text is the key under which `translation` keeps its result.
    shaper.m_shape.key = std::move(shaper.m_text);
    return std::move(shaper.m_shape);
}

std::optional<SqliteStatementCache::Query> SqliteStatementCache::shapeOfQuery(const QString& sql)
{
    Shaper shaper(sql, true, nullptr);
    if (!shaper.run())
        return std::nullopt;
    // The text with its `?` marks, as UTF-8, and the texts taken after WHERE in their order.
    return Query { shaper.m_text.toUtf8(), std::move(shaper.m_shape.values) };
}

std::optional<SqliteStatementCache::Write> SqliteStatementCache::shape(
    const QString& tsql, const QList<Value>& bound)
{
    // Statements with no bound values are shaped afresh each time and never cached here.
    if (bound.isEmpty())
        return shapeOf(tsql);
    const auto known = m_marked.textos.constFind(tsql);
    if (known != m_marked.textos.constEnd()) {
        // The cached shape's literals came from this same text, so only the empty spans, the
        // caller's `?`, take new values in order.
        Write shape = *known;
        qsizetype next = 0;
        for (qsizetype k = 0; k < shape.values.size(); ++k) {
            if (shape.spans[k].first != shape.spans[k].second)
                continue;
            // Fewer bound values than cached `?` places fails.
            if (next >= bound.size())
                return std::nullopt;
            const Value& value = bound.at(next++);
            // A value of another kind makes another shape.
            if (markForm(value) != shape.forms[k]
                || kindOf(shape.forms[k], value) != kindOf(shape.forms[k], shape.values[k]))
                return shapeOf(tsql, bound);
            shape.values[k] = value;
        }
        if (next == bound.size())
            return shape;
    }
    // Reached for an unseen text, or when more values are bound than the cached shape has places;
    // the shaping then fails and nothing is cached.
    std::optional<Write> shape = shapeOf(tsql, bound);
    const bool largo = tsql.size() > LongText;
    if (shape && !(largo && m_marked.largos >= MaxLong)) {
        if (m_marked.textos.size() >= MaxStatements)
            m_marked = {};
        m_marked.textos.insert(tsql, *shape);
        m_marked.largos += largo ? 1 : 0;
    }
    return shape;
}

void SqliteStatementCache::bind(sqlite3_stmt* stmt, int at, const Value& v)
{
    switch (v.type()) {
    case ValueType::Empty:
    case ValueType::Null:
        sqlite3_bind_null(stmt, at);
        break;
    case ValueType::Boolean:
        sqlite3_bind_int(stmt, at, v.toBool() ? 1 : 0);
        break;
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
        sqlite3_bind_int64(stmt, at, v.toLongLong());
        break;
    case ValueType::Currency:
    case ValueType::Double:
    case ValueType::Single:
        sqlite3_bind_double(stmt, at, v.toDouble());
        break;
    case ValueType::Date:
    case ValueType::Text: {
        const QString text
            = v.type() == ValueType::Date ? sqlDateText(v.toDateTime()) : v.toString();
        // The length is in bytes, two per UTF-16 unit; `SQLITE_TRANSIENT` makes SQLite copy the
        // local text.
        sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    case ValueType::Bytes: {
        const QByteArray bytes = v.toBytes();
        sqlite3_bind_blob(stmt, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

void SqliteStatementCache::bind(sqlite3_stmt* stmt, const Write& shape)
{
    for (qsizetype k = 0; k < shape.values.size(); ++k) {
        const Value& value = shape.values[k];
        // Parameter k + 1 for value k, matching the ?k + 1 that `placeholder` wrote.
        const int at = int(k + 1);
        if (shape.forms[k] != Form::Amount) {
            bind(stmt, at, value);
        } else if (value.type() == ValueType::Currency) {
            // The amount's digits as its text writes them ("-12.5", "3"), for SQLite to read.
            const qint64 raw = value.toCurrency().raw();
            // Negated in unsigned arithmetic, so the most negative raw value does not overflow.
            quint64 magnitude = raw < 0 ? 0 - quint64(raw) : quint64(raw);
            char digits[32];
            char* end = digits + sizeof digits;
            char* p = end;
            quint64 fraction = magnitude % Currency::Scale;
            magnitude /= Currency::Scale;
            // Trailing zeros of the four-place fraction are dropped: fraction 5000 becomes 5 with
            // one place, giving ".5". A zero fraction writes no point, so 3 stays "3".
            int places = 4;
            while (fraction != 0 && fraction % 10 == 0) {
                fraction /= 10;
                --places;
            }
            // Digits are written from the end of the buffer backwards, fraction first, then point,
            // whole part and sign.
            if (fraction != 0) {
                for (int d = 0; d < places; ++d, fraction /= 10)
                    *--p = char('0' + fraction % 10);
                *--p = '.';
            }
            // At least one digit is written, so a magnitude of 0 gives "0", as in "-0.5".
            do {
                *--p = char('0' + magnitude % 10);
                magnitude /= 10;
            } while (magnitude != 0);
            if (raw < 0)
                *--p = '-';
            sqlite3_bind_text(stmt, at, p, int(end - p), SQLITE_TRANSIENT);
        } else {
            // Other amounts are bound as the text of `numberText`, for the placeholder's +0 to
            // read as a number.
            const QByteArray text = numberText(value.toDouble()).toLatin1();
            sqlite3_bind_text(stmt, at, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

SqliteStatementCache::~SqliteStatementCache()
{
    clear();
}

QByteArray SqliteStatementCache::translation(const QString& tsql, const Write& shape)
{
    // A failed translation is kept too, as an empty result, so the same key is not translated
    // again.
    const auto known = m_translations.textos.constFind(shape.key);
    if (known != m_translations.textos.constEnd())
        return *known;
    // The translation of the statement with each value replaced by a sentinel of its kind: where
    // every sentinel comes out once as it went in, the values are bound in their places. A
    // statement that holds a sentinel's digits already is not shaped.
    QByteArray sql;
    if (!tsql.contains(NumberSentinel)) {
        QString marked;
        marked.reserve(tsql.size() + shape.values.size() * 8);
        qsizetype at = 0;
        for (qsizetype k = 0; k < shape.values.size(); ++k) {
            const auto [from, to] = shape.spans[k];
            marked.append(QStringView(tsql).mid(at, from - at));
            marked.append(sentinel(kindOf(shape.forms[k], shape.values[k]), k + 1));
            // A bound `?` has an empty span, so the `?` itself is skipped by adding 1; a literal's
            // span already covers its quotes or digits.
            at = to + (from == to ? 1 : 0);
        }
        marked.append(QStringView(tsql).mid(at));
        const TsqlTranslator::Batch batch = TsqlTranslator::translate(marked);
        // Only a single SQL statement with no error is used; anything else leaves the result
        // empty.
        if (batch.error.isEmpty() && batch.statements.size() == 1
            && batch.statements.front().kind == TsqlStatement::Kind::Sql) {
            QString text = batch.statements.front().sql;
            bool whole = true;
            for (qsizetype k = 1; k <= shape.values.size() && whole; ++k) {
                const QString mark = sentinel(kindOf(shape.forms[k - 1], shape.values[k - 1]), k);
                // A sentinel the translation dropped leaves `whole` false, and the result stays
                // empty.
                whole = text.contains(mark);
                text.replace(mark, placeholder(shape.forms[k - 1], k));
            }
            // A mark or sentinel digits left over mean the translation changed a value's text, so
            // the placeholders would be wrong.
            if (whole && !text.contains(SentinelMark) && !text.contains(NumberSentinel))
                sql = text.toUtf8();
        }
    }
    const bool largo = shape.key.size() > LongText;
    // A long text past the limit gets its translation without it being kept.
    if (largo && m_translations.largos >= MaxLong)
        return sql;
    if (m_translations.textos.size() >= MaxStatements)
        m_translations = {};
    m_translations.textos.insert(shape.key, sql);
    m_translations.largos += largo ? 1 : 0;
    return sql;
}

sqlite3_stmt* SqliteStatementCache::take(const QByteArray& sql)
{
    // The statement leaves the cache while lent out, so two callers never share one; `keep` gives
    // it back.
    const auto kept = m_statements.find(sql);
    if (kept == m_statements.end())
        return nullptr;
    sqlite3_stmt* stmt = kept.value();
    m_statements.erase(kept);
    m_longStatements -= sql.size() > LongText ? 1 : 0;
    return stmt;
}

void SqliteStatementCache::keep(const QByteArray& sql, sqlite3_stmt* stmt)
{
    const bool largo = sql.size() > LongText;
    // A long statement past the limit is finalized instead of kept.
    if (largo && m_longStatements >= MaxLong) {
        sqlite3_finalize(stmt);
        return;
    }
    // Reset and cleared of bindings so the next `take` gets it ready to bind afresh.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // At `MaxStatements` every kept statement is finalized and the cache emptied before this one
    // goes in.
    if (m_statements.size() >= MaxStatements) {
        for (sqlite3_stmt* kept : std::as_const(m_statements))
            sqlite3_finalize(kept);
        m_statements.clear();
        m_longStatements = 0;
    }
    m_statements.insert(sql, stmt);
    m_longStatements += largo ? 1 : 0;
}

void SqliteStatementCache::clear()
{
    // Finalizes every kept statement and empties all caches; the destructor calls it, so no kept
    // statement outlives the cache.
    for (sqlite3_stmt* stmt : std::as_const(m_statements))
        sqlite3_finalize(stmt);
    m_statements.clear();
    m_longStatements = 0;
    m_refused.clear();
    m_translations = {};
    m_marked = {};
}
