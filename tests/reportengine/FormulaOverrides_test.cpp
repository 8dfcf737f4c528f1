/*
 * Tests FormulaOverrides::resolve, which turns assignment texts of the form "name = formula" into
 * overrides of a report's declared formulas, plus log lines in Spanish. A callback looks up each
 * name and returns the declared formula with its type. The parameterized suite feeds one text per
 * case against a fixed price-list declaration. It checks which formula is overridden, the new tree
 * written back as text, and whether a log line appears or what it says exactly. A separate test
 * checks how repeated names for one formula collapse.
 */
#include <gtest/gtest.h>

#include "reportengine/FormulaOverrides.h"

namespace {

// The formulas a price-list definition declares.
std::optional<DeclaredFormula> priceListFormula(const QString& name)
{
    // The declared spelling here is what resolve reports back, so "  queprecio =  4 " must come
    // out as "QuePrecio". "Libre" has type Unknown and is the only entry that takes a field
    // expression unconverted.
    static const std::vector<DeclaredFormula> declared = {
        { QStringLiteral("Nombreempresa"), FormulaType::Text },
        { QStringLiteral("CortePorLista"), FormulaType::Boolean },
        { QStringLiteral("QuePrecio"), FormulaType::Number },
        { QStringLiteral("OcultarColumnas"), FormulaType::Text },
        { QStringLiteral("PorcRecargoCPRAVTA"), FormulaType::Number },
        { QStringLiteral("Condicion IVA"), FormulaType::Text },
        { QStringLiteral("Desde"), FormulaType::Date },
        { QStringLiteral("Libre"), FormulaType::Unknown },
    };
    // A linear scan where the first case-insensitive match wins; compare returns 0 only for equal
    // texts.
    for (const auto& d : declared) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    }
    // No match tells resolve that the report lacks the formula, which the "NoExiste" case expects
    // to be logged and ignored.
    return std::nullopt;
}

struct OverrideCase
{
    const char* assignment;
    const char* name; // formula overridden; empty when the text is ignored
    const char* value; // the new formula, written back
    // Whether any log line appeared at all. A conversion is both applied and logged, e.g.
    // "CortePorLista = '-1'" gives True with a line.
    bool logged;
    const char* log = nullptr; // the line logged, when checked
};

class FormulaOverridesCases : public ::testing::TestWithParam<OverrideCase>
{
};

TEST_P(FormulaOverridesCases, apply_ignore_or_convert)
{
    const OverrideCase& c = GetParam();

    const FormulaOverrideSet set
        = FormulaOverrides::resolve({ QString::fromUtf8(c.assignment) }, priceListFormula);

    // An empty expected name marks a text that must change nothing.
    if (*c.name == 0) {
        EXPECT_TRUE(set.applied.empty());
    } else {
        ASSERT_EQ(set.applied.size(), 1u);
        EXPECT_EQ(set.applied[0].name.toStdString(), c.name);
        // toText writes the canonical form, not the input: "10,5" becomes "10.5" and "{x.y} + 1"
        // gains parentheses.
        EXPECT_EQ(set.applied[0].tree->toText().toStdString(), c.value);
    }
    // On failure the joined log is printed, so the lines actually produced can be read.
    EXPECT_EQ(!set.log.isEmpty(), c.logged) << set.log.join(u'\n').toStdString();
    if (c.log) {
        // Comparing against a one-element list also proves that exactly one line was logged.
        EXPECT_EQ(set.log, QStringList { QString::fromUtf8(c.log) });
    }
}

INSTANTIATE_TEST_SUITE_P(FormulaOverrides, FormulaOverridesCases,
    ::testing::Values(OverrideCase { "QuePrecio=4", "QuePrecio", "4", false },
        OverrideCase { "  queprecio =  4 ", "QuePrecio", "4", false },
        OverrideCase {
            "Nombreempresa = 'Ferretería Sur'", "Nombreempresa", "'Ferretería Sur'", false },
        OverrideCase { "Nombreempresa = 'It''s'", "Nombreempresa", "'It''s'", false },
        // The suite pastes names between apostrophes without doubling the ones inside.
        OverrideCase {
            "Nombreempresa = 'D'Angelo Hnos'", "Nombreempresa", "'D''Angelo Hnos'", false },
        OverrideCase { "Condicion IVA= 'IVA:Responsable Inscripto'", "Condicion IVA",
            "'IVA:Responsable Inscripto'", false },
        OverrideCase { "OcultarColumnas = ''", "OcultarColumnas", "''", false },
        // Percentages come with the workstation's decimal comma.
        OverrideCase { "PorcRecargoCPRAVTA=10,5", "PorcRecargoCPRAVTA", "10.5", false },
        OverrideCase { "Libre = {x.y} + 1", "Libre", "({x.y} + 1)", false },
        // Converted to the declared type when nothing is lost.
        OverrideCase { "CortePorLista = '-1'", "CortePorLista", "True", true },
        OverrideCase { "CortePorLista = 0", "CortePorLista", "False", true },
        OverrideCase { "QuePrecio='4'", "QuePrecio", "4", true },
        OverrideCase { "OcultarColumnas = 5", "OcultarColumnas", "'5'", true },
        OverrideCase { "Desde = '2024-01-05'", "Desde", "Date(2024,1,5)", true },
        OverrideCase { "Desde = '05/01/2024'", "Desde", "Date(2024,1,5)", true },
        // Ignored, and said so.
        OverrideCase { "QuePrecio='Precio0'", "", "", true,
            "Fórmula «QuePrecio»: el valor «'Precio0'» no es del tipo de la fórmula, se ignora" },
        OverrideCase { "CortePorLista = 2", "", "", true },
        OverrideCase { "NoExiste=1", "", "", true,
            "El reporte no tiene la fórmula «NoExiste», se ignora: «NoExiste=1»" },
        OverrideCase { "sin igual", "", "", true },
        OverrideCase { "Nombreempresa = ", "", "", true },
        OverrideCase { "QuePrecio = 4 +", "", "", true,
            "Error en la fórmula «QuePrecio», columna 4: falta un valor al final, se ignora" },
        // An empty text changes nothing and says nothing.
        OverrideCase { "", "", "", false }, OverrideCase { "   ", "", "", false }));

// "QUEPRECIO=2" differs from "QuePrecio=1" only in case, so both hit the same formula. The later
// value 2 replaces the first, yet the entry keeps index 0 and the declared spelling, ahead of
// Nombreempresa.
TEST(FormulaOverrides, later_text_for_the_same_formula_wins_in_first_place)
{
    const FormulaOverrideSet set = FormulaOverrides::resolve(
        { QStringLiteral("QuePrecio=1"), QStringLiteral("Nombreempresa='A'"),
            QStringLiteral("QUEPRECIO=2") },
        priceListFormula);

    ASSERT_EQ(set.applied.size(), 2u);
    EXPECT_EQ(set.applied[0].name, QStringLiteral("QuePrecio"));
    EXPECT_EQ(set.applied[0].tree->toText(), QStringLiteral("2"));
    EXPECT_EQ(set.applied[1].name, QStringLiteral("Nombreempresa"));
}

} // namespace
