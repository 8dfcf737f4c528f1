#include <charconv>
#include <cmath>
#include <limits>

#include "platform/RuntimeError.h"
#include "reportengine/FormulaFunctions.h"

namespace FormulaFunctions {

namespace {

// Past 2^52 a double holds no fraction: a value that large at the scale asked for has no digit
// to round away, and scaling it would only change its last digits.
constexpr double WholeDoubles = 4503599627370496.0;

// Half away from zero on the decimal value that was written: 2.345 is stored as 2.34499...,
// and must still round to 2.35.
double roundHalfAway(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double y = x * scale;
    if (std::abs(y) >= WholeDoubles)
        return x;
    const double whole = std::trunc(y);
    if (std::abs(std::abs(y - whole) - 0.5) < 1e-9)
        return (whole + (y < 0 ? -1 : 1)) / scale;
    return std::round(y) / scale;
}

double truncateTo(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    if (std::abs(x * scale) >= WholeDoubles)
        return x;
    return std::trunc(x * scale) / scale;
}

__extension__ typedef __int128 Wide;

// A number held exactly: digits / 10^scale.
struct Decimal
{
    Wide digits = 0;
    int scale = 0;
};

// Past this many decimals a product no longer fits the wide integer safely.
constexpr int MaxScale = 36;

Wide powerOfTen(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A double as the decimal that was written: its shortest text that reads back as it ("1.1275",
// "1e-05"); a price's surcharge of 12,75 % is 1,1275, not the binary number nearest to it.
std::optional<Decimal> writtenDecimal(double d)
{
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, d);
    if (error != std::errc())
        return std::nullopt;
    const char* c = text;
    const bool negative = *c == '-';
    if (negative)
        ++c;
    Decimal out;
    bool seenPoint = false;
    bool seenDigit = false;
    for (; c != end && *c != 'e'; ++c) {
        if (*c == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (*c < '0' || *c > '9')
            return std::nullopt; // inf, nan
        seenDigit = true;
        out.digits = out.digits * 10 + (*c - '0');
        if (seenPoint)
            ++out.scale;
    }
    if (!seenDigit)
        return std::nullopt;
    if (c != end) {
        int exponent = 0;
        const auto [rest, bad] = std::from_chars(c + 1 + (c[1] == '+'), end, exponent);
        if (bad != std::errc() || rest != end)
            return std::nullopt;
        out.scale -= exponent;
    }
    if (out.scale < 0) {
        if (out.scale < -18)
            return std::nullopt;
        out.digits *= powerOfTen(-out.scale);
        out.scale = 0;
    }
    if (out.scale > MaxScale)
        return std::nullopt;
    if (negative)
        out.digits = -out.digits;
    return out;
}

std::optional<Decimal> exactDecimal(const Value& v)
{
    switch (numKind(v)) {
    case NumKind::Int:
        return Decimal { v.toLongLong(), 0 };
    case NumKind::Cur:
        return Decimal { v.toCurrency().raw(), 4 };
    case NumKind::Dbl:
        return writtenDecimal(v.toDouble());
    case NumKind::None:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<Currency> roundedProduct(const Args& factors, int decimals)
{
    if (decimals < 0 || decimals > 4)
        return std::nullopt;
    Decimal product { 1, 0 };
    bool money = false;
    for (const Value& f : factors) {
        const std::optional<Decimal> d = exactDecimal(f);
        if (!d || __builtin_mul_overflow(product.digits, d->digits, &product.digits))
            return std::nullopt;
        product.scale += d->scale;
        if (product.scale > MaxScale)
            return std::nullopt;
        money = money || numKind(f) == NumKind::Cur;
    }
    if (!money)
        return std::nullopt;
    if (product.scale > decimals) {
        const Wide step = powerOfTen(product.scale - decimals);
        const Wide magnitude = product.digits < 0 ? -product.digits : product.digits;
        const Wide rounded = (magnitude + step / 2) / step;
        product.digits = product.digits < 0 ? -rounded : rounded;
        product.scale = decimals;
    }
    Wide raw = 0;
    if (__builtin_mul_overflow(product.digits, powerOfTen(4 - product.scale), &raw)
        || raw > std::numeric_limits<qint64>::max() || raw < -std::numeric_limits<qint64>::max())
        return std::nullopt;
    return Currency::fromRaw(qint64(raw));
}

Value roundOrTruncate(const Arguments& a)
{
    const bool round = a.function() == FormulaFunction::Round;
    const int decimals = a.size() > 1 ? int(a.whole(1)) : 0;
    const Value& v = a[0];
    if (numKind(v) == NumKind::Cur && round && decimals >= 0)
        return Value(v.toCurrency().rounded(std::min(decimals, 4)));
    const double x = a.number(0);
    const double out = round ? roundHalfAway(x, decimals) : truncateTo(x, decimals);
    if (numKind(v) == NumKind::Cur)
        return currencyFromDouble(out);
    if (numKind(v) == NumKind::Int || decimals <= 0)
        return std::abs(out) < 9e18 ? Value(qint64(out)) : Value(out);
    return Value(out);
}

Value abs(const Arguments& a)
{
    const Value& v = a[0];
    switch (numKind(v)) {
    case NumKind::Int:
        if (v.toLongLong() == std::numeric_limits<qint64>::min())
            return Value(-v.toDouble());
        return Value(qint64(std::llabs(v.toLongLong())));
    case NumKind::Cur:
        return Value(v.toCurrency() < Currency() ? -v.toCurrency() : v.toCurrency());
    default:
        return Value(std::abs(a.number(0)));
    }
}

Value remainder(const Arguments& a)
{
    if (a.number(1) == 0)
        a.fail(DivisionByZero, QStringLiteral("División por cero"));
    // As Mod: the smallest whole number by -1 has no quotient that fits, and its remainder is 0
    // anyway.
    if (numKind(a[0]) == NumKind::Int && numKind(a[1]) == NumKind::Int)
        return Value(a[1].toLongLong() == -1 ? qint64(0) : a[0].toLongLong() % a[1].toLongLong());
    return Value(std::fmod(a.number(0), a.number(1)));
}

} // namespace FormulaFunctions
