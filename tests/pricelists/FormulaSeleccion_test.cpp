/*
 * Tests ArmaFormulaSeleccion, which turns a list of filter rows (lower bound, upper bound, field,
 * type code, a no-trim flag and a connector) into a report selection formula, or refuses the list
 * with a message. The cases cover how each shape of bounds is written, how the type code picks the
 * field wrapper and the literal, how rows are joined, and which bad rows are refused. The helper
 * arma seeds the formula with a marker, so a refused call shows up as that marker left in place.
 */
#include "pricelists/FormulaSeleccion.h"

#include <gtest/gtest.h>

using FormulaSeleccion::ArmaFormulaSeleccion;

namespace {

// Type codes the builder switches on: text, double, date and small integer. Verdadero is the value
// the no-trim flag takes in the text rows.
constexpr qint16 adVarChar = 200;
constexpr qint16 adDouble = 5;
constexpr qint16 adDate = 7;
constexpr qint16 adSmallInt = 2;
constexpr qint16 Verdadero = -1;

// A text row with the no-trim flag set, so the field is written bare. The connector defaults to
// empty, which the joins test shows becomes AND.
FiltroSeleccion texto(const QString& desde, const QString& hasta, const QString& campo = "{x}",
    const QString& conector = QString())
{
    return FiltroSeleccion { desde, hasta, campo, adVarChar, Verdadero, conector };
}

QString arma(const QList<FiltroSeleccion>& filas, QString* mensaje = nullptr)
{
    // A refused call must leave this marker as it is. A call whose rows all contribute nothing
    // turns it into an empty string instead.
    QString formula = QStringLiteral("<sin tocar>");
    ArmaFormulaSeleccion(filas, formula, mensaje);
    return formula;
}

} // namespace

TEST(FormulaSeleccion, writes_the_row_condition_of_each_bound_shape)
{
    struct Fila
    {
        const char* desde;
        const char* hasta;
        const char* esperado;
    };
    // A trailing * makes a bound a LIKE pattern. Two patterns are ORed inside parentheses, and a
    // lower pattern with a plain upper bound is ANDed inside parentheses. The apostrophe of
    // D'Angelo is doubled inside the quotes.
    const Fila filas[] = {
        { "A", "C", "{x} >= 'A'  AND {x} <= 'C' " }, { "A", "", "{x} >= 'A' " },
        { "", "C", "{x} <= 'C' " }, { "CAF*", "", " ({x} LIKE 'CAF*' )" },
        { "A*", "B*", " ({x} LIKE 'A*'  OR {x} LIKE 'B*' )" },
        { "A*", "M", " ({x} LIKE 'A*'  AND {x} <= 'M' )" },
        { "A", "M*", "{x} >= 'A'  AND {x} LIKE 'M*' " }, // a pattern only above: no parentheses
        { "a", "A", "{x} >= 'a'  AND {x} <= 'A' " }, // equal ignoring case passes
        { "D'Angelo", "", "{x} >= 'D''Angelo' " }, // the apostrophe stays inside the text
    };
    for (const Fila& fila : filas) {
        EXPECT_EQ(arma({ texto(fila.desde, fila.hasta) }), QString::fromUtf8(fila.esperado))
            << fila.desde << " / " << fila.hasta;
    }
}

TEST(FormulaSeleccion, wraps_text_fields_in_trims_doubles_in_tonumber_and_writes_date_literals)
{
    FiltroSeleccion recortado = texto("A", "");
    // Clearing the flag makes the builder trim the field on both sides before it compares.
    recortado.SinRecorte = 0;
    const struct
    {
        FiltroSeleccion fila;
        const char* esperado;
    } filas[] = {
        { recortado, "TrimLeft(TrimRight({x})) >= 'A' " },
        { { "10", "20", "{x}", adDouble, 0, {} }, "tonumber({x}) >= 10  AND tonumber({x}) <= 20 " },
        // Equal bounds are one value, not a range upside down.
        { { "5", "5", "{x}", adDouble, 0, {} }, "tonumber({x}) >= 5  AND tonumber({x}) <= 5 " },
        { { "01/03/2024", "31/03/2024", "{f}", adDate, 0, {} },
            "{f} >= Date(2024,03,01)  AND {f} <= Date(2024,03,31) " },
        { { "01/03/2024", "", "{f}", adDate, 0, {} }, "{f} >= Date(2024,03,01) " },
    };
    for (const auto& f : filas)
        EXPECT_EQ(arma({ f.fila }), QLatin1String(f.esperado));
}

