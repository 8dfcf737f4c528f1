/*
 * Checks Plantillas, which saves a form's settings as named templates for a window, lists them in
 * the form's CboPlantilla combo and deletes them. The fixture adds entradas(), which reads the
 * combo's items, and graba(), which types a name into the combo and saves the template. Stored
 * rows are looked up through filasGuardadas, with keys made of the window, the form and the
 * template name.
 */
#include "pricelists/Plantillas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "ConfigFormDemo.h"
#include "support/QtPrinters.h"
#include "support/FakeDialogs.h"
#include "support/TestEnvironment.h"

using testsupport::FrmPrueba;

namespace {

// Window name under which every template in these tests is saved, except the one saved for
// "FrmOtra".
const QString Ventana = QStringLiteral("FrmPrueba");

class PlantillasDemo : public testsupport::ConfigFormDemo
{
protected:
    static QStringList entradas(const QComboBox* caja)
    {
        QStringList lista;
        for (int i = 0; i < caja->count(); ++i)
            lista.append(caja->itemText(i));
        return lista;
    }

    // ASSERT_TRUE inside this void helper ends only the helper on failure, not the calling test.
    void graba(FrmPrueba& form, const QString& nombre)
    {
        form.CboPlantilla->setEditText(nombre);
        ASSERT_TRUE(Plantillas::GrabaPlantillaForm(Ventana, &form));
    }
};

} // namespace

TEST_F(PlantillasDemo, saved_templates_are_listed_and_the_box_keeps_the_name_just_saved)
{
    FrmPrueba form;
    graba(form, QStringLiteral("Mayoristas"));
    graba(form, QStringLiteral("D'Angelo y Cía"));
    // A template of another window never shows up here.
    FrmPrueba otra;
    otra.setObjectName(QStringLiteral("FrmOtra"));
    otra.CboPlantilla->setEditText(QStringLiteral("Ajena"));
    // Saved under a different window name, this template must not appear in FrmPrueba's combo.
    Plantillas::GrabaPlantillaForm(QStringLiteral("FrmOtra"), &otra);

    EXPECT_EQ(entradas(form.CboPlantilla),
        (QStringList { QStringLiteral("D'Angelo y Cía"), QStringLiteral("Mayoristas") }));
    // After saving, the combo's text stays on the last name saved. Reloading the combo resets it
    // to "General".
    EXPECT_EQ(form.CboPlantilla->currentText(), QStringLiteral("D'Angelo y Cía"));
    Plantillas::CargaComboPlantillas(Ventana, &form);
    EXPECT_EQ(form.CboPlantilla->currentText(), QStringLiteral("General"));
}

TEST_F(PlantillasDemo, a_blank_name_does_nothing_on_the_button_and_is_refused_in_the_menu)
{
    // Both the empty name and a name of only blanks are tried.
    for (const QString& nombre : { QString(), QStringLiteral("   ") }) {
        FrmPrueba form;
        form.CboPlantilla->setEditText(nombre);
        testsupport::messages().clear();

        // The button returns false and shows no message box.
        EXPECT_FALSE(Plantillas::BotonPlantilla(Ventana, &form));
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        // The queued Ok answers the one message box the menu's "Grabar" action shows.
        testsupport::messages().answer(Msg::Ok);
        EXPECT_FALSE(Plantillas::MenuPlantilla(QStringLiteral("Grabar"), Ventana, &form));

        ASSERT_EQ(testsupport::messages().shown().size(), 1);
        const testsupport::ShownBox& caja = testsupport::messages().shown().first();
        EXPECT_EQ(caja.text, QStringLiteral("Debe seleccionar una plantilla"));
        EXPECT_EQ(caja.title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(caja.style, Msg::Information);
        // Nothing is stored under the blank name's key.
        EXPECT_TRUE(filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@") + nombre).isEmpty());
    }
}

TEST_F(PlantillasDemo, a_name_with_leading_blanks_is_saved_as_typed_but_deleted_trimmed)
{
    FrmPrueba form;
    graba(form, QStringLiteral("  Ofertas"));
    graba(form, QStringLiteral("D'Angelo"));

    form.CboPlantilla->setEditText(QStringLiteral("  Ofertas"));
    // The save keeps the leading blanks, but the delete trims them, so the "  Ofertas" template
    // survives.
    Plantillas::BorraPlantillaForm(Ventana, &form);
    form.CboPlantilla->setEditText(QStringLiteral("D'Angelo"));
    Plantillas::BorraPlantillaForm(Ventana, &form);

    EXPECT_FALSE(filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@  Ofertas")).isEmpty());
    EXPECT_TRUE(filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@D'Angelo")).isEmpty());
}
