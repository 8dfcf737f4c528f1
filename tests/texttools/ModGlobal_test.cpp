#include "texttools/ModGlobal.h"

#include <gtest/gtest.h>

#include "platform/RuntimeError.h"
#include "support/LocalePrueba.h"

namespace {

TEST(ModGlobal, splits_lists_into_trimmed_items_ending_with_an_empty_one)
{
    const std::pair<const char*, QStringList> casos[] = {
        { "a|b|c", { "a", "b", "c", "" } },
        { "a||b", { "a", "", "b", "" } },
        { "|a|", { "a", "" } },
        { "   ", { "" } },
        { " a | b ", { "a", "b", "" } },
    };
    for (const auto& [texto, esperados] : casos) {
        QStringList elementos { "resto" };

        ModGlobal::Cuenta_Series_Y_Lotes(QString::fromUtf8(texto), elementos);

        EXPECT_EQ(elementos, esperados) << texto;
    }
}

TEST(ModGlobal, lists_the_batches_with_a_positive_amount_under_both_separators)
{
    // decimal separator | batches | amounts | batches listed
    const std::tuple<char, const char*, const char*, const char*> casos[] = {
        { ',', "L1|L2|L3", "2|0|5", "L1 L3 " },
        // The second batch meets the empty closing amount, the third has none.
        { ',', "L1|L2|L3", "3", "L1 " },
        { ',', " L1 | L2 ", "1|1", "L1 L2 " },
        { ',', "L1|L2", "-1|4", "L2 " },
        // The one empty batch of an empty list is taken.
        { ',', "", "5", " " },
        { ',', "L1|L2|", "1|1", "L1 L2 " },
        { ',', "L1|L2", "", "" },
        // An amount that is no number leaves its batch out; the rest still print.
        { ',', "L1|L2", "x|2", "L2 " },
        { ',', "L1|L2", "1,5|0,5", "L1 L2 " },
        { '.', "L1|L2", "1.5|0.5", "L1 L2 " },
        { '.', "L1|L2", "1,5|2", "L2 " },
    };
    for (const auto& [separador, dados, series, resultado] : casos) {
        LocalePrueba locale(separador);
        QString lotes = QString::fromUtf8(dados);

        EXPECT_EQ(ModGlobal::Cuenta_Series_Lotes(lotes, QString::fromUtf8(series)),
            QString::fromUtf8(resultado))
            << separador << " " << dados << " / " << series;
    }

    // The batch list loses the filler character even when nothing is listed.
    QString lotes = QStringLiteral("L1") + QChar(0xFF) + QStringLiteral("|L2");
    EXPECT_EQ(ModGlobal::Cuenta_Series_Lotes(lotes, QStringLiteral("0|0")), QString());
    EXPECT_EQ(lotes, QStringLiteral("L1|L2"));
}

TEST(ModGlobal, rich_text_accent_escapes_become_letters)
{
    const std::pair<const char*, const char*> casos[] = {
        { "Instalaci\\f3n", "Instalación" },
        { "\\E1rbol y \\e9xito", "árbol y éxito" },
        { "Ca\\edda", "Caída" },
        // "ú" is written without its accent, whatever its case.
        { "Menú ÚNICO", "Menu uNICO" },
        { "Cañería", "Cañería" },
    };
    for (const auto& [rtf, letras] : casos) {
        QString texto = QString::fromUtf8(rtf);

        const QString resultado = ModGlobal::ConvierteAcentosRTF(texto);

        EXPECT_EQ(resultado, QString::fromUtf8(letras)) << rtf;
        EXPECT_EQ(texto, resultado) << rtf;
    }
}

TEST(ModGlobal, colour_numbers_become_html_colours_red_first)
{
    const std::pair<const char*, const char*> casos[] = {
        { "255", "#FF0000" },
        { "16711680", "#0000FF" },
        { "0", "#000000" },
        { " 32768 ", "#008000" },
        // A negative colour has eight hexadecimal digits: the last six count.
        { "-16777215", "#010000" },
    };
    for (const auto& [color, html] : casos)
        EXPECT_EQ(ModGlobal::ColorAHtml(QString::fromLatin1(color)), QLatin1String(html)) << color;
    EXPECT_THROW(ModGlobal::ColorAHtml(QStringLiteral("rojo")), RuntimeError);
}

} // namespace