// An empty connector joins with AND. A given connector is copied as written, with its own case and
// spaces.
TEST(FormulaSeleccion, joins_rows_with_their_connector_as_written)
{
    EXPECT_EQ(arma({ texto("1", "", "{a}"), texto("", "9", "{b}") }),
        QStringLiteral("{a} >= '1'  AND {b} <= '9' "));
    EXPECT_EQ(arma({ texto("1", "", "{a}"), texto("", "9", "{b}", " or ") }),
        QStringLiteral("{a} >= '1'  or {b} <= '9' "));
    // The first contributing row's connector only gets checked.
    EXPECT_EQ(arma({ texto("", "", "{a}", "OR"), texto("1", "", "{b}", "OR") }),
        QStringLiteral("{b} >= '1' "));
    // Bounds that are empty or only spaces add nothing. With no condition left the formula becomes
    // empty rather than the marker, so the call succeeded.
    EXPECT_EQ(arma({ texto("", "", "{a}"), texto(" ", "", "{b}") }), QString());
}

// Each bad row comes after two good rows, so a refusal must drop the conditions already built. 9
// to 10 as small integers passes because the bounds compare as numbers. 1,5 against 1.25 as
// doubles is refused: the comma is read as a decimal point, and 1.5 is above 1.25.
TEST(FormulaSeleccion, refuses_the_first_bad_row_and_leaves_the_formula_alone)
{
    struct Caso
    {
        FiltroSeleccion fila;
        const char* mensaje;
    };
    const Caso casos[] = {
        { texto("", "", "{x}", "XOR"), "Operador logico incorrecto" },
        { texto("b", "A", "{x}"), "Desde Mayor que Hasta, Campo : {x}" },
        { FiltroSeleccion { "01/04/2024", "31/03/2024", "{f}", adDate, 0, QString() },
            "Fecha Desde Mayor que Hasta , Campo : {f}" },
        { FiltroSeleccion { "01/03/2024", "xx", "{f}", adDate, 0, QString() },
            "Fecha Desde Incorrecta , Campo : {f}" },
        { FiltroSeleccion { "", "32/13/2024", "{f}", adDate, 0, QString() },
            "Fecha Desde Incorrecta , Campo : {f}" },
        // A lone lower date is not range checked but must be a date.
        { FiltroSeleccion { "mañana", "", "{f}", adDate, 0, QString() },
            "Fecha Desde Incorrecta , Campo : {f}" },
        { FiltroSeleccion { "9", "10", "{n}", adSmallInt, 0, QString() }, nullptr },
        { FiltroSeleccion { "11", "10", "{n}", adSmallInt, 0, QString() },
            "Desde Mayor que Hasta, Campo : {n}" },
        { FiltroSeleccion { "1,5", "1.25", "{n}", adDouble, 0, QString() },
            "Desde Mayor que Hasta, Campo : {n}" },
    };
    for (const Caso& caso : casos) {
        // A separate marker shows whether the message was written at all.
        QString mensaje = QStringLiteral("<sin mensaje>");

        const QString formula
            = arma({ texto("A", "", "{a}"), texto("B", "", "{b}"), caso.fila }, &mensaje);

        if (caso.mensaje) {
            EXPECT_EQ(formula, QStringLiteral("<sin tocar>")) << caso.mensaje;
            EXPECT_EQ(mensaje, QString::fromUtf8(caso.mensaje));
        } else {
            // A valid row must not touch the message.
            EXPECT_EQ(mensaje, QStringLiteral("<sin mensaje>"));
        }
    }
}
