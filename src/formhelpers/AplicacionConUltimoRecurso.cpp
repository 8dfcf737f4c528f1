#include "formhelpers/AplicacionConUltimoRecurso.h"

#include "platform/ErrorNoPrevisto.h"
#include "platform/MessageDialog.h"
#include "platform/Service.h"

AplicacionConUltimoRecurso::AplicacionConUltimoRecurso(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool AplicacionConUltimoRecurso::notify(QObject* receptor, QEvent* evento)
{
    return atrapaErrorNoPrevisto([&] { return QApplication::notify(receptor, evento); },
        [this](const QString& texto) { termina(texto); });
}

void AplicacionConUltimoRecurso::termina(const QString& texto)
{
    // The box runs a loop of its own: an error of an event it dispatches is not told over the
    // first one, whose end is on its way.
    if (m_terminando)
        return;
    m_terminando = true;
    const QString mensaje = cuentaErrorNoPrevisto(texto);
    if (Service<MessageDialog>::installed())
        MsgBox(mensaje, Msg::Critical, QStringLiteral("Rp_Tarifolio"));
    // The main loop, not yet running while the window loads, would not end by leaving loops.
    terminaPorErrorNoPrevisto();
}
