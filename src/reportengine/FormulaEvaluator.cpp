/*
 * Walks a FormulaNode tree and works out its value against a FormulaContext, which supplies
 * fields, formula references, summaries and page values. evaluate handles every node kind and
 * returns a FormulaValue that may be a scalar, an array or a range. evaluateScalar takes a shorter
 * path for constants, fields, operator chains and calls, and refuses lists. evaluateChain folds
 * operator chains and hands each operator to evaluateBinary, which sends it on to the logical,
 * membership, comparison, concatenation or arithmetic helpers. Null passes through comparisons,
 * arithmetic and concatenation, while And and Or can settle despite it; failures go through fail,
 * which raises with the formula's name.
 */
#include "reportengine/FormulaEvaluator.h"

#include <cmath>

#include <QLocale>
#include <QVarLengthArray>

#include "platform/RuntimeError.h"
#include "reportengine/FormulaFunctions.h"
#include "reportengine/FormulaText.h"

using FormulaFunctions::Args;
using FormulaFunctions::Arguments;
using FormulaFunctions::currencyFromDouble;
using FormulaFunctions::defaultDecimals;
using FormulaFunctions::DivisionByZero;
using FormulaFunctions::Function;
using FormulaFunctions::isNullish;
using FormulaFunctions::NumKind;
using FormulaFunctions::numKind;
using FormulaFunctions::textAsDate;

namespace {

// Whole numbers beyond this do not fit a Currency amount.
constexpr qint64 kCurrencyWholeLimit = 900'000'000'000'000;

Value fromDouble(double d)
{
    return Value(d);
}

// The smallest whole number has no positive counterpart: it goes on as a double.
Value negated(qint64 x)
{
    qint64 out = 0;
    // __builtin_sub_overflow reports whether 0 - x wraps. It wraps only for the most negative
    // qint64, and that value is negated as a double instead.
    if (!__builtin_sub_overflow(qint64(0), x, &out))
        return Value(out);
    return Value(-double(x));
}

// Turns a Currency or a whole number into Currency without passing through a double. Callers reach
// it only after checking that a whole number lies within kCurrencyWholeLimit.
Currency toCurrencyExact(const Value& v)
{
    return numKind(v) == NumKind::Cur ? v.toCurrency() : Currency::fromInteger(v.toLongLong());
}

// Three-valued truth of a value: nullopt for Null.
std::optional<bool> truthOf(const Value& v, bool& ok)
{
    ok = true;
    if (isNullish(v))
        return std::nullopt;
    if (v.type() == ValueType::Boolean)
        return v.toBool();
    // Any nonzero number is True: 1 and -1 both give True, and 0 gives False.
    if (numKind(v) != NumKind::None)
        return v.toDouble() != 0;
    // Text, dates and other non-numeric values have no truth value; ok set to false tells the
    // caller to raise a type mismatch.
    ok = false;
    return std::nullopt;
}

} // namespace

// The context is held by reference, so it must outlive the evaluator.
FormulaEvaluator::FormulaEvaluator(const FormulaContext& context, QString formulaName)
    : m_context(context)
    , m_name(std::move(formulaName))
{
}

void FormulaEvaluator::fail(int number, const QString& text) const
{
    FormulaFunctions::fail(m_name, number, text);
}

bool FormulaEvaluator::selects(const FormulaNode& node) const
{
    const FormulaValue v = evaluate(node);
    bool ok = false;
    // An array or range result leaves ok false and fails the same way a text would. Null gives
    // nullopt with ok true, so the record is left out.
    const std::optional<bool> t = v.isScalar() ? truthOf(v.scalar(), ok) : std::nullopt;
    if (!ok)
        fail(RuntimeError::TypeMismatch, QStringLiteral("la selección no da Verdadero o Falso"));
    return t.value_or(false);
}

Value FormulaEvaluator::evaluateScalar(const FormulaNode& node) const
{
    // The common nodes go straight to their value, without the array-or-range wrapper: a
    // selection runs on every row of a list.
    switch (node.kind()) {
    case FormulaNodeKind::Constant:
        return node.constant();
    case FormulaNodeKind::Field: {
        // An empty field value is turned into Null here, so callers receive Null rather than an
        // empty value.
        Value v = m_context.fieldValue(node);
        return v.isEmpty() ? Value::null() : v;
    }
    case FormulaNodeKind::Binary:
        return evaluateChain(node);
    case FormulaNodeKind::Call:
        return evaluateCall(node);
    default:
        break;
    }
    // Other kinds go through evaluate. A range or array is refused here, and an empty scalar is
    // turned into Null.
    FormulaValue v = evaluate(node);
    if (!v.isScalar())
        fail(RuntimeError::TypeMismatch, QStringLiteral("se esperaba un valor y no una lista"));
    if (v.scalar().isEmpty())
        return Value::null();
    return v.scalar();
}

