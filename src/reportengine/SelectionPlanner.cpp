/*
 * Splits a record-selection formula into its top-level And terms and turns each term into a SQL
 * condition with ? parameters when the database would answer it exactly as the engine does. Terms
 * that cannot be turned into SQL are rebuilt, in order, into an And chain left for the engine to
 * test per record. Planner::push handles Not, lone flag fields, IsNull, And/Or chains, comparisons
 * of a column with a constant, In over ranges or lists, and Like/StartsWith. Operands come from
 * the ColumnResolver, possibly inside ToNumber or a trim, and constants are literals or constant
 * sub-formulas evaluated at planning time. orderBy builds an ORDER BY clause the same way, and
 * withLiterals writes parameters into the SQL for the log.
 */
#include "reportengine/SelectionPlanner.h"

#include <QDateTime>

#include "platform/AdoTypes.h"
#include "platform/RuntimeError.h"
#include "platform/SqlParameters.h"
#include "reportengine/FormulaContext.h"
#include "reportengine/FormulaEvaluator.h"
#include "reportengine/FormulaText.h"

namespace {

// The embedded database's text collation; it compares exactly as FormulaText does.
const QString kTextCollation = QStringLiteral(" COLLATE TEXTO");
// Backslash is the escape character that sqlPattern puts before the database's own wildcards.
const QString kLikeEscape = QStringLiteral(" ESCAPE '\\'");

struct Sql
{
    QString text;
    QList<Value> parameters;
};

struct Operand
{
    QString sql;
    ColumnKind kind = ColumnKind::Unknown;
    bool wrapped = false; // inside TrimLeft/TrimRight/Trim: IsNull of it is not IS NULL
};

// Evaluates constant sub-formulas at planning time; a record-dependent one never gets here.
class ConstantContext final : public FormulaContext
{
public:
    // `clock` may be null; then CurrentDate throws, and the sub-formula is left to the engine.
    explicit ConstantContext(const FormulaContext* clock)
        : m_clock(clock)
    {
    }
    Value fieldValue(const FormulaNode& field) const override
    {
        // Any field reference throws, and constant() catches that and gives up, so such a term
        // stays in the residual.
        throw RuntimeError(RuntimeError::InvalidCall, field.name());
    }
    QDateTime currentDateTime() const override
    {
        if (!m_clock)
            throw RuntimeError(RuntimeError::InvalidCall, QStringLiteral("CurrentDate"));
        return m_clock->currentDateTime();
    }

private:
    const FormulaContext* m_clock;
};

QString sqlOp(FormulaOp op)
{
    switch (op) {
    case FormulaOp::Equal:
        return QStringLiteral(" = ");
    case FormulaOp::NotEqual:
        return QStringLiteral(" <> ");
    case FormulaOp::Less:
        return QStringLiteral(" < ");
    case FormulaOp::LessEqual:
        return QStringLiteral(" <= ");
    case FormulaOp::Greater:
        return QStringLiteral(" > ");
    default:
        return QStringLiteral(" >= ");
    }
}

// Used when the constant is on the left: "5 < x" is written as "x > 5". Equal and NotEqual need no
// change.
FormulaOp mirrored(FormulaOp op)
{
    switch (op) {
    case FormulaOp::Less:
        return FormulaOp::Greater;
    case FormulaOp::LessEqual:
        return FormulaOp::GreaterEqual;
    case FormulaOp::Greater:
        return FormulaOp::Less;
    case FormulaOp::GreaterEqual:
        return FormulaOp::LessEqual;
    default:
        return op;
    }
}

// Terms joined by one connector. SQLite nests "a OR b OR c" one level per term and refuses more
// than a thousand levels, so a long chain is grouped in halves: the depth grows with its log.
QString joinShallow(const QStringList& parts, const QString& connector)
{
    // Example: 200 terms split into 100 and 100, and each of those into 50 and 50. That gives two
    // levels of parentheses around flat runs of 50 instead of a chain 200 deep.
    constexpr qsizetype kFlat = 64;
    if (parts.size() <= kFlat)
        return parts.join(connector);
    const qsizetype half = parts.size() / 2;
    return u'(' + joinShallow(parts.mid(0, half), connector) + u')' + connector + u'('
        + joinShallow(parts.mid(half), connector) + u')';
}

// These overloads let forEachTerm walk both plain node pointers and pointers to FormulaNodePtr
// with the same code.
const FormulaNode& nodeOf(const FormulaNode* n)
{
    return *n;
}

const FormulaNode& nodeOf(const FormulaNodePtr* n)
{
    return **n;
}

const FormulaNode* childOf(const FormulaNode* n, std::size_t i)
{
    return n->child(i);
}

const FormulaNodePtr* childOf(const FormulaNodePtr* n, std::size_t i)
{
    return &(*n)->childPtr(i);
}

// The terms joined by `op` ("a Or b Or c" gives a, b, c), in order, however the chain leans:
// gone through with a list of what is left to see, not one call inside the other.
template <typename Node, typename Take> void forEachTerm(Node root, FormulaOp op, Take take)
{
    // The right child is pushed first so the left one is taken first. For (a Or b) Or c, the
    // pending list goes [root] → [c, a Or b] → [c, b, a], giving a, b, c.
    std::vector<Node> pending { root };
    while (!pending.empty()) {
        const Node n = pending.back();
        pending.pop_back();
        if (nodeOf(n).kind() == FormulaNodeKind::Binary && nodeOf(n).op() == op) {
            pending.push_back(childOf(n, 1));
            pending.push_back(childOf(n, 0));
            continue;
        }
        take(n);
    }
}

class Planner
{
public:
    Planner(SqlDialect dialect, const ColumnResolver& resolve, const FormulaContext* clock)
        : m_dialect(dialect)
        , m_resolve(resolve)
        , m_clock(clock)
        , m_constants(clock)
    {
    }

