/*
 * Checks the report button bar from the outside: each tool button emits BotonClick with its own
 * key, function keys press only the buttons that are usable, the keys appear in the tool tips, the
 * StyleBar property switches between raised and flat buttons, and keyboard focus shows under every
 * style sheet found in the styles folder. Buttons are looked up by the object name "boton" plus
 * the key, so the tests depend on that naming. A QSignalSpy on BotonClick records the emitted keys
 * in the order the clicks happen.
 */
#include "pricelists/TBarRep.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "formhelpers/Controles.h"

TEST(TBarRep, each_button_raises_its_key)
{
    TBarRep barra;
    // The spy keeps one argument list per emission; the key is the first argument, read back with
    // toString().
    QSignalSpy pulsados(&barra, &TBarRep::BotonClick);

    // Clicking in a fixed order lets one comparison check that every button emits and that each
    // emits its own key rather than a neighbour's.
    for (const char* clave : { "PANTALLA", "IMPRESORA", "MENSAJE", "CONSULTAR", "CERRAR" }) {
        auto* boton = barra.findChild<QToolButton*>(QStringLiteral("boton") + clave);
        // Stops before dereferencing a missing button; streaming the key names which one was not
        // found.
        ASSERT_NE(boton, nullptr) << clave;
        boton->click();
    }

    QStringList claves;
    for (const QList<QVariant>& pulso : pulsados)
        claves << pulso.at(0).toString();
    EXPECT_EQ(claves, (QStringList { "PANTALLA", "IMPRESORA", "MENSAJE", "CONSULTAR", "CERRAR" }));
}

TEST(TBarRep, hot_keys_press_usable_buttons_and_are_shown_in_the_tool_tips)
{
    TBarRep barra;
    QSignalSpy pulsados(&barra, &TBarRep::BotonClick);
    // With the lookup disabled, the F3 row proves that a key for an unusable button is neither
    // consumed nor signalled.
    barra.setConsultaHabilitada(false);
    const struct
    {
        int tecla;
        const char* clave; // "" nothing pressed
    } filas[] = {
        { VbKey::F5, "PANTALLA" },
        { VbKey::F6, "IMPRESORA" },
        { VbKey::F7, "MENSAJE" },
        { VbKey::F3, "" }, // the lookup button is not usable
        { VbKey::F10, "CERRAR" },
        { VbKey::Return, "" },
        { 'A', "" },
    };
    for (const auto& fila : filas) {
        pulsados.clear();
        // The key goes in through a copy because the test expects ProcesaTecla to set it to 0 when
        // it presses a button and to leave it alone otherwise.
        int tecla = fila.tecla;

        const bool pulsado = barra.ProcesaTecla(tecla);

        // An empty key marks a row where the call must return false, keep the key and emit
        // nothing.
        const bool espera = *fila.clave != '\0';
        EXPECT_EQ(pulsado, espera) << fila.tecla;
        EXPECT_EQ(tecla, espera ? 0 : fila.tecla);
        EXPECT_EQ(pulsados.size(), espera ? 1 : 0);
        // The size guard keeps at(0) off an empty spy when the previous expectation has already
        // failed.
        if (espera && pulsados.size() == 1) {
            EXPECT_EQ(pulsados.at(0).at(0).toString(), QLatin1String(fila.clave));
        }
    }
    // The lower-case "pantalla" expects boton() to find keys regardless of letter case.
    EXPECT_TRUE(
        barra.boton(QStringLiteral("pantalla"))->toolTip().endsWith(QStringLiteral("(F5)")));
    EXPECT_TRUE(barra.boton(QStringLiteral("CERRAR"))->toolTip().endsWith(QStringLiteral("(F10)")));

    // Enabling the lookup again must make F3 press it and be reported by the getter.
    barra.setConsultaHabilitada(true);
    int f3 = VbKey::F3;
    EXPECT_TRUE(barra.ProcesaTecla(f3));
    EXPECT_TRUE(barra.ConsultaHabilitada());
}

TEST(TBarRep, style_bar_zero_gives_standard_buttons_other_values_flat_ones)
{
    TBarRep barra;
    auto* boton = barra.findChild<QToolButton*>(QStringLiteral("botonPANTALLA"));
    ASSERT_NE(boton, nullptr);

    // The form look sets the property by name, with the workstation's setting.
    for (const qint64 estilo : { 0, 1 }) {
        // The value arrives as a qint64 variant through the property system, so the named property
        // must accept a 64-bit integer.
        barra.setProperty("StyleBar", QVariant::fromValue(estilo));
        EXPECT_EQ(barra.StyleBar(), estilo);
        // For example, 0 leaves autoRaise off (standard buttons) and 1 turns it on (flat buttons).
        EXPECT_EQ(boton->autoRaise(), estilo != 0);
    }
}

TEST(TBarRep, every_look_shows_which_button_the_keyboard_is_on)
{
    // Space presses the button that has the focus ("CERRAR" ends the program at once): the
    // operator must see which one it is, under every look a workstation may have.
    QDir estilos(QStringLiteral(RP_SHARE_DIR "/styles"));
    // The empty entry means the platform style with no sheet; the loop skips loading a file for
    // it.
    QStringList hojas { QString() }; // no look at all
    for (const QString& nombre : estilos.entryList({ QStringLiteral("*.cjstyles") }, QDir::Files))
        hojas << estilos.filePath(nombre);
    // This sheet lives in a subfolder and has another extension, so the glob misses it and it is
    // added by name.
    hojas << estilos.filePath(QStringLiteral("iTunes/Normalitunes.ini"));
    for (const QString& hoja : hojas) {
        QWidget ventana;
        if (!hoja.isEmpty()) {
            QFile archivo(hoja);
            ASSERT_TRUE(archivo.open(QIODevice::ReadOnly)) << hoja.toStdString();
            ventana.setStyleSheet(QString::fromUtf8(archivo.readAll()));
        }
        auto* capa = new QHBoxLayout(&ventana);
        auto* barra = new TBarRep(&ventana);
        // A standard push button is checked under the same sheet, and the line edit is where each
        // Shift+Tab walk starts.
        auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), &ventana);
        auto* campo = new QLineEdit(&ventana);
        capa->addWidget(barra);
        capa->addWidget(aceptar);
        capa->addWidget(campo);
        ventana.show();
        QApplication::setActiveWindow(&ventana);
        // Focus drawing can depend on the window being active, so the images are taken only after
        // activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));

        QList<QWidget*> botones { aceptar };
        for (const char* clave : { "PANTALLA", "CERRAR" })
            botones << barra->findChild<QToolButton*>(QStringLiteral("boton") + clave);
        for (QWidget* boton : botones) {
            // The image taken while the field holds the focus is the baseline for the same button.
            campo->setFocus();
            const QImage sinFoco = boton->grab().toImage();
            // Reached with the keyboard, as the operator does: Shift+Tab from the field.
            for (int i = 0; i < 10 && !boton->hasFocus(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            // Ten presses bound the walk; a button that never takes focus cannot be reached by
            // keyboard, and the image check would mean nothing.
            ASSERT_TRUE(boton->hasFocus()) << boton->objectName().toStdString();

            // Identical pixels with and without focus mean the sheet draws no focus mark on that
            // button.
            EXPECT_NE(boton->grab().toImage(), sinFoco)
                << hoja.toStdString() << " " << boton->objectName().toStdString();
        }
    }
}