FormulaValue FormulaEvaluator::evaluate(const FormulaNode& node) const
{
    switch (node.kind()) {
    case FormulaNodeKind::Constant:
    case FormulaNodeKind::Field:
        return evaluateScalar(node);
    case FormulaNodeKind::FormulaRef:
        return m_context.formulaRefValue(node);
    // Arrays nested in an array are flattened: [1, [2, 3]] gives the three items 1, 2 and 3.
    case FormulaNodeKind::Array: {
        QList<Value> items;
        for (const auto& c : node.children()) {
            const FormulaValue v = evaluate(*c);
            if (v.kind() == FormulaValue::Kind::Array)
                items += v.items();
            else
                items << evaluateScalar(*c);
        }
        return FormulaValue::array(std::move(items));
    }
    // Either bound may be absent. A missing bound stays an empty Value, which evaluateMembership
    // reads as an open end.
    case FormulaNodeKind::Range: {
        FormulaRange r;
        r.flags = node.rangeFlags();
        if (node.child(0))
            r.low = evaluateScalar(*node.child(0));
        if (node.child(1))
            r.high = evaluateScalar(*node.child(1));
        return FormulaValue::range(std::move(r));
    }
    case FormulaNodeKind::Unary: {
        const Value v = evaluateScalar(*node.child(0));
        // A Null operand gives Null, for Not as well as for minus.
        if (isNullish(v))
            return Value::null();
        if (node.op() == FormulaOp::Not) {
            bool ok = false;
            const auto t = truthOf(v, ok);
            if (!ok)
                fail(RuntimeError::TypeMismatch, QStringLiteral("Not necesita Verdadero o Falso"));
            // After the Null return above, truthOf either gives a value or leaves ok false, so t
            // holds a value when it is read.
            return Value(!*t);
        }
        switch (numKind(v)) {
        case NumKind::Int:
            // Whole numbers are negated through negated, so the most negative one becomes a double
            // instead of wrapping.
            return negated(v.toLongLong());
        case NumKind::Cur:
            return Value(-v.toCurrency());
        case NumKind::Dbl:
            return Value(-v.toDouble());
        case NumKind::None:
            break;
        }
        // fail does not return, so control never falls through into the Binary case.
        fail(RuntimeError::TypeMismatch, QStringLiteral("se necesita un número"));
    }
    case FormulaNodeKind::Binary:
        return evaluateChain(node);
    case FormulaNodeKind::If: {
        // The condition must have a truth value; a Null condition counts as False and takes the
        // Else branch or the default below.
        const Value c = evaluateScalar(*node.child(0));
        bool ok = false;
        const auto t = truthOf(c, ok);
        if (!ok)
            fail(RuntimeError::TypeMismatch, QStringLiteral("If necesita Verdadero o Falso"));
        if (t.value_or(false))
            return evaluate(*node.child(1));
        if (node.child(2))
            return evaluate(*node.child(2));
        // If without Else gives the empty value of the Then's kind: "", 0 or False.
        switch (node.child(1)->type()) {
        case FormulaType::Text:
            return Value(QString());
        case FormulaType::Number:
            return Value(qint64(0));
        case FormulaType::Boolean:
            return Value(false);
        default:
            return Value::null();
        }
    }
    case FormulaNodeKind::Call:
        return evaluateCall(node);
    }
    // Reached only for a kind not listed above.
    return Value::null();
}