    // nullopt means the term cannot be put into the statement. The caller then keeps that whole
    // term for the engine.
    std::optional<Sql> push(const FormulaNode& n) const
    {
        switch (n.kind()) {
        case FormulaNodeKind::Binary:
            return pushBinary(n);
        case FormulaNodeKind::Unary:
            if (n.op() == FormulaOp::Not) {
                // Not goes into SQL only if its operand does. The inner parameters stay in the
                // same order.
                auto inner = push(*n.child(0));
                if (!inner)
                    return std::nullopt;
                inner->text = QStringLiteral("NOT (") + inner->text + u')';
                return inner;
            }
            return std::nullopt;
        case FormulaNodeKind::Field: {
            // A flag standing alone as a condition: true when not zero, unknown when Null.
            const auto op = operand(n);
            if (!op || (op->kind != ColumnKind::Boolean && op->kind != ColumnKind::Number))
                return std::nullopt;
            return Sql { op->sql + QStringLiteral(" <> 0"), {} };
        }
        case FormulaNodeKind::Call:
            if (n.function() == FormulaFunction::IsNull) {
                const auto op = operand(*n.child(0));
                // A trimmed operand is refused here, because of the flag's rule on Operand.
                if (!op || op->wrapped)
                    return std::nullopt;
                return Sql { op->sql + QStringLiteral(" IS NULL"), {} };
            }
            return std::nullopt;
        default:
            return std::nullopt;
        }
    }

private:
    std::optional<Operand> operand(const FormulaNode& n) const
    {
        if (n.kind() == FormulaNodeKind::Field) {
            // The column must resolve to a known kind and a non-empty SQL expression, or the term
            // stays with the engine.
            const auto column = m_resolve(n.table(), n.field());
            if (!column || column->kind == ColumnKind::Unknown || column->expression.isEmpty())
                return std::nullopt;
            return Operand { column->expression, column->kind, false };
        }
        // Only one-argument calls, namely ToNumber and the trims, can wrap a column.
        if (n.kind() != FormulaNodeKind::Call || n.children().size() != 1)
            return std::nullopt;
        auto inner = operand(*n.child(0));
        if (!inner)
            return std::nullopt;
        switch (n.function()) {
        case FormulaFunction::ToNumber:
            // Only a number column is its own ToNumber; on text the engine would fail where
            // the database converts silently.
            if (inner->kind != ColumnKind::Number)
                return std::nullopt;
            return inner;
        case FormulaFunction::TrimLeft:
        case FormulaFunction::TrimRight:
        case FormulaFunction::Trim: {
            if (inner->kind != ColumnKind::Text)
                return std::nullopt;
            const FormulaFunction f = n.function();
            QString fn;
            // SQLite and Oracle have all three functions. The remaining dialect writes Trim as
            // LTRIM(RTRIM(x)).
            if (m_dialect == SqlDialect::SQLite)
                fn = f == FormulaFunction::TrimLeft   ? QStringLiteral("ltrim")
                    : f == FormulaFunction::TrimRight ? QStringLiteral("rtrim")
                                                      : QStringLiteral("trim");
            else if (m_dialect == SqlDialect::Oracle)
                fn = f == FormulaFunction::TrimLeft   ? QStringLiteral("LTRIM")
                    : f == FormulaFunction::TrimRight ? QStringLiteral("RTRIM")
                                                      : QStringLiteral("TRIM");
            else if (f == FormulaFunction::Trim)
                return Operand { QStringLiteral("LTRIM(RTRIM(") + inner->sql + QStringLiteral("))"),
                    ColumnKind::Text, true };
            else
                fn = f == FormulaFunction::TrimLeft ? QStringLiteral("LTRIM")
                                                    : QStringLiteral("RTRIM");
            // TrimLeft(TrimRight(x)) is one trim on every dialect.
            if (f == FormulaFunction::TrimLeft && inner->wrapped
                && inner->sql.startsWith(
                    fn == u"ltrim" ? QStringLiteral("rtrim(") : QStringLiteral("RTRIM("))) {
                // Strips the six characters of "rtrim(" or "RTRIM(" and the closing parenthesis.
                // For "rtrim(name)" (11 characters), mid(6, 4) gives "name".
                const QString arg = inner->sql.mid(6, inner->sql.size() - 7);
                if (m_dialect == SqlDialect::SqlServer)
                    return Operand { QStringLiteral("LTRIM(RTRIM(") + arg + QStringLiteral("))"),
                        ColumnKind::Text, true };
                return Operand { (m_dialect == SqlDialect::SQLite ? QStringLiteral("trim(")
                                                                  : QStringLiteral("TRIM("))
                        + arg + u')',
                    ColumnKind::Text, true };
            }
            return Operand { fn + u'(' + inner->sql + u')', ColumnKind::Text, true };
        }
        default:
            return std::nullopt;
        }
    }

