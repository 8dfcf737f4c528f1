#pragma once

#include <QString>

#include "platform/ErrorNoPrevisto.h"

// A tool's last handler: an error no step of the tool caught is told on its error output and the
// tool ends with a failure status (3), where it would abort without a word of what it was doing.
template <typename Cuerpo> int conUltimoRecurso(Cuerpo&& cuerpo) noexcept
{
    int salida = SalidaErrorNoPrevisto;
    atrapaErrorNoPrevisto(
        [&] {
            salida = cuerpo();
            return true;
        },
        [](const QString& texto) { cuentaErrorNoPrevisto(texto); });
    return salida;
}

// A tool's application (QCoreApplication or the one its work needs) whose event handlers end
// the tool as an error that reaches its main does: the line alone, status 3, at once.
template <typename Aplicacion> class AplicacionHerramienta final : public Aplicacion
{
public:
    AplicacionHerramienta(int& argc, char** argv)
        : Aplicacion(argc, argv)
    {
    }

    bool notify(QObject* receptor, QEvent* evento) override
    {
        return atrapaErrorNoPrevisto([&] { return Aplicacion::notify(receptor, evento); },
            [](const QString& texto) {
                cuentaErrorNoPrevisto(texto);
                terminaPorErrorNoPrevisto();
            });
    }
};