namespace {

// Outcome of comparing two scalars. isNull is set when either side is Null and mismatch when the
// pair cannot be compared; otherwise order is negative, zero or positive, as in a three-way
// compare.
struct Comparison
{
    bool isNull = false;
    bool mismatch = false;
    int order = 0;
};

Comparison compareValues(const Value& a, const Value& b)
{
    Comparison r;
    // Null is checked first, so a Null against any type never counts as a mismatch.
    if (isNullish(a) || isNullish(b)) {
        r.isNull = true;
        return r;
    }
    const ValueType ta = a.type();
    const ValueType tb = b.type();
    if (ta == ValueType::Text && tb == ValueType::Text) {
        r.order = FormulaText::compare(a.toString(), b.toString());
        return r;
    }
    const NumKind ka = numKind(a);
    const NumKind kb = numKind(b);
    // A Boolean against a number compares truth: the suite stores flags as 0 and -1 or 1.
    if (ta == ValueType::Boolean || tb == ValueType::Boolean) {
        // Both sides must be Boolean or numeric. True against -1 gives order 0, so True = -1
        // holds, while a Boolean against a text is a mismatch.
        if ((ta == ValueType::Boolean || ka != NumKind::None)
            && (tb == ValueType::Boolean || kb != NumKind::None)) {
            const bool ba = ta == ValueType::Boolean ? a.toBool() : a.toDouble() != 0;
            const bool bb = tb == ValueType::Boolean ? b.toBool() : b.toDouble() != 0;
            r.order = int(ba) - int(bb);
            return r;
        }
        r.mismatch = true;
        return r;
    }
    if (ka != NumKind::None && kb != NumKind::None) {
        if (ka == NumKind::Int && kb == NumKind::Int) {
            // Two whole numbers compare exactly as qint64.
            const qint64 x = a.toLongLong();
            const qint64 y = b.toLongLong();
            r.order = x < y ? -1 : (x > y ? 1 : 0);
        } else if (ka == NumKind::Dbl || kb == NumKind::Dbl
            || std::abs(a.toDouble()) > double(kCurrencyWholeLimit)
            || std::abs(b.toDouble()) > double(kCurrencyWholeLimit)) {
            // Any double, or a magnitude past kCurrencyWholeLimit, sends both sides through
            // doubles.
            const double x = a.toDouble();
            const double y = b.toDouble();
            r.order = x < y ? -1 : (x > y ? 1 : 0);
        } else {
            // A whole 12 and a Currency 12.0000 meet as Currency and compare equal without
            // rounding through a double.
            const Currency x = toCurrencyExact(a);
            const Currency y = toCurrencyExact(b);
            r.order = x < y ? -1 : (x > y ? 1 : 0);
        }
        return r;
    }
    // A number against a text: the text is read as a number, as the suite's server converts it
    // (the accounting entries compare the numeric period with a quoted value).
    if ((ka != NumKind::None && tb == ValueType::Text)
        || (kb != NumKind::None && ta == ValueType::Text)) {
        // A side that is already a number is kept as it is; a text side is read as a number. If
        // both convert, the comparison recurses on the numbers, so 202401 against the text
        // "202401" gives order 0. Text that does not read as a number makes the pair a mismatch.
        const auto x
            = ka != NumKind::None ? std::optional(a) : FormulaText::numberFromText(a.toString());
        const auto y
            = kb != NumKind::None ? std::optional(b) : FormulaText::numberFromText(b.toString());
        if (x && y)
            return compareValues(*x, *y);
        r.mismatch = true;
        return r;
    }
    if (ta == ValueType::Date || tb == ValueType::Date) {
        // The embedded database may hand a date column over as its ISO text.
        std::optional<QDateTime> x = ta == ValueType::Date ? std::optional(a.toDateTime())
            : ta == ValueType::Text                        ? textAsDate(a.toString())
                                                           : std::nullopt;
        // A date against a number, or against a text that does not read as a date, is left for the
        // mismatch below.
        std::optional<QDateTime> y = tb == ValueType::Date ? std::optional(b.toDateTime())
            : tb == ValueType::Text                        ? textAsDate(b.toString())
                                                           : std::nullopt;
        if (x && y) {
            r.order = *x < *y ? -1 : (*x > *y ? 1 : 0);
            return r;
        }
    }
    r.mismatch = true;
    return r;
}

// Names the kind of a value for failure messages; all numeric kinds share one name.
QString typeName(const Value& v)
{
    switch (v.type()) {
    case ValueType::Boolean:
        return QStringLiteral("Verdadero/Falso");
    case ValueType::Text:
        return QStringLiteral("texto");
    case ValueType::Date:
        return QStringLiteral("fecha");
    default:
        return numKind(v) != NumKind::None ? QStringLiteral("número") : QStringLiteral("valor");
    }
}

// Whole numbers stay whole; a result past their range goes on as a double. The divisor is not 0.
Value wholeArithmetic(FormulaOp op, qint64 x, qint64 y)
{
    // Each builtin reports overflow, and the double fallback keeps the magnitude: 2^62 + 2^62
    // gives about 9.22e18 as a double instead of wrapping.
    qint64 out = 0;
    switch (op) {
    case FormulaOp::Add:
        if (!__builtin_add_overflow(x, y, &out))
            return Value(out);
        return fromDouble(double(x) + double(y));
    case FormulaOp::Subtract:
        if (!__builtin_sub_overflow(x, y, &out))
            return Value(out);
        return fromDouble(double(x) - double(y));
    case FormulaOp::Multiply:
        if (!__builtin_mul_overflow(x, y, &out))
            return Value(out);
        return fromDouble(double(x) * double(y));
    case FormulaOp::Divide:
        // A divisor of -1 is handled apart because the most negative qint64 divided by -1
        // overflows; negated turns that case into a double.
        if (y == -1)
            return negated(x);
        // Exact quotients stay whole: 6 / 3 gives 2, while 7 / 2 gives 3.5 as a double.
        if (x % y == 0)
            return Value(x / y);
        return fromDouble(double(x) / double(y));
    case FormulaOp::IntDivide:
        if (y == -1)
            return negated(x);
        // C++ integer division truncates toward zero, so IntDivide of -7 by 2 gives -3.
        return Value(x / y);
    case FormulaOp::Modulo:
        // x % -1 is always 0, and answering it directly avoids the overflow of the most negative
        // qint64 % -1. Otherwise the sign follows x, so -7 Modulo 2 gives -1.
        return Value(y == -1 ? qint64(0) : x % y);
    default:
        // Every other operator is worked out with std::pow as a double, even for whole operands: 2
        // and 3 give 8.0.
        return fromDouble(std::pow(double(x), double(y)));
    }
}

// The comparison of two values that can be compared; any other pair is refused, naming both.
Comparison comparable(const Value& a, const Value& b, const QString& formulaName)
{
    // A Null side is not a mismatch, so the caller still gets isNull back and decides what Null
    // means.
    const Comparison c = compareValues(a, b);
    if (c.mismatch)
        FormulaFunctions::fail(formulaName, RuntimeError::TypeMismatch,
            QStringLiteral("no se puede comparar %1 con %2").arg(typeName(a), typeName(b)));
    return c;
}

} // namespace

