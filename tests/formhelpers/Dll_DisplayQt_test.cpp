/*
 * Tests of the progress banner behind Dll_DisplayQt. CartelInicio opens it with a title, an
 * animation timer and an optional cancel button. CartelMostrar fills its three lines and reports a
 * cancel request, while Siempre_Visible and modal dialogs switch its stay-on-top hint.
 * CartelCerrar drops it, after which formulario() returns null. Each test gets a fresh display
 * from the fixture, and formulario() exposes the banner so its widgets can be checked by object
 * name.
 */
#include "formhelpers/Dll_DisplayQt.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "formhelpers/Lbf_CtrlDisplay.h"

namespace {

class Dll_DisplayTest : public ::testing::Test
{
protected:
    Dll_DisplayQt display;
};

TEST_F(Dll_DisplayTest, opens_on_top_with_its_caption_and_its_frames_turning)
{
    display.CartelInicio(QStringLiteral("Conectando Base de Datos"), 0);

    // formulario() is null while no banner exists, so the ASSERT stops the test before any
    // dereference.
    Lbf_CtrlDisplay* cartel = display.formulario();
    ASSERT_NE(cartel, nullptr);
    EXPECT_TRUE(cartel->isVisible());
    EXPECT_TRUE(cartel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(cartel->windowTitle(), QStringLiteral("Conectando Base de Datos"));
    EXPECT_EQ(cartel->findChild<QLabel*>(QStringLiteral("LblTitulo"))->text(),
        QStringLiteral("Conectando Base de Datos"));
    EXPECT_TRUE(cartel->Timer1()->isActive());

    // Siempre_Visible switches the stay-on-top hint and keeps the place.
    const QPoint lugar = cartel->pos();
    // Changing a Qt window's flags hides it, so the test checks that the banner is still visible
    // and in the same place after the hint is removed.
    display.Siempre_Visible(false);
    EXPECT_FALSE(cartel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(cartel->isVisible());
    EXPECT_EQ(cartel->pos(), lugar);
    display.Siempre_Visible(true);
    EXPECT_TRUE(cartel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(Dll_DisplayTest, omitted_lines_stay_and_null_shows_empty)
{
    // Lines shown before the banner opens make a hidden one.
    display.CartelMostrar(QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres"));
    // CartelInicio below shows this same banner object, which keeps the lines "dos" and "tres"
    // given before it opened.
    Lbf_CtrlDisplay* cartel = display.formulario();
    ASSERT_NE(cartel, nullptr);
    EXPECT_FALSE(cartel->isVisible());
    display.CartelInicio(QStringLiteral("Generando Reporte"), 0);

    display.CartelMostrar(QStringLiteral("otro"));
    EXPECT_EQ(
        cartel->findChild<QLabel*>(QStringLiteral("LblCtrol_0"))->text(), QStringLiteral("otro"));
    EXPECT_EQ(cartel->LblCtrol(1)->text(), QStringLiteral("dos"));
    EXPECT_EQ(cartel->LblCtrol(2)->text(), QStringLiteral("tres"));

    // std::nullopt leaves a line as it was, Value::null() empties it, and a number shows as its
    // text.
    display.CartelMostrar(std::nullopt, Value::null(), Value(qint32(42)));
    EXPECT_EQ(cartel->LblCtrol(0)->text(), QStringLiteral("otro"));
    EXPECT_EQ(cartel->LblCtrol(1)->text(), QString());
    EXPECT_EQ(cartel->LblCtrol(2)->text(), QStringLiteral("42"));
}

TEST_F(Dll_DisplayTest, cancel_shown_only_when_allowed_and_its_request_lasts_until_closed)
{
    // The cancel button is shown only when allowed.
    const std::pair<int, bool> casos[] = { { 0, false }, { 1, true }, { -1, true }, { 7, true } };
    // Any nonzero permission shows the button, negative ones too; only 0 hides it.
    for (const auto& [permiteCancelar, visible] : casos) {
        display.CartelInicio(QStringLiteral("x"), permiteCancelar);
        auto* boton
            = display.formulario()->findChild<QPushButton*>(QStringLiteral("CmdDisplayCancelar"));
        ASSERT_NE(boton, nullptr);
        EXPECT_EQ(boton->isVisible(), visible) << permiteCancelar;
        display.CartelCerrar();
    }

    display.CartelInicio(QStringLiteral("Generando Reporte"), 1);
    // The operator's click waits in the event queue: each showing lets it through for the next.
    QMetaObject::invokeMethod(
        display.formulario()->findChild<QPushButton*>(QStringLiteral("CmdDisplayCancelar")),
        &QPushButton::click, Qt::QueuedConnection);
    // A true result marks a cancel request. This first call still returns false, because the
    // queued click is only handled during it. Later calls return true and the button reads
    // Abortado, and closing and reopening starts again with no request.
    EXPECT_FALSE(display.CartelMostrar());

    EXPECT_TRUE(display.CartelMostrar(QStringLiteral("a")));
    EXPECT_TRUE(display.CartelMostrar());
    EXPECT_EQ(display.formulario()->CmdDisplayCancelar()->text(), QStringLiteral("Abortado"));

    display.CartelCerrar();
    EXPECT_EQ(display.formulario(), nullptr);
    display.CartelInicio(QStringLiteral("Generando Reporte"), 1);
    EXPECT_FALSE(display.CartelMostrar());
}

TEST_F(Dll_DisplayTest, frames_follow_one_to_twelve_and_wrap)
{
    display.CartelInicio(QStringLiteral("x"), 0);
    Lbf_CtrlDisplay* cartel = display.formulario();
    const auto& cuadros = cartel->ImageList1();
    // Twelve different pictures of our own.
    for (int i = 1; i < Lbf_CtrlDisplay::Cuadros; ++i)
        EXPECT_NE(cuadros[i].toImage(), cuadros[0].toImage()) << i;
    // Before any tick the banner shows the first frame.
    EXPECT_EQ(cartel->Image1()->pixmap().cacheKey(), cuadros[0].cacheKey());

    // The first tick after opening shows frame 1 again, then 2 .. 12, then 1.
    const int esperados[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2 };
    for (int esperado : esperados) {
        // Each tick advances the counter, which is kept below Cuadros, so fourteen ticks run
        // through frames 1 to 12 and then wrap to 1 and 2.
        cartel->Timer1_Timer();
        EXPECT_EQ(cartel->Image1()->pixmap().cacheKey(), cuadros[esperado - 1].cacheKey())
            << esperado;
        EXPECT_LT(cartel->contador(), Lbf_CtrlDisplay::Cuadros);
    }
}

// A message box, or any window shown modally, goes above the banner while it shows.
TEST_F(Dll_DisplayTest, dialogs_shown_over_the_banner_go_above_it_and_take_the_keyboard)
{
    display.CartelInicio(QStringLiteral("Conectando Base de Datos"), 0);
    Lbf_CtrlDisplay* cartel = display.formulario();
    QMessageBox caja(QMessageBox::Critical, QStringLiteral("Atencion!"), QStringLiteral("x"));
    QWidget ventana;
    for (QWidget* encima : { static_cast<QWidget*>(&caja), &ventana }) {
        encima->setWindowModality(Qt::ApplicationModal);

        encima->show();
        // Events are processed so that the modal window's showing takes effect before the banner's
        // flags and the active window are read.
        QApplication::processEvents();

        EXPECT_FALSE(cartel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(cartel->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), encima);
        encima->hide();
        // Hiding the modal window gives the hint back without any event processing in between.
        EXPECT_TRUE(cartel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(cartel->isVisible());
    }
}

} // namespace
