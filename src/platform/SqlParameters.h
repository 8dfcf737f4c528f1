#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "platform/Value.h"

// Statements whose values the caller holds apart, each at a "?" mark (outside texts, quoted
// names and comments). An engine that binds values gets them bound; the others get the text
// with each value written in as the program writes its literals, the same text it would have
// built with them in place.
namespace SqlParameters {

// A value as a literal of the server's dialect: NULL for Null and Empty, a text between
// apostrophes with its apostrophes doubled, money with "." and no trailing zeros, a double in its
// shortest exact digits, a whole number, a boolean as 1 or 0, a date as 'yyyy-MM-ddTHH:mm:ss'
// (the one form every engine reads the same whatever its settings). Nothing for bytes.
std::optional<QString> literal(const Value& value);

// `sql` with its marks replaced by `values` in order; nothing when the marks and the values do
// not pair or a value has no literal.
std::optional<QString> withLiterals(const QString& sql, const QList<Value>& values);

// `sql` with its k-th mark (from 0) replaced by what `textFor(k)` gives; a mark it gives nothing
// for stays as it is. `marks`, when given, receives the count of marks.
QString replaceMarks(const QString& sql,
    const std::function<std::optional<QString>(qsizetype)>& textFor, qsizetype* marks = nullptr);

} // namespace SqlParameters