    std::optional<Value> constant(const FormulaNode& n) const
    {
        // A literal is used as it is, with no evaluation.
        if (n.kind() == FormulaNodeKind::Constant)
            return n.constant();
        // Whether CurrentDate counts as constant depends on whether a clock was given.
        if (!n.isConstant(m_clock != nullptr))
            return std::nullopt;
        try {
            const FormulaValue v = FormulaEvaluator(m_constants, QString()).evaluate(n);
            // Only single values can be bound as parameters, so other results stay with the
            // engine.
            if (!v.isScalar())
                return std::nullopt;
            return v.scalar();
        } catch (const RuntimeError&) {
            // Left to the rows, where the failure is reported as the engine reports it.
            return std::nullopt;
        }
    }

    // "x op ?" for one operand and one constant, when the database answers exactly as the
    // engine would; nullopt otherwise.
    std::optional<Sql> compare(const Operand& x, FormulaOp op, const Value& c) const
    {
        // Null and empty constants are left to the engine.
        if (c.isNull() || c.isEmpty())
            return std::nullopt;
        switch (x.kind) {
        case ColumnKind::Text: {
            if (!c.isText())
                return std::nullopt;
            if (m_dialect == SqlDialect::Oracle) {
                // Oracle compares case and blanks; equality with a non-blank text is the one
                // form that can be made to agree.
                const QString value = FormulaText::trimmedRight(c.toString());
                // Trailing blanks come off the constant and RTRIM is applied to the column, and
                // both sides are upper-cased. "abc  " is bound as "abc".
                if (op != FormulaOp::Equal || value.isEmpty())
                    return std::nullopt;
                return Sql { QStringLiteral("UPPER(") + rtrimmed(x)
                        + QStringLiteral(") = UPPER(?)"),
                    { Value(value) } };
            }
            // On SQLite the TEXTO collation makes the database compare text as FormulaText does.
            return Sql { textColumn(x) + sqlOp(op) + u'?', { c } };
        }
        case ColumnKind::Number:
            if (c.isNumeric())
                return Sql { x.sql + sqlOp(op) + u'?', { numberParameter(c) } };
            // A quoted number against a number column compares as that number, on the rows too.
            if (c.isText()) {
                // A text constant such as "12" is bound as the number numberFromText makes of it.
                // Text that is not a number stays with the engine.
                if (const auto n = FormulaText::numberFromText(c.toString()))
                    return Sql { x.sql + sqlOp(op) + u'?', { *n } };
            }
            return std::nullopt;
        case ColumnKind::Boolean: {
            // Flags may be stored as 0 and -1 or 1: only "is zero" and "is not zero" are safe.
            if (c.type() != ValueType::Boolean
                || (op != FormulaOp::Equal && op != FormulaOp::NotEqual))
                return std::nullopt;
            // Equal with true or NotEqual with false gives "<> 0". Equal with false or NotEqual
            // with true gives "= 0".
            const bool wantTrue = c.toBool() == (op == FormulaOp::Equal);
            return Sql { x.sql + (wantTrue ? QStringLiteral(" <> 0") : QStringLiteral(" = 0")),
                {} };
        }
        case ColumnKind::Date:
            if (c.type() != ValueType::Date)
                return std::nullopt;
            // On SQLite both sides pass through julianday, so they are compared as day numbers.
            return Sql { dateColumn(x) + sqlOp(op) + dateParameter(), { c } };
        case ColumnKind::Unknown:
            break;
        }
        return std::nullopt;
    }