Value FormulaEvaluator::evaluateChain(const FormulaNode& node) const
{
    // "a + b - c ..." leans left: its first operand is worked out, then each operator from the
    // innermost out, in a loop, so that a chain of any length takes no more stack than one.
    QVarLengthArray<const FormulaNode*, 16> chain;
    // operatorChain fills chain with the operator nodes and returns the first operand. The loop
    // reads chain from its last entry back, so that entry is the operator nearest the first
    // operand. Subscript entries index the running value as text; the rest go to evaluateBinary.
    Value value = evaluateScalar(*operatorChain(node, chain));
    for (auto i = chain.size(); i-- > 0;) {
        const FormulaNode& n = *chain[i];
        value = n.op() == FormulaOp::Subscript ? evaluateSubscript(n, value)
                                               : evaluateBinary(n, value);
    }
    return value;
}

Value FormulaEvaluator::evaluateBinary(const FormulaNode& node, const Value& left) const
{
    switch (node.op()) {
    case FormulaOp::And:
    case FormulaOp::Or:
    case FormulaOp::Xor:
        // Logical and membership operators evaluate their right operand themselves: And and Or may
        // skip it, and membership needs it as a list or a range rather than a scalar.
        return evaluateLogical(node, left);
    case FormulaOp::In:
    case FormulaOp::Like:
    case FormulaOp::StartsWith:
        return evaluateMembership(node, left);
    default:
        break;
    }
    const FormulaOp op = node.op();
    // Every remaining operator needs its right side as one scalar.
    const Value right = evaluateScalar(*node.child(1));
    if (isComparison(op)) {
        const Comparison c = comparable(left, right, m_name);
        // A Null on either side gives Null for every comparison, Equal included, so Null = Null is
        // Null, not True.
        if (c.isNull)
            return Value::null();
        switch (op) {
        case FormulaOp::Equal:
            return Value(c.order == 0);
        case FormulaOp::NotEqual:
            return Value(c.order != 0);
        case FormulaOp::Less:
            return Value(c.order < 0);
        case FormulaOp::LessEqual:
            return Value(c.order <= 0);
        case FormulaOp::Greater:
            return Value(c.order > 0);
        default:
            return Value(c.order >= 0);
        }
    }
    if (op == FormulaOp::Concat) {
        if (isNullish(left) || isNullish(right))
            return Value::null();
        // Numbers are written with the default locale's separators and defaultDecimals: a whole 3
        // gives "3" and a Currency 2.5 gives "2.50" with the locale's decimal mark. Dates are
        // written day first.
        auto asText = [](const Value& v) {
            if (v.type() == ValueType::Text)
                return v.toString();
            if (numKind(v) != NumKind::None)
                return QLocale().toString(v.toDouble(), 'f', defaultDecimals(v));
            if (v.type() == ValueType::Date)
                return QLocale().toString(v.toDateTime().date(), QStringLiteral("dd/MM/yyyy"));
            return v.toString();
        };
        return Value(asText(left) + asText(right));
    }
    // Everything else goes to arithmetic, which refuses operands that are not numbers.
    return arithmetic(op, left, right);
}

