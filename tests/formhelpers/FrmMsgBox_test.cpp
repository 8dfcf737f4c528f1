#include "formhelpers/FrmMsgBox.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QString mensaje(const FrmMsgBox& aviso)
{
    return aviso.findChild<QLabel*>(QStringLiteral("LblMensaje"))->text();
}

// The fields are set before the notice shows, and shown when it appears; it closes itself after
// the wait, of any length, or stays without one.
TEST(FrmMsgBox, shows_its_fields_waits_with_a_timer_and_aceptar_dismisses_and_clears)
{
    for (const int espera : { 2, 40, 0, -3 }) {
        FrmMsgBox aviso;
        aviso.Titulo = QStringLiteral("Aviso del mail");
        aviso.Mensaje = QStringLiteral("Mensaje Enviado correctamente");
        aviso.Espera = espera;

        aviso.show();

        EXPECT_EQ(aviso.windowTitle(), QStringLiteral("Aviso del mail"));
        EXPECT_EQ(mensaje(aviso), QStringLiteral("Mensaje Enviado correctamente"));
        EXPECT_EQ(aviso.TmrEspera()->isActive(), espera > 0) << espera;
        if (espera > 0) {
            EXPECT_TRUE(aviso.TmrEspera()->isSingleShot());
            EXPECT_EQ(aviso.TmrEspera()->interval(), espera * 1000);
            aviso.TmrEspera_Timer();
        }
        EXPECT_EQ(aviso.isVisible(), espera <= 0);
    }

    // Aceptar dismisses and clears, and a new legend shows at once.
    FrmMsgBox aviso;
    aviso.Espera = 5;
    aviso.show();
    aviso.Titulo = QStringLiteral("Nuevo");
    aviso.Mensaje = QStringLiteral("Texto");

    aviso.ActualizarLeyenda();
    EXPECT_EQ(aviso.windowTitle(), QStringLiteral("Nuevo"));
    EXPECT_EQ(mensaje(aviso), QStringLiteral("Texto"));
    aviso.findChild<QPushButton*>(QStringLiteral("CmdAceptar"))->click();

    EXPECT_FALSE(aviso.isVisible());
    EXPECT_FALSE(aviso.TmrEspera()->isActive());
    EXPECT_EQ(aviso.windowTitle(), QStringLiteral("ATENCION"));
    EXPECT_EQ(mensaje(aviso), QString());
}

} // namespace