    QString textColumn(const Operand& x) const
    {
        return m_dialect == SqlDialect::SQLite ? x.sql + kTextCollation : x.sql;
    }

    QString rtrimmed(const Operand& x) const
    {
        return x.wrapped ? x.sql : QStringLiteral("RTRIM(") + x.sql + u')';
    }

    QString dateColumn(const Operand& x) const
    {
        return m_dialect == SqlDialect::SQLite ? QStringLiteral("julianday(") + x.sql + u')'
                                               : x.sql;
    }

    QString dateParameter() const
    {
        return m_dialect == SqlDialect::SQLite ? QStringLiteral("julianday(?)")
                                               : QStringLiteral("?");
    }

    static Value numberParameter(const Value& c)
    {
        // Currency becomes a double for binding. Every other number is bound as it is.
        return c.type() == ValueType::Currency ? Value(c.toDouble()) : c;
    }

    std::optional<Sql> pushBinary(const FormulaNode& n) const
    {
        const FormulaOp op = n.op();
        if (op == FormulaOp::And || op == FormulaOp::Or) {
            // A chain of the same connector is written flat: a printing rule may join hundreds
            // of items with Or, and the database limits how deep an expression may nest.
            std::vector<const FormulaNode*> terms;
            // Any term of the chain that cannot be pushed makes the whole chain fail, because part
            // of an Or, or of a nested And, cannot be left out. Parameters are added in term
            // order, matching the order of the ? marks.
            flatten(n, op, terms);
            Sql out;
            QStringList parts;
            for (const FormulaNode* term : terms) {
                auto sql = push(*term);
                if (!sql)
                    return std::nullopt;
                parts << sql->text;
                out.parameters += sql->parameters;
            }
            out.text = u'('
                + joinShallow(
                    parts, op == FormulaOp::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "))
                + u')';
            return out;
        }
        if (isComparison(op)) {
            // When a column is on the left, the right side must be a constant. The mirrored form
            // is not tried.
            if (auto x = operand(*n.child(0))) {
                if (const auto c = constant(*n.child(1)))
                    return compare(*x, op, *c);
                return std::nullopt;
            }
            if (auto x = operand(*n.child(1))) {
                if (const auto c = constant(*n.child(0)))
                    return compare(*x, mirrored(op), *c);
            }
            return std::nullopt;
        }
        if (op == FormulaOp::In)
            return pushIn(n);
        if (op == FormulaOp::Like || op == FormulaOp::StartsWith)
            return pushLike(n);
        return std::nullopt;
    }

    static void flatten(const FormulaNode& n, FormulaOp op, std::vector<const FormulaNode*>& out)
    {
        forEachTerm(&n, op, [&out](const FormulaNode* term) { out.push_back(term); });
    }

    std::optional<Sql> pushIn(const FormulaNode& n) const
    {
        const auto x = operand(*n.child(0));
        if (!x)
            return std::nullopt;
        const FormulaNode& set = *n.child(1);
        // Each bound that is present becomes a comparison, so an open range becomes one.
        // includeLow and includeHigh choose between the strict and inclusive operators.
        if (set.kind() == FormulaNodeKind::Range) {
            Sql out;
            QStringList parts;
            const RangeFlags flags = set.rangeFlags();
            const struct
            {
                const FormulaNode* bound;
                FormulaOp op;
            } ends[] = {
                { set.child(0), flags.includeLow ? FormulaOp::GreaterEqual : FormulaOp::Greater },
                { set.child(1), flags.includeHigh ? FormulaOp::LessEqual : FormulaOp::Less },
            };
            for (const auto& end : ends) {
                if (!end.bound)
                    continue;
                const auto c = constant(*end.bound);
                if (!c)
                    return std::nullopt;
                // On Oracle, compare takes text only with Equal, so text ranges stay with the
                // engine.
                if (x->kind == ColumnKind::Text && m_dialect == SqlDialect::Oracle)
                    return std::nullopt;
                auto part = compare(*x, end.op, *c);
                if (!part)
                    return std::nullopt;
                parts << part->text;
                out.parameters += part->parameters;
            }
            // A range with neither bound gives no condition.
            if (parts.isEmpty())
                return std::nullopt;
            out.text = parts.size() == 1 ? parts.first()
                                         : u'(' + parts.join(QStringLiteral(" AND ")) + u')';
            return out;
        }
        if (set.kind() != FormulaNodeKind::Array || set.children().empty())
            return std::nullopt;
        // Flags may have more than one true value, so a list of them stays with the engine.
        if (x->kind == ColumnKind::Boolean)
            return std::nullopt;
        Sql out;
        QStringList marks;
        for (const auto& item : set.children()) {
            const auto c = constant(*item);
            if (!c)
                return std::nullopt;
            // Each item must be a comparison the database answers as the engine does.
            const auto single = compare(*x, FormulaOp::Equal, *c);
            if (!single)
                return std::nullopt;
            out.parameters += single->parameters;
            marks << (m_dialect == SqlDialect::Oracle && x->kind == ColumnKind::Text
                    ? QStringLiteral("UPPER(?)")
                    : x->kind == ColumnKind::Date ? dateParameter()
                                                  : QStringLiteral("?"));
        }
        // The column side is wrapped to match the marks: UPPER(RTRIM) for Oracle text, the
        // collation for SQLite text, julianday for SQLite dates.
        QString column = x->kind == ColumnKind::Text
            ? (m_dialect == SqlDialect::Oracle ? QStringLiteral("UPPER(") + rtrimmed(*x) + u')'
                                               : textColumn(*x))
            : x->kind == ColumnKind::Date ? dateColumn(*x)
                                          : x->sql;
        out.text = column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + u')';
        return out;
    }

    std::optional<Sql> pushLike(const FormulaNode& n) const
    {
        // Oracle's LIKE sees case and blanks: patterns stay with the engine there.
        if (m_dialect == SqlDialect::Oracle)
            return std::nullopt;
        const auto x = operand(*n.child(0));
        if (!x || x->kind != ColumnKind::Text)
            return std::nullopt;
        QList<Value> patterns;
        const FormulaNode& right = *n.child(1);
        // A list of patterns becomes LIKE conditions joined by OR. Every item must be a constant
        // text.
        if (right.kind() == FormulaNodeKind::Array) {
            for (const auto& item : right.children()) {
                const auto c = constant(*item);
                if (!c || !c->isText())
                    return std::nullopt;
                patterns << *c;
            }
        } else {
            const auto c = constant(right);
            if (!c || !c->isText())
                return std::nullopt;
            patterns << *c;
        }
        // An empty pattern list gives no condition.
        if (patterns.isEmpty())
            return std::nullopt;
        const bool prefix = n.op() == FormulaOp::StartsWith;
        Sql out;
        QStringList parts;
        for (const Value& p : patterns) {
            // Each pattern gets its own LIKE with the escape clause, so its escaped wildcards keep
            // their meaning.
            parts << x->sql + QStringLiteral(" LIKE ?") + kLikeEscape;
            out.parameters << Value(sqlPattern(p.toString(), prefix));
        }
        out.text
            = parts.size() == 1 ? parts.first() : u'(' + parts.join(QStringLiteral(" OR ")) + u')';
        return out;
    }

    // For Like, * becomes % and ? becomes _. StartsWith takes the text as it is and adds %.
    // Examples: Like "a*_b" gives "a%\_b", and StartsWith "50%" gives "50\%%".
    QString sqlPattern(const QString& pattern, bool prefix) const
    {
        QString out;
        out.reserve(pattern.size() + 4);
        for (const QChar c : pattern) {
            if (c == u'\\' || c == u'%' || c == u'_'
                || (c == u'[' && m_dialect == SqlDialect::SqlServer)) {
                out += u'\\';
                out += c;
            } else if (!prefix && c == u'*') {
                out += u'%';
            } else if (!prefix && c == u'?') {
                out += u'_';
            } else {
                out += c;
            }
        }
        if (prefix)
            out += u'%';
        return out;
    }

    SqlDialect m_dialect;
    // Held by reference, so the resolver must outlive the Planner, as it does inside plan().
    const ColumnResolver& m_resolve;
    const FormulaContext* m_clock;
    ConstantContext m_constants;
};

void splitConjuncts(const FormulaNodePtr& n, std::vector<FormulaNodePtr>& out)
{
    // Collects the terms of the top-level And chain. Each one is then pushed or kept on its own.
    forEachTerm(&n, FormulaOp::And, [&out](const FormulaNodePtr* term) { out.push_back(*term); });
}

QString literal(const Value& v, SqlDialect dialect)
{
    // The server's literal; a date in the form another engine reads as the same date.
    if (v.type() == ValueType::Date && dialect != SqlDialect::SqlServer) {
        // Dates are written as text with seconds. Oracle gets the TIMESTAMP prefix.
        const QString dt = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return (dialect == SqlDialect::Oracle ? QStringLiteral("TIMESTAMP '") : QStringLiteral("'"))
            + dt + u'\'';
    }
    // Other values use SqlParameters::literal, falling back to their plain text.
    return SqlParameters::literal(v).value_or(v.toString());
}

} // namespace

SelectionPlan SelectionPlanner::plan(const FormulaNodePtr& selection, SqlDialect dialect,
    const ColumnResolver& resolve, const FormulaContext* constants)
{
    SelectionPlan result;
    // A missing selection gives an empty where and no residual.
    if (!selection)
        return result;
    std::vector<FormulaNodePtr> conjuncts;
    splitConjuncts(selection, conjuncts);
    Planner planner(dialect, resolve, constants);
    QStringList pushed;
    FormulaNodePtr residual;
    for (const auto& term : conjuncts) {
        // Example: for a And b And c where only b cannot be pushed, where is "a AND c" and
        // residual is b. Two kept terms are joined with And at the later term's position.
        if (auto sql = planner.push(*term)) {
            pushed << sql->text;
            result.parameters += sql->parameters;
        } else {
            residual = residual
                ? FormulaNode::binary(FormulaOp::And, residual, term, term->position())
                : term;
        }
    }
    result.where = joinShallow(pushed, QStringLiteral(" AND "));
    result.residual = residual;
    return result;
}

OrderPlan SelectionPlanner::orderBy(const QStringList& groupFields, const QStringList& sortFields,
    SqlDialect dialect, const ColumnResolver& resolve)
{
    OrderPlan plan;
    QStringList keys;
    QStringList seen;
    // Group fields come first, so the grouping keys lead the order.
    for (const QString& raw : groupFields + sortFields) {
        QString entry = raw.trimmed();
        if (entry.isEmpty())
            continue;
        bool descending = false;
        // A leading - sorts descending and a leading + ascending. Either sign is removed before
        // the field is parsed.
        if (entry.startsWith(u'+') || entry.startsWith(u'-')) {
            descending = entry.startsWith(u'-');
            entry = entry.mid(1).trimmed();
        }
        if (!plan.unresolved.isEmpty()) {
            // Once a key cannot be ordered by the statement, the later ones cannot either.
            plan.unresolved << raw.trimmed();
            continue;
        }
        std::optional<SqlColumn> column;
        // Only {table.field} references are ordered in SQL, and {@…} ones never. The last dot
        // splits "{Orders.Date}" into "Orders" and "Date". dot > 0 requires a table name.
        if (entry.startsWith(u'{') && entry.endsWith(u'}') && !entry.startsWith(u"{@")) {
            const QString inside = entry.mid(1, entry.size() - 2).trimmed();
            const int dot = inside.lastIndexOf(u'.');
            if (dot > 0)
                column = resolve(inside.left(dot).trimmed(), inside.mid(dot + 1).trimmed());
        }
        if (!column || column->expression.isEmpty()) {
            plan.unresolved << raw.trimmed();
            continue;
        }
        // A column already used, compared without case, is skipped, so its first direction wins.
        if (seen.contains(column->expression, Qt::CaseInsensitive))
            continue;
        seen << column->expression;
        QString key = column->expression;
        if (dialect == SqlDialect::SQLite && column->kind == ColumnKind::Text)
            key += kTextCollation;
        if (descending)
            key += QStringLiteral(" DESC");
        // Every dialect puts Nulls first going up, as the suite's server does.
        if (dialect == SqlDialect::Oracle)
            key += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
        keys << key;
    }
    plan.clause = keys.join(QStringLiteral(", "));
    return plan;
}

// ADO types outside the four classes map to Unknown, and operand() refuses such columns.
ColumnKind columnKindForAdoType(int adoType)
{
    switch (adoTypeClass(adoType)) {
    case AdoTypeClass::Boolean:
        return ColumnKind::Boolean;
    case AdoTypeClass::Date:
        return ColumnKind::Date;
    case AdoTypeClass::Text:
        return ColumnKind::Text;
    case AdoTypeClass::Number:
        return ColumnKind::Number;
    case AdoTypeClass::Other:
        break;
    }
    return ColumnKind::Unknown;
}

QString SelectionPlanner::sqlLogLine(
    const QString& sql, const QList<Value>& parameters, SqlDialect dialect)
{
    return QStringLiteral("SQL: ") + withLiterals(sql, parameters, dialect);
}

QString SelectionPlanner::withLiterals(
    const QString& sql, const QList<Value>& parameters, SqlDialect dialect)
{
    // Each ? mark numbered k is replaced by the literal of parameter k. A mark with no parameter
    // gets no literal.
    return SqlParameters::replaceMarks(sql, [&](qsizetype k) -> std::optional<QString> {
        if (k >= parameters.size())
            return std::nullopt;
        return literal(parameters.at(k), dialect);
    });
}