Value FormulaEvaluator::evaluateLogical(const FormulaNode& node, const Value& left) const
{
    const FormulaOp op = node.op();
    // Null gives nullopt without failing; text or dates fail with the And, Or and Xor message.
    auto truth = [this](const Value& v) {
        bool ok = false;
        const auto t = truthOf(v, ok);
        if (!ok)
            fail(RuntimeError::TypeMismatch,
                QStringLiteral("And, Or y Xor necesitan Verdadero o Falso"));
        return t;
    };
    const auto leftTruth = truth(left);
    // False And anything, and True Or anything, settle without evaluating the right operand, so a
    // failure there is never raised.
    if (op == FormulaOp::And && leftTruth == false)
        return Value(false);
    if (op == FormulaOp::Or && leftTruth == true)
        return Value(true);
    const auto right = truth(evaluateScalar(*node.child(1)));
    // Xor cannot settle early: a Null on either side gives Null.
    if (op == FormulaOp::Xor) {
        if (!leftTruth || !right)
            return Value::null();
        return Value(*leftTruth != *right);
    }
    // Null And False is False, and Null And True is Null.
    if (op == FormulaOp::And) {
        if (right == false)
            return Value(false);
        if (!leftTruth || !right)
            return Value::null();
        return Value(true);
    }
    // Only Or reaches here: Null Or True is True, Null Or False is Null, and False Or False is
    // False.
    if (right == true)
        return Value(true);
    if (!leftTruth || !right)
        return Value::null();
    return Value(false);
}

Value FormulaEvaluator::evaluateMembership(const FormulaNode& node, const Value& left) const
{
    const FormulaOp op = node.op();
    // The right side is worked out before the left is checked for Null, so a failure in it is
    // raised even when the left is Null.
    const FormulaValue right = evaluate(*node.child(1));
    if (isNullish(left))
        return Value::null();
    QList<Value> candidates;
    if (right.kind() == FormulaValue::Kind::Range) {
        if (op != FormulaOp::In)
            fail(RuntimeError::TypeMismatch, QStringLiteral("Like no admite un rango"));
        // Each bound that is present narrows the range, and an absent bound leaves that end open.
        // For example, 5 In 1 To 5 with includeHigh false gives order 0 against the high bound,
        // and so False.
        const FormulaRange& r = right.rangeValue();
        bool unknown = false;
        if (!r.low.isEmpty()) {
            const Comparison c = comparable(left, r.low, m_name);
            // A Null bound does not end the test: a value outside the other bound still gives
            // False, and otherwise the answer is Null.
            if (c.isNull)
                unknown = true;
            else if (c.order < 0 || (c.order == 0 && !r.flags.includeLow))
                return Value(false);
        }
        if (!r.high.isEmpty()) {
            const Comparison c = comparable(left, r.high, m_name);
            if (c.isNull)
                unknown = true;
            else if (c.order > 0 || (c.order == 0 && !r.flags.includeHigh))
                return Value(false);
        }
        return unknown ? Value::null() : Value(true);
    }
    if (right.kind() == FormulaValue::Kind::Array)
        candidates = right.items();
    else
        candidates << right.scalar();
    if (op == FormulaOp::In && right.kind() == FormulaValue::Kind::Scalar) {
        // "text in text" asks whether the first occurs inside the second.
        if (isNullish(right.scalar()))
            return Value::null();
        // Both sides must be text, and the match ignores case, so "ab" In "xABy" is True.
        if (left.type() != ValueType::Text || right.scalar().type() != ValueType::Text)
            fail(RuntimeError::TypeMismatch, QStringLiteral("In necesita una lista"));
        return Value(right.scalar().toString().contains(left.toString(), Qt::CaseInsensitive));
    }
    const QString text = left.type() == ValueType::Text ? left.toString() : QString();
    // Like and StartsWith accept a number as subject and match its text form; a Boolean or a date
    // is refused.
    if (op != FormulaOp::In && left.type() != ValueType::Text && numKind(left) == NumKind::None)
        fail(RuntimeError::TypeMismatch, QStringLiteral("Like necesita un texto"));
    const QString subject = left.type() == ValueType::Text ? text : left.toString();
    bool unknown = false;
    for (const Value& candidate : candidates) {
        // A Null candidate does not stop the search. A later hit still gives True; otherwise the
        // result is Null rather than False.
        if (isNullish(candidate)) {
            unknown = true;
            continue;
        }
        if (op == FormulaOp::In) {
            // In compares as compareValues does, so 12 In ["12", 13] is True, and a candidate that
            // cannot be compared with the left side fails.
            const Comparison c = comparable(left, candidate, m_name);
            if (c.order == 0)
                return Value(true);
        } else {
            if (candidate.type() != ValueType::Text)
                fail(RuntimeError::TypeMismatch, QStringLiteral("el patrón debe ser un texto"));
            const bool hit = op == FormulaOp::Like
                ? FormulaText::like(subject, candidate.toString())
                : FormulaText::startsWith(subject, candidate.toString());
            if (hit)
                return Value(true);
        }
    }
    return unknown ? Value::null() : Value(false);
}

