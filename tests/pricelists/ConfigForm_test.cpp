/*
 * Tests that ConfigForm turns a window's controls into rows of control type, name, property, data
 * field and value, saves them under a key built from the window and either a template or the
 * logged-in user, and reads them back into another window. The fixture's helpers filasGuardadas,
 * insertaFila and ejecuta read, plant and change rows of TA_CONFIG_FORM, so tests can imitate rows
 * written by other programs or make the server refuse a write. The later tests drive Plantillas,
 * which saves, lists and deletes templates named in the CboPlantilla combo box and shows a message
 * when that name is blank.
 */
#include "pricelists/ConfigForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTreeView>

#include <gtest/gtest.h>

#include "ConfigFormDemo.h"
#include "platform/Twips.h"
#include "pricelists/Plantillas.h"
#include "support/FakeDialogs.h"
#include "support/QtPrinters.h"
#include "support/TestEnvironment.h"

using testsupport::FrmPrueba;

namespace {

// Joins each row's five fields with '|', so whole states compare as string lists; an empty field
// leaves two bars side by side, as in "TextBox|txtNota|Text||a ver".
QStringList texto(const QList<FilaConfigForm>& filas)
{
    QStringList lineas;
    for (const FilaConfigForm& f : filas)
        lineas.append(
            QStringList { f.TipoObjeto, f.Nombre, f.Propiedad, f.DataField, f.Valor }.join(u'|'));
    return lineas;
}

// A template argument; saving under it stores rows under the window name followed by this text,
// "FrmPrueba@FrmPrueba@Mayoristas", while an empty QString stores a plain state under "FrmPrueba".
const QString Plantilla = QStringLiteral("@FrmPrueba@Mayoristas");

const QString Ventana = QStringLiteral("FrmPrueba");

class ConfigFormStore : public testsupport::ConfigFormDemo
{
protected:
    // Saves the form's state as the template `nombre`.
    void graba(FrmPrueba& form, const QString& nombre)
    {
        // The template name is taken from the combo's edit text, so it must be set before the
        // save.
        form.CboPlantilla->setEditText(nombre);
        ASSERT_TRUE(Plantillas::GrabaPlantillaForm(Ventana, &form));
    }
};
using PlantillasDemo = ConfigFormStore;

} // namespace

// A template state lists controls in walking order and holds no window rows; a grid gives its page
// size, selected fields and then one ColWidth row per column, and a list view gives 1-based column
// positions.
TEST(ConfigForm, rows_follow_the_suites_layout_control_by_control)
{
    FrmPrueba form;
    form.txtfields[1]->setText(QStringLiteral("Tornillo"));
    form.txtNota->setText(QStringLiteral("a ver"));
    form.ChkCol[1]->setChecked(true);

    // Passing true adds list box contents: each item gives a List row followed by its Selected
    // row.
    const QStringList filas = texto(ConfigForm::filas(&form, Plantilla, true));

    const QStringList esperadas {
        // txtfields_0 holds the record's key (DataField "ID..."): never part of a state.
        QStringLiteral("TextBox|txtfields|Text|Nombre|Tornillo"),
        QStringLiteral("TextBox|txtNota|Text||a ver"),
        QStringLiteral("CheckBox|chkSuelto|Value||0"),
        // Array members are told apart by their index.
        QStringLiteral("CheckBox|ChkCol|Value|0|0"),
        QStringLiteral("CheckBox|ChkCol|Value|1|1"),
        QStringLiteral("OptionButton|OptOrden|Value|0|True"),
        QStringLiteral("OptionButton|OptOrden|Value|1|False"),
        // A single option button goes by its name.
        QStringLiteral("OptionButton|OptSolo|Value|OptSolo|False"),
        QStringLiteral("ComboBox|CmbCond|ListIndex||2"),
        QStringLiteral("ComboBox|CboPlantilla|ListIndex||-1"),
        QStringLiteral("ListBox|LstItems|List||L1"),
        QStringLiteral("ListBox|LstItems|Selected||False"),
        QStringLiteral("ListBox|LstItems|List||L2"),
        QStringLiteral("ListBox|LstItems|Selected||True"),
        QStringLiteral("ListView|ListView1|ColWidth|Codigo|900"),
        QStringLiteral("ListView|ListView1|ColWidth|Descripcion|3000"),
        QStringLiteral("ListView|ListView1|ColPosition|Codigo|1"),
        QStringLiteral("ListView|ListView1|ColPosition|Descripcion|2"),
        QStringLiteral("KzqDBGrid|GrdDatos|PageSize||20"),
        QStringLiteral("KzqDBGrid|GrdDatos|CamposSel|||CODIGO|"),
        QStringLiteral("KzqDBGrid|GrdDatos|ColWidth||750"),
        QStringLiteral("KzqDBGrid|GrdDatos|ColWidth||900"),
        QStringLiteral("KzqDBGrid|GrdDatos|ColWidth||1050"),
    };
    EXPECT_EQ(filas, esperadas);
}

