/*
 * Tests of the Controles form helpers. They cover finding a control in a list by its data field,
 * turning Enter into a move to the next field, and mapping Qt key, modifier and button values to
 * the codes the handlers take. They also check that only a top-level window gets centred. Each
 * test builds its own widgets and a fresh Controles, so no state passes between tests.
 */
#include "formhelpers/Controles.h"

#include <QApplication>
#include <QScreen>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(Controles, IndiceControl_finds_the_member_by_data_field_ignoring_case)
{
    QWidget form;
    QList<QLineEdit*> txtfields;
    const char* fields[] = { "ListaDesde", "Nombre", "FamiliaDesde" };
    for (int i = 0; i < 3; ++i) {
        auto* box = new QLineEdit(&form);
        box->setObjectName(QStringLiteral("txtfields_%1").arg(i));
        box->setProperty("DataField", QString::fromLatin1(fields[i]));
        // The Index property is 10 plus the list position, so a match can be told apart from a
        // position: "familiadesde" matches the third box and yields 12, not 2.
        box->setProperty("Index", i + 10);
        txtfields.append(box);
    }
    Controles controles;
    int index = 0;

    controles.IndiceControl(QStringLiteral("familiadesde"), txtfields, "DataField", index);

    EXPECT_EQ(index, 12);
    EXPECT_EQ(controles.IndiceControl(QStringLiteral("NOMBRE"), txtfields), 11);
    EXPECT_EQ(controles.IndiceControl(QStringLiteral("Otro"), txtfields), -1);
}

TEST(Controles, Enter_moves_to_the_next_field_and_is_consumed)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    layout->addWidget(first);
    layout->addWidget(second);
    form.show();
    // Focus only lands in a shown, active window, so the form is shown and made active before the
    // focus is checked.
    QApplication::setActiveWindow(&form);
    first->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), first);
    Controles controles;
    int key = VbKey::Return;
    int other = VbKey::F5;
    int character = VbKey::Return;

    // The Return press moves focus and is zeroed both here and in FiltraTecla, so it goes no
    // further; a key the helper does not handle, F5, comes back unchanged.
    controles.TeclaAbajo(key);
    controles.TeclaAbajo(other);
    controles.FiltraTecla(second, character);

    EXPECT_EQ(key, 0);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(other, VbKey::F5);
    EXPECT_EQ(character, 0);
}

TEST(Controles, handler_arguments_from_qt_keys_modifiers_and_buttons)
{
    // Qt's key | the handlers' key code
    const std::pair<int, int> keys[] = {
        { Qt::Key_Return, VbKey::Return },
        { Qt::Key_Enter, VbKey::Return },
        { Qt::Key_F3, VbKey::F3 },
        { Qt::Key_F12, VbKey::F12 },
        { Qt::Key_A, 'A' },
        { Qt::Key_7, '7' },
        { Qt::Key_Down, VbKey::Down },
        { Qt::Key_Comma, 0 },
    };
    for (const auto& [qtKey, keyCode] : keys)
        EXPECT_EQ(VbKey::fromQt(qtKey), keyCode) << qtKey;

    EXPECT_EQ(VbKey::shiftFromQt(Qt::NoModifier), 0);
    EXPECT_EQ(VbKey::shiftFromQt(Qt::ShiftModifier), 1);
    // The expected values add up one per modifier: Shift 1, Control 2, Alt 4. Control with Alt
    // gives 6, and the keypad flag adds nothing, so Shift, Control and keypad give 3.
    EXPECT_EQ(VbKey::shiftFromQt(Qt::ControlModifier | Qt::AltModifier), 6);
    EXPECT_EQ(VbKey::shiftFromQt(Qt::ShiftModifier | Qt::ControlModifier | Qt::KeypadModifier), 3);

    EXPECT_EQ(VbKey::buttonFromQt(Qt::LeftButton), 1);
    EXPECT_EQ(VbKey::buttonFromQt(Qt::RightButton), 2);
    EXPECT_EQ(VbKey::buttonFromQt(Qt::MiddleButton), 4);
    EXPECT_EQ(VbKey::buttonFromQt(Qt::BackButton), 0);
}

// A window of its own is centred on its screen; a control inside a window stays where it is.
TEST(Controles, PreparaVentana_centres_only_a_window_of_its_own)
{
    QWidget ventana;
    ventana.resize(200, 100);
    auto* control = new QWidget(&ventana);
    Controles controles;

    controles.PreparaVentana(&ventana);
    controles.PreparaVentana(control);

    EXPECT_EQ(ventana.frameGeometry().center(), ventana.screen()->availableGeometry().center());
    EXPECT_EQ(control->pos(), QPoint(0, 0));
}