Value FormulaEvaluator::arithmetic(FormulaOp op, const Value& left, const Value& right) const
{
    if (isNullish(left) || isNullish(right))
        return Value::null();
    const NumKind ka = numKind(left);
    const NumKind kb = numKind(right);
    // Text plus text concatenates; every other operator on two texts fails below.
    if (op == FormulaOp::Add && left.type() == ValueType::Text && right.type() == ValueType::Text)
        return Value(left.toString() + right.toString());
    if (left.type() == ValueType::Date && (op == FormulaOp::Add || op == FormulaOp::Subtract)) {
        const QDateTime d = left.toDateTime();
        if (kb != NumKind::None) {
            // A number of days moves the date by whole seconds: adding 1.5 moves it 129600
            // seconds, a day and a half.
            const double days = op == FormulaOp::Add ? right.toDouble() : -right.toDouble();
            return Value(d.addSecs(qint64(std::llround(days * 86400.0))));
        }
        if (op == FormulaOp::Subtract && right.type() == ValueType::Date) {
            // Date minus date gives days, kept whole when the gap is a multiple of a day: a
            // 36-hour gap gives 1.5.
            const qint64 secs = right.toDateTime().secsTo(d);
            if (secs % 86400 == 0)
                return Value(qint64(secs / 86400));
            return Value(double(secs) / 86400.0);
        }
    }
    // A number plus a date moves the date as well; a number minus a date is refused below.
    if (right.type() == ValueType::Date && op == FormulaOp::Add && ka != NumKind::None)
        return Value(right.toDateTime().addSecs(qint64(std::llround(left.toDouble() * 86400.0))));
    if (ka == NumKind::None || kb == NumKind::None)
        fail(RuntimeError::TypeMismatch,
            QStringLiteral("no se puede operar %1 con %2").arg(typeName(left), typeName(right)));

    const bool divides
        = op == FormulaOp::Divide || op == FormulaOp::IntDivide || op == FormulaOp::Modulo;
    // Zero divisors are caught for every numeric kind before any arithmetic, so a Currency 0 or a
    // 0.0 divisor fails as well.
    if (divides && right.toDouble() == 0)
        fail(DivisionByZero, QStringLiteral("División por cero"));

    if (ka == NumKind::Int && kb == NumKind::Int)
        return wholeArithmetic(op, left.toLongLong(), right.toLongLong());
    const bool currency = ka == NumKind::Cur || kb == NumKind::Cur;
    // A whole number takes part in exact money arithmetic only while it lies strictly inside
    // kCurrencyWholeLimit; a double never does.
    const auto exactWithMoney = [](NumKind k, const Value& v) {
        return k == NumKind::Cur
            || (k == NumKind::Int && v.toLongLong() > -kCurrencyWholeLimit
                && v.toLongLong() < kCurrencyWholeLimit);
    };
    // Currency 10.50 times 3 gives Currency 31.50 exactly. Division, modulo and the other
    // operators fall through to doubles.
    if (currency && exactWithMoney(ka, left) && exactWithMoney(kb, right)) {
        // Money stays exact for sums, differences and products.
        const Currency x = toCurrencyExact(left);
        const Currency y = toCurrencyExact(right);
        switch (op) {
        case FormulaOp::Add:
            return Value(x + y);
        case FormulaOp::Subtract:
            return Value(x - y);
        case FormulaOp::Multiply:
            return Value(x * y);
        default:
            break;
        }
    }
    const double x = left.toDouble();
    const double y = right.toDouble();
    double out = 0;
    switch (op) {
    case FormulaOp::Add:
        out = x + y;
        break;
    case FormulaOp::Subtract:
        out = x - y;
        break;
    case FormulaOp::Multiply:
        out = x * y;
        break;
    case FormulaOp::Divide:
        out = x / y;
        // Money divided by a plain number is still money; money by money is a ratio.
        if (currency && !(ka == NumKind::Cur && kb == NumKind::Cur))
            return currencyFromDouble(out);
        // Money divided by money comes back as a plain ratio: Currency 10 over Currency 4 gives
        // 2.5, not money.
        return fromDouble(out);
    case FormulaOp::IntDivide:
        // Integer division of operands that are not both whole truncates toward zero and stays a
        // double: 7.5 and 2 give 3.0.
        return Value(std::trunc(x / y));
    case FormulaOp::Modulo:
        out = std::fmod(x, y);
        break;
    default:
        // Every other operator gives a double through std::pow, even when money is involved.
        return fromDouble(std::pow(x, y));
    }
    // Any money operand makes the result Currency again; with no money it stays a double.
    return currency ? currencyFromDouble(out) : fromDouble(out);
}

