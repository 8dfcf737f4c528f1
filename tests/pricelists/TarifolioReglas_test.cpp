/*
 * Tests two static rules of the price-list window: which parameter value selects purchase mode,
 * and how a payment condition becomes an item text and the part of it that is shown. The item text
 * is the description, the percentage in parentheses, 60 blanks and then the bare percentage. The
 * visible part ends before those blanks.
 */
#include "pricelists/TarifolioReglas.h"

#include <gtest/gtest.h>

TEST(TarifolioReglas, purchase_mode_only_for_a_bare_c_in_any_case)
{
    const struct
    {
        const char* parametro;
        bool compras;
    } filas[] = {
        { "C", true },
        { "c", true },
        { "", false },
        { "V", false },
        { " C", false }, // the parameter reader trims; the window compares as given
        { "CC", false },
    };
    // Only the single letter C in either case selects purchase mode; blanks around it or a second
    // letter do not.
    for (const auto& fila : filas)
        EXPECT_EQ(TarifolioReglas::esModoCompras(QString::fromUtf8(fila.parametro)), fila.compras)
            << fila.parametro;
}

TEST(TarifolioReglas, a_condition_keeps_its_bare_surcharge_out_of_sight)
{
    // This run of 60 blanks is where textoVisibleCondicion cuts the text, so the bare number after
    // it stays out of sight.
    const QString blancos(60, u' ');
    const struct
    {
        Value descripcion;
        Value porcentaje;
        QString texto;
        QString visible;
    } filas[] = {
        { Value(QStringLiteral("Contado")), Value(Currency::fromInteger(-5)),
            QStringLiteral("Contado (-5%)") + blancos + QStringLiteral("-5"),
            QStringLiteral("Contado (-5%)") },
        { Value(QStringLiteral("3 cuotas")), Value(*Currency::fromString(u"12.5")),
            QStringLiteral("3 cuotas (12.5%)") + blancos + QStringLiteral("12.5"),
            QStringLiteral("3 cuotas (12.5%)") },
        // Blanks of the description's own stay in sight.
        { Value(QStringLiteral("Lista  B   ")), Value(Currency::fromInteger(3)),
            QStringLiteral("Lista  B    (3%)") + blancos + QStringLiteral("3"),
            QStringLiteral("Lista  B    (3%)") },
        { Value::null(), Value::null(), QStringLiteral(" (%)") + blancos, QStringLiteral(" (%)") },
    };
    for (const auto& fila : filas) {
        // With null description and percentage the parentheses stay, and nothing follows the
        // blanks.
        const QString texto = TarifolioReglas::textoCondicion(fila.descripcion, fila.porcentaje);
        EXPECT_EQ(texto, fila.texto);
        // The "Lista  B" row keeps its own trailing blanks, so the cut has to fall at the 60-blank
        // run and cannot come from trimming.
        EXPECT_EQ(TarifolioReglas::textoVisibleCondicion(texto), fila.visible);
    }
    // A text not built as an item is shown whole.
    EXPECT_EQ(TarifolioReglas::textoVisibleCondicion(QStringLiteral("General")),
        QStringLiteral("General"));
}
