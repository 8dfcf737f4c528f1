/*
 * Tests two text helpers for receipts. `importeMedio` prints a Currency (raw units of 1/10000, as
 * 12345 for 1.2345) with two decimals, rounding half away from zero, in the default locale's
 * decimal point and without grouping. `numeroTexto` prints a number with at most 15 significant
 * digits and never an exponent, and a null value as an empty string.
 */
#include "receipts/TextosRecibo.h"

#include <QLocale>

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

using namespace TextosRecibo;

TEST(TextosRecibo, media_amounts_round_half_away_from_zero_with_two_decimals)
{
    struct Caso
    {
        qint64 raw;
        const char* coma;
    };
    const Caso casos[] = {
        { 0, "0,00" },
        { 12345, "1,23" }, // 1.2345
        { 12350, "1,24" }, // 1.2350: half goes up
        { -12350, "-1,24" }, // and away from zero below it
        { 12345678900000, "1234567890,00" }, // no grouping
        { -50, "-0,01" },
    };
    for (const QLocale& locale : { QLocale(QLocale::Spanish, QLocale::Argentina),
             QLocale(QLocale::English, QLocale::UnitedStates) }) {
        // Only the decimal point is expected to follow the default locale; the digits are the same
        // under both.
        QLocale::setDefault(locale);
        for (const Caso& caso : casos) {
            QString esperado = QLatin1String(caso.coma);
            if (locale.decimalPoint() == QLatin1String("."))
                esperado.replace(u',', u'.');
            EXPECT_EQ(importeMedio(Currency::fromRaw(caso.raw)), esperado) << caso.raw;
        }
    }
    // The Spanish (Argentina) default is restored so later tests in the run see it.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
}

TEST(TextosRecibo, rates_keep_fifteen_significant_digits_and_never_an_exponent)
{
    // One third keeps 15 significant digits.
    EXPECT_EQ(numeroTexto(1.0 / 3), "0,333333333333333");
    EXPECT_EQ(numeroTexto(1e-7), "0,0000001");
    EXPECT_EQ(numeroTexto(2e20), "200000000000000000000");
    EXPECT_EQ(numeroTexto(Value::null()), QString());
}