Value FormulaEvaluator::evaluateSubscript(const FormulaNode& node, const Value& base) const
{
    // The index is evaluated before the base is checked, so a failure in it is raised even when
    // the base is Null.
    const FormulaValue index = evaluate(*node.child(1));
    if (isNullish(base))
        return Value::null();
    if (base.type() != ValueType::Text)
        fail(RuntimeError::TypeMismatch, QStringLiteral("solo un texto admite [ ]"));
    const QString s = base.toString();
    // Positions start at 1 and are rounded half away from zero, so 2.5 selects the third
    // character.
    auto position = [this](const Value& v) {
        if (numKind(v) == NumKind::None)
            fail(RuntimeError::TypeMismatch, QStringLiteral("el índice debe ser un número"));
        return qint64(std::llround(v.toDouble()));
    };
    if (index.kind() == FormulaValue::Kind::Range) {
        const qint64 from = position(index.rangeValue().low);
        const qint64 to = position(index.rangeValue().high);
        // A range may be empty when from equals to + 1: on "abcde", 2 To 4 gives "bcd" and 3 To 2
        // gives "".
        if (from < 1 || to > s.size() || from > to + 1)
            fail(RuntimeError::SubscriptOutOfRange, QStringLiteral("índice fuera del texto"));
        return Value(s.mid(from - 1, to - from + 1));
    }
    const qint64 at = position(index.scalar());
    if (at < 1 || at > s.size())
        fail(RuntimeError::SubscriptOutOfRange, QStringLiteral("índice fuera del texto"));
    return Value(QString(s.at(at - 1)));
}