// Same form read twice, once for a template and once for a plain state, so the two row lists
// differ only by what these rules add.
TEST(ConfigForm, list_contents_only_when_asked_and_window_rows_only_for_a_plain_state)
{
    FrmPrueba form;
    form.move(20, 30);
    form.resize(400, 500);

    const QStringList plantilla = texto(ConfigForm::filas(&form, Plantilla, false));
    const QStringList plano = texto(ConfigForm::filas(&form, QString(), false));

    EXPECT_FALSE(plantilla.join(u'\n').contains(QLatin1String("ListBox")));
    EXPECT_FALSE(plantilla.join(u'\n').contains(QLatin1String("FrmPrueba|")));
    // The four extra rows hold the geometry in twips: move(20, 30) and resize(400, 500) give Left
    // 300, Top 450, Width 6000 and Height 7500, that is 15 twips to a pixel here.
    ASSERT_EQ(plano.size(), plantilla.size() + 4);
    // The window's rows carry the data field of the last control walked (the grid's: none).
    EXPECT_EQ(plano.mid(plantilla.size()),
        (QStringList { QStringLiteral("FrmPrueba|FrmPrueba|Top||450"),
            QStringLiteral("FrmPrueba|FrmPrueba|Left||300"),
            QStringLiteral("FrmPrueba|FrmPrueba|Width||6000"),
            QStringLiteral("FrmPrueba|FrmPrueba|Height||7500") }));
}

// The cases cover an ID prefix, the names Codigo and Cuenta, a lower-case id prefix and one
// ordinary field, which alone is stored.
TEST(ConfigForm, key_field_rule_of_the_first_txtfields_member)
{
    struct Caso
    {
        const char* dataField;
        bool guardado;
    };
    const Caso casos[] = {
        { "IDArticulo", false },
        { "Codigo", false },
        { "Cuenta", false },
        { "Nombre", true },
        // The key rule holds in any letter case.
        { "idrubro", false },
    };
    for (const Caso& caso : casos) {
        FrmPrueba form;
        // The rule reads the DataField dynamic property of the first array member only.
        form.txtfields[0]->setProperty("DataField", QString::fromLatin1(caso.dataField));

        const QStringList filas = texto(ConfigForm::filas(&form, Plantilla, false));

        // When the key rule drops the member, the first row belongs to the next control, so the
        // prefix check fails.
        EXPECT_EQ(filas.first().startsWith(
                      QLatin1String("TextBox|txtfields|Text|") + QLatin1String(caso.dataField)),
            caso.guardado)
            << caso.dataField;
    }
}

