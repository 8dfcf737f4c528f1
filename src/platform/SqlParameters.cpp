/*
 * Writes values into SQL statement text at their "?" marks. replaceMarks scans the statement once,
 * copying quoted texts, quoted names and comments through unchanged, and asks a callback for the
 * text of each mark by its index. withLiterals uses literal() as that callback and rejects the
 * result unless every mark got a literal and the mark count equals the value count. No state is
 * shared between calls.
 */
#include "platform/SqlParameters.h"

#include "platform/LeadingNumber.h"

namespace SqlParameters {

std::optional<QString> literal(const Value& value)
{
    switch (value.type()) {
    case ValueType::Empty:
    case ValueType::Null:
        return QStringLiteral("NULL");
    case ValueType::Boolean:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
        // All three integer widths go through long long, so none is cut short.
        return QString::number(value.toLongLong());
    case ValueType::Currency:
        return value.toCurrency().toString(u'.');
    case ValueType::Double:
    case ValueType::Single:
        return numberText(value.toDouble());
    case ValueType::Date:
        return u'\'' + value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'\'';
    case ValueType::Text: {
        QString text = value.toString();
        text.replace(u'\'', QLatin1String("''"));
        return u'\'' + text + u'\'';
    }
    case ValueType::Bytes:
        // Bytes, and any type not listed, fall through to nullopt, which makes withLiterals fail.
        break;
    }
    return std::nullopt;
}

std::optional<QString> withLiterals(const QString& sql, const QList<Value>& values)
{
    // Turns false at the first mark without a literal and stays false; later marks are still asked
    // for, but the whole text is then dropped.
    bool written = true;
    qsizetype marks = 0;
    const QString text = replaceMarks(
        sql,
        [&](qsizetype k) -> std::optional<QString> {
            const std::optional<QString> value
                = k < values.size() ? literal(values.at(k)) : std::nullopt;
            written = written && value.has_value();
            return value;
        },
        &marks);
    // Extra values fail too: "x=?" with two values counts 1 mark, not 2.
    if (!written || marks != values.size())
        return std::nullopt;
    return text;
}

QString replaceMarks(const QString& sql,
    const std::function<std::optional<QString>(qsizetype)>& textFor, qsizetype* marks)
{
    // A "?" is a mark only outside texts, quoted names ("x", [x], `x`) and comments: an
    // apostrophe inside a comment or a quoted name must not flip the text state, or every later
    // mark would stay unreplaced.
    QString out;
    out.reserve(sql.size() + 16);
    qsizetype next = 0;
    const qsizetype n = sql.size();
    // Clamps to n because an unclosed quote leaves end at n, and end + 1 would run past the text;
    // it returns the index to resume from.
    auto copyThrough = [&](qsizetype from, qsizetype to) {
        out += QStringView(sql).mid(from, std::min(to, n) - from);
        return std::min(to, n);
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        const QChar after = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype end = i + 1;
            while (end < n) {
                if (sql.at(end) == close) {
                    // A doubled closing quote stays inside.
                    if (end + 1 < n && sql.at(end + 1) == close && close != u']') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            // Copies from the opening quote through the closing one. In "'it''s ?'" the doubled
            // apostrophe is skipped and the "?" inside stays as it is.
            i = copyThrough(i, end + 1);
        } else if (c == u'-' && after == u'-') {
            // The newline itself is not copied here; the next pass copies it as an ordinary
            // character.
            const qsizetype end = sql.indexOf(u'\n', i);
            i = copyThrough(i, end < 0 ? n : end);
        } else if (c == u'/' && after == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = copyThrough(i, end < 0 ? n : end + 2);
        } else if (c == u'?') {
            // next advances even when textFor gives nothing, so k counts every mark, replaced or
            // not.
            const std::optional<QString> text = textFor(next++);
            out += text ? *text : QString(c);
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    if (marks)
        *marks = next;
    return out;
}

} // namespace SqlParameters
