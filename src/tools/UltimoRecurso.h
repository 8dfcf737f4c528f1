#pragma once

#include <exception>

#include <QString>

#include "formhelpers/AplicacionConUltimoRecurso.h"

// A tool's last handler: an error no step of the tool caught is told on its error output and the
// tool ends with a failure status (3), where it would abort without a word of what it was doing.
// One thrown by an event handler is told the same way by AplicacionConUltimoRecurso.
template <typename Cuerpo> int conUltimoRecurso(Cuerpo&& cuerpo) noexcept
{
    try {
        return cuerpo();
    } catch (const std::exception& error) {
        AplicacionConUltimoRecurso::cuentaErrorNoPrevisto(QString::fromUtf8(error.what()));
    } catch (...) {
        AplicacionConUltimoRecurso::cuentaErrorNoPrevisto(QString());
    }
    return AplicacionConUltimoRecurso::Salida;
}