TEST_F(ConfigFormStore, a_saved_state_comes_back_into_a_changed_window)
{
    FrmPrueba form;
    form.txtfields[1]->setText(QStringLiteral("  D'Angelo  "));
    form.chkSuelto->setChecked(true);
    form.OptOrden[1]->setChecked(true);
    form.CmbCond->setCurrentIndex(1);
    form.ListView1->header()->resizeSection(1, 150);
    // The text is stored as typed, padding included, as the last check of this test reads back.
    ASSERT_TRUE(ConfigForm::GuardaConfigForm(&form, Plantilla));

    FrmPrueba otra;
    // The saved CboPlantilla row holds ListIndex -1, which restoring skips, so the name typed here
    // has to survive.
    otra.CboPlantilla->setEditText(QStringLiteral("Mayoristas"));
    ASSERT_TRUE(ConfigForm::RecuperaConfigForm(&otra, Plantilla));

    // A text comes back trimmed.
    EXPECT_EQ(otra.txtfields[1]->text(), QStringLiteral("D'Angelo"));
    EXPECT_TRUE(otra.chkSuelto->isChecked() && otra.OptOrden[1]->isChecked());
    EXPECT_FALSE(otra.OptOrden[0]->isChecked());
    EXPECT_EQ(otra.CmbCond->currentIndex(), 1);
    // The column width travels as twips and comes back as the same 150 pixels.
    EXPECT_EQ(otra.ListView1->header()->sectionSize(1), 150);
    EXPECT_EQ(otra.CboPlantilla->currentText(), QStringLiteral("Mayoristas"));
    // A template is no user's: the rows carry an empty user.
    const QStringList filas = filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@Mayoristas"));
    ASSERT_FALSE(filas.isEmpty());
    // The first field of a stored row is the user, empty for a template, followed by the five row
    // fields.
    EXPECT_EQ(filas.first(), QStringLiteral("|TextBox|txtfields|Text|Nombre|  D'Angelo  "));
}