Value FormulaEvaluator::roundProduct(const FormulaNode& call) const
{
    // The product is worked out as anywhere else, so that it fails, or is Null, as it always
    // has; kept at four decimals it would be rounded twice (22050.49495 to 22050.4950, then to
    // 22050.50), so where money is rounded the factors are multiplied again, exactly.
    QVarLengthArray<const FormulaNode*, 8> products;
    const FormulaNode* first = call.child(0);
    // The left spine of nested Multiply nodes is collected outermost first. For Round(a * b * c,
    // 2), products holds both products and first ends at a.
    while (first->kind() == FormulaNodeKind::Binary && first->op() == FormulaOp::Multiply) {
        products.push_back(first);
        first = first->child(0);
    }
    Args factors;
    factors.push_back(evaluateScalar(*first));
    Value product = factors.front();
    // Walking products from the innermost out adds b and then c, so factors holds a, b, c in
    // source order and product is worked out as (a * b) * c by arithmetic.
    for (auto i = products.size(); i-- > 0;) {
        factors.push_back(evaluateScalar(*products[i]->child(1)));
        product = arithmetic(FormulaOp::Multiply, product, factors.back());
    }
    Args args { product };
    for (std::size_t i = 1; i < call.children().size(); ++i)
        args.push_back(evaluateScalar(*call.child(i)));
    // Any Null argument, the product included, makes the whole Round Null before the function
    // runs.
    for (const Value& a : args) {
        if (isNullish(a))
            return Value::null();
    }
    const Arguments arguments(FormulaFunction::Round, args, m_name, &call);
    Value rounded = FormulaFunctions::roundOrTruncate(arguments);
    // The exact product is tried only when both the ordinary result and the product are Currency;
    // otherwise the ordinary rounded value stands.
    if (numKind(rounded) == NumKind::Cur && numKind(product) == NumKind::Cur) {
        const qint64 decimals = args.size() > 1 ? arguments.whole(1) : 0;
        // A negative decimal count keeps the ordinary result, and counts past 4 are clamped to
        // four. When roundedProduct gives nullopt, the ordinary result stands too.
        if (decimals >= 0) {
            if (const auto exact
                = FormulaFunctions::roundedProduct(factors, int(std::min<qint64>(decimals, 4))))
                return Value(*exact);
        }
    }
    return rounded;
}

Value FormulaEvaluator::evaluateCall(const FormulaNode& node) const
{
    const FormulaFunction f = node.function();
    switch (f) {
    // Page and date values come straight from the context and take no arguments.
    case FormulaFunction::CurrentDate:
        return Value(m_context.currentDateTime().date());
    case FormulaFunction::CurrentDateTime:
        return Value(m_context.currentDateTime());
    case FormulaFunction::PageNumber:
        return Value(m_context.pageNumber());
    case FormulaFunction::TotalPageCount:
        return Value(m_context.totalPageCount());
    case FormulaFunction::RecordNumber:
        return Value(m_context.recordNumber());
    case FormulaFunction::GroupNumber:
        return Value(m_context.groupNumber());
    case FormulaFunction::Sum:
    case FormulaFunction::Count:
    case FormulaFunction::Average:
    case FormulaFunction::Minimum:
    case FormulaFunction::Maximum:
    case FormulaFunction::DistinctCount: {
        // Summaries are looked up in the context by their node, and an empty result becomes Null.
        const Value v = m_context.summaryValue(node);
        return v.isEmpty() ? Value::null() : v;
    }
    case FormulaFunction::IsNull:
        // IsNull sees its argument before Null is passed on, so it gives True rather than Null for
        // a Null argument.
        return Value(isNullish(evaluateScalar(*node.child(0))));
    case FormulaFunction::IIf: {
        bool ok = false;
        // IIf evaluates the condition and then only the chosen branch; a Null condition takes the
        // third argument.
        const auto t = truthOf(evaluateScalar(*node.child(0)), ok);
        if (!ok)
            fail(RuntimeError::TypeMismatch, QStringLiteral("IIf necesita Verdadero o Falso"));
        return evaluateScalar(*node.child(t.value_or(false) ? 1 : 2));
    }
    case FormulaFunction::Round:
        // Round takes its special path only when its first argument is itself a product; otherwise
        // it runs like any other function.
        if (node.child(0)->kind() == FormulaNodeKind::Binary
            && node.child(0)->op() == FormulaOp::Multiply)
            return roundProduct(node);
        break;
    default:
        break;
    }

    // Functions take few arguments: they stay on the stack.
    Args args;
    args.reserve(qsizetype(node.children().size()));
    for (const auto& c : node.children())
        args.push_back(evaluateScalar(*c));
    // A Null argument makes the call Null before the function is looked up, so even an unavailable
    // function gives Null here rather than failing.
    for (const Value& a : args) {
        if (isNullish(a))
            return Value::null();
    }
    const Function function = FormulaFunctions::find(f);
    // A nullptr from find at this point fails as InvalidCall, naming the function.
    if (!function)
        fail(RuntimeError::InvalidCall,
            QStringLiteral("función no disponible: ") + formulaFunctionName(f));
    return function(Arguments(f, args, m_name, &node));
}