TEST_F(ConfigFormStore, saving_again_replaces_the_rows_of_its_key_only)
{
    FrmPrueba form;
    ASSERT_TRUE(ConfigForm::GuardaConfigForm(&form, Plantilla));
    // A plain state goes under the bare window name together with the logged-in user.
    ASSERT_TRUE(ConfigForm::GuardaConfigForm(&form, QString()));
    const int plantilla = filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@Mayoristas")).size();
    const int plano = filasGuardadas(QStringLiteral("FrmPrueba")).size();

    // Saving the template again deletes its own old rows first, so its count stays and the plain
    // rows are untouched.
    ASSERT_TRUE(ConfigForm::GuardaConfigForm(&form, Plantilla));

    EXPECT_EQ(filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@Mayoristas")).size(), plantilla);
    EXPECT_EQ(filasGuardadas(QStringLiteral("FrmPrueba")).size(), plano);
    // Plain rows carry the fixture's logged-in user as their first field.
    EXPECT_TRUE(
        filasGuardadas(QStringLiteral("FrmPrueba")).first().startsWith(QLatin1String("MARTA|")));
}

TEST_F(ConfigFormStore, a_failing_save_leaves_the_previous_rows_whole)
{
    FrmPrueba form;
    form.txtNota->setText(QStringLiteral("primera"));
    ASSERT_TRUE(ConfigForm::GuardaConfigForm(&form, Plantilla));
    const QStringList antes = filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@Mayoristas"));
    // The server refuses one row in the middle of the save, after the old rows were deleted: a
    // row of another user under the same key takes the one place an option may have.
    insertaFila(QStringLiteral("FrmPrueba@FrmPrueba@Mayoristas"), QStringLiteral("OTRO"),
        QStringLiteral("OptionButton"), QStringLiteral("OptSolo"), QStringLiteral("Value"),
        QStringLiteral("OptSolo"), QStringLiteral("True"));
    // The unique index lets only one row per key say OptSolo is True, and the planted row already
    // does.
    ejecuta(QStringLiteral("CREATE UNIQUE INDEX UnaOpcion ON TA_CONFIG_FORM (FORMULARIO) "
                           "WHERE NOMBRE = 'OptSolo' AND VALOR = 'True'"));
    // Checking OptSolo makes the save write a second OptSolo True row under the key, which the
    // index rejects partway through.
    form.OptSolo->setChecked(true);
    form.txtNota->setText(QStringLiteral("segunda"));

    EXPECT_FALSE(ConfigForm::GuardaConfigForm(&form, Plantilla));

    const QStringList despues = filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@Mayoristas"));
    // The old rows must still be there in order, so the delete and the inserts of a save succeed
    // or fail together.
    EXPECT_EQ(despues.mid(0, antes.size()).join(u'\n'), antes.join(u'\n'));
    // The one extra row is the other user's planted row.
    EXPECT_EQ(despues.size(), antes.size() + 1);
    FrmPrueba otra;
    // Restoring reads the first txtNota row, which is still the value from the earlier save.
    ConfigForm::RecuperaConfigForm(&otra, Plantilla);
    EXPECT_EQ(otra.txtNota->text(), QStringLiteral("primera"));
}

TEST_F(ConfigFormStore, rows_written_by_the_suites_other_programs_apply)
{
    const QString clave = QStringLiteral("FrmPrueba@FrmPrueba@Otra");
    // Another program upper-cases nothing but pads its key columns and writes Spanish booleans.
    insertaFila(clave, QString(), QStringLiteral("TextBox"), QStringLiteral("txtfields   "),
        QStringLiteral("Text"), QStringLiteral("NOMBRE"), QStringLiteral("Clavos "));
    // The data field "1" selects ChkCol[1]; the upper-case type still matches a check box.
    insertaFila(clave, QString(), QStringLiteral("CHECKBOX"), QStringLiteral("ChkCol"),
        QStringLiteral("Value"), QStringLiteral("1"), QStringLiteral("1"));
    // "Verdadero" counts as true for an option button.
    insertaFila(clave, QString(), QStringLiteral("OptionButton"), QStringLiteral("OptSolo"),
        QStringLiteral("Value"), QStringLiteral("OptSolo"), QStringLiteral("Verdadero"));
    // The first row of a property counts.
    insertaFila(clave, QString(), QStringLiteral("TextBox"), QStringLiteral("txtNota"),
        QStringLiteral("Text"), QString(), QStringLiteral("primera"));
    insertaFila(clave, QString(), QStringLiteral("TextBox"), QStringLiteral("txtNota"),
        QStringLiteral("Text"), QString(), QStringLiteral("segunda"));
    FrmPrueba form;

    // The key searched is the window name followed by this text, the same key the rows above were
    // planted under.
    ASSERT_TRUE(ConfigForm::RecuperaConfigForm(&form, QStringLiteral("@FrmPrueba@Otra")));

    EXPECT_EQ(form.txtfields[1]->text(), QStringLiteral("Clavos"));
    EXPECT_TRUE(form.ChkCol[1]->isChecked() && form.OptSolo->isChecked());
    EXPECT_FALSE(form.ChkCol[0]->isChecked());
    EXPECT_EQ(form.txtNota->text(), QStringLiteral("primera"));
}

TEST_F(ConfigFormStore, combo_index_zero_is_applied_and_minus_one_or_out_of_range_is_not)
{
    struct Caso
    {
        const char* valor;
        int esperado;
    };
    // The form starts on index 2.
    const Caso casos[] = { { "0", 0 }, { "1", 1 }, { "-1", 2 }, { "7", 2 } };
    for (const Caso& caso : casos) {
        // Emptied each round so only this case's two rows exist.
        ejecuta(QStringLiteral("DELETE FROM TA_CONFIG_FORM"));
        insertaFila(QStringLiteral("FrmPrueba@FrmPrueba@x"), QString(), QStringLiteral("ComboBox"),
            QStringLiteral("CmbCond"), QStringLiteral("ListIndex"), QString(),
            QString::fromLatin1(caso.valor));
        // A value that cannot be applied costs its own control only.
        insertaFila(QStringLiteral("FrmPrueba@FrmPrueba@x"), QString(), QStringLiteral("TextBox"),
            QStringLiteral("txtNota"), QStringLiteral("Text"), QString(), QStringLiteral("sigue"));
        FrmPrueba form;

        ConfigForm::RecuperaConfigForm(&form, QStringLiteral("@FrmPrueba@x"));

        EXPECT_EQ(form.CmbCond->currentIndex(), caso.esperado) << caso.valor;
        EXPECT_EQ(form.txtNota->text(), QStringLiteral("sigue")) << caso.valor;
    }
}

TEST_F(ConfigFormStore, restoring_another_windows_state_changes_nothing_and_a_filter_narrows)
{
    FrmPrueba form;
    form.txtNota->setText(QStringLiteral("guardada"));
    form.txtfields[1]->setText(QStringLiteral("guardada"));
    ASSERT_TRUE(ConfigForm::GuardaConfigForm(&form, Plantilla));

    FrmPrueba otra;
    // Renamed, the window no longer matches the key the rows were saved under, so nothing is
    // restored into it.
    otra.setObjectName(QStringLiteral("FrmOtra"));
    ConfigForm::RecuperaConfigForm(&otra, Plantilla);
    EXPECT_TRUE(otra.txtNota->text().isEmpty());

    FrmPrueba filtrada;
    // The filter names a control regardless of letter case and limits the restore to that control.
    ConfigForm::RecuperaConfigForm(&filtrada, Plantilla, QStringLiteral("TXTNOTA"));
    EXPECT_EQ(filtrada.txtNota->text(), QStringLiteral("guardada"));
    EXPECT_TRUE(filtrada.txtfields[1]->text().isEmpty());
}

TEST_F(ConfigFormStore, a_grid_gets_its_widths_in_order_and_the_last_one_set_hidden)
{
    const QString clave = QStringLiteral("FrmPrueba@FrmPrueba@g");
    // Width rows are applied to columns 0, 1 and 2 in the order they were written.
    for (const char* ancho : { "1500", "3000", "4500" })
        insertaFila(clave, QString(), QStringLiteral("KzqDBGrid"), QStringLiteral("GrdDatos"),
            QStringLiteral("ColWidth"), QString(), QString::fromLatin1(ancho));
    insertaFila(clave, QString(), QStringLiteral("KzqDBGrid"), QStringLiteral("GrdDatos"),
        QStringLiteral("PageSize"), QString(), QStringLiteral(" 50 "));
    FrmPrueba form;

    ConfigForm::RecuperaConfigForm(&form, QStringLiteral("@FrmPrueba@g"));

    // Widths are converted from twips; the last column set ends at 0, hidden.
    EXPECT_EQ((QList<int> { form.GrdDatos->columnWidth(0), form.GrdDatos->columnWidth(1),
                  form.GrdDatos->columnWidth(2) }),
        (QList<int> { Twips::toPixels(1500), Twips::toPixels(3000), 0 }));
    // The page size is trimmed before it is set.
    EXPECT_EQ(form.GrdDatos->property("PageSize").toString(), QStringLiteral("50"));
}

TEST_F(ConfigFormStore, a_plain_state_brings_the_window_back_onto_the_screen)
{
    FrmPrueba form;
    form.move(10, 10);
    form.resize(400, 400);
    ASSERT_TRUE(ConfigForm::GuardaConfigForm(&form, QString()));
    // A left edge far off the screen and a width too small to use are planted to test the limits
    // applied on restore.
    ejecuta(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '999999' WHERE PROPIEDAD = 'Left'"));
    ejecuta(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '2000' WHERE PROPIEDAD = 'Width'"));
    ejecuta(QStringLiteral("UPDATE TA_CONFIG_FORM SET VALOR = '4500' WHERE PROPIEDAD = 'Top'"));

    FrmPrueba otra;
    ConfigForm::RecuperaConfigForm(&otra, QString());
    // The off-screen left edge is pulled back to 0 and the top is kept as saved.
    EXPECT_EQ(otra.x(), 0);
    EXPECT_EQ(otra.y(), Twips::toPixels(4500));
    // The planted 2000-twip width comes back as 3500 twips.
    EXPECT_EQ(otra.width(), Twips::toPixels(3500));

    // A fixed dialog gets its place back and keeps its size.
    FrmPrueba fija;
    // With BorderStyle 3 only the position is restored, not the size.
    fija.setProperty("BorderStyle", 3);
    fija.resize(300, 300);
    ConfigForm::RecuperaConfigForm(&fija, QString());
    EXPECT_EQ(fija.width(), 300);
    EXPECT_EQ(fija.y(), Twips::toPixels(4500));

    // Another user's state is not this one's.
    m_inicio.gUsuarioLogeado = QStringLiteral("PEDRO");
    FrmPrueba ajena;
    ajena.move(5, 5);
    ConfigForm::RecuperaConfigForm(&ajena, QString());
    EXPECT_EQ(ajena.x(), 5);
}

TEST_F(PlantillasDemo, saved_templates_are_listed_and_the_box_keeps_the_name_just_saved)
{
    FrmPrueba form;
    graba(form, QStringLiteral("Mayoristas"));
    graba(form, QStringLiteral("D'Angelo y Cía"));
    // A template of another window never shows up here.
    FrmPrueba otra;
    otra.setObjectName(QStringLiteral("FrmOtra"));
    otra.CboPlantilla->setEditText(QStringLiteral("Ajena"));
    // A template saved for another window, used to check that the listing filters by window.
    Plantillas::GrabaPlantillaForm(QStringLiteral("FrmOtra"), &otra);

    QStringList entradas;
    for (int i = 0; i < form.CboPlantilla->count(); ++i)
        entradas << form.CboPlantilla->itemText(i);
    // The combo holds only this window's templates, the apostrophe name before Mayoristas.
    EXPECT_EQ(
        entradas, (QStringList { QStringLiteral("D'Angelo y Cía"), QStringLiteral("Mayoristas") }));
    // After a save the box keeps showing the name just saved.
    EXPECT_EQ(form.CboPlantilla->currentText(), QStringLiteral("D'Angelo y Cía"));
    Plantillas::CargaComboPlantillas(Ventana, &form);
    // Reloading the combo box resets its shown text to "General".
    EXPECT_EQ(form.CboPlantilla->currentText(), QStringLiteral("General"));
}

TEST_F(PlantillasDemo, a_blank_name_does_nothing_on_the_button_and_is_refused_in_the_menu)
{
    // An empty name and a name of blanks alone both count as blank.
    for (const QString& nombre : { QString(), QStringLiteral("   ") }) {
        FrmPrueba form;
        form.CboPlantilla->setEditText(nombre);
        testsupport::messages().clear();

        // The button refuses silently: it returns false and shows no message box.
        EXPECT_FALSE(Plantillas::BotonPlantilla(Ventana, &form));
        EXPECT_TRUE(testsupport::messages().shown().isEmpty());
        // The reply is queued first so the fake message box has an answer when the menu shows it.
        testsupport::messages().answer(Msg::Ok);
        EXPECT_FALSE(Plantillas::MenuPlantilla(QStringLiteral("Grabar"), Ventana, &form));

        ASSERT_EQ(testsupport::messages().shown().size(), 1);
        const testsupport::ShownBox& caja = testsupport::messages().shown().first();
        EXPECT_EQ(caja.text, QStringLiteral("Debe seleccionar una plantilla"));
        EXPECT_EQ(caja.title, QStringLiteral("Aviso al Operador"));
        EXPECT_EQ(caja.style, Msg::Information);
        // Nothing is stored under a key ending in the blank name.
        EXPECT_TRUE(filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@") + nombre).isEmpty());
    }
}

TEST_F(PlantillasDemo, a_name_with_leading_blanks_is_saved_as_typed_but_deleted_trimmed)
{
    FrmPrueba form;
    // The stored key keeps the leading blanks exactly as typed.
    graba(form, QStringLiteral("  Ofertas"));
    graba(form, QStringLiteral("D'Angelo"));

    form.CboPlantilla->setEditText(QStringLiteral("  Ofertas"));
    // Deleting trims the name, so it looks for "Ofertas", finds no rows and leaves the padded
    // template in place.
    Plantillas::BorraPlantillaForm(Ventana, &form);
    form.CboPlantilla->setEditText(QStringLiteral("D'Angelo"));
    Plantillas::BorraPlantillaForm(Ventana, &form);

    EXPECT_FALSE(filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@  Ofertas")).isEmpty());
    // The name with an apostrophe is deleted, so the quote inside it causes no trouble when the
    // name is used in the delete.
    EXPECT_TRUE(filasGuardadas(QStringLiteral("FrmPrueba@FrmPrueba@D'Angelo")).isEmpty());
}
