#pragma once

#include <exception>

#include <QString>

#include "platform/ErrorNoPrevisto.h"

// A tool's last handler: an error no step of the tool caught is told on its error output and the
// tool ends with a failure status (3), where it would abort without a word of what it was doing.
template <typename Cuerpo> int conUltimoRecurso(Cuerpo&& cuerpo) noexcept
{
    try {
        return cuerpo();
    } catch (const std::exception& error) {
        cuentaErrorNoPrevisto(QString::fromUtf8(error.what()));
    } catch (...) {
        cuentaErrorNoPrevisto(QString());
    }
    return SalidaErrorNoPrevisto;
}

// A tool's application (QCoreApplication or the one its work needs) whose event handlers end
// the tool as an error that reaches its main does: the line alone, status 3, at once. An
// exception must not pass through Qt's event dispatch: inside a dialog's loop it ends the process
// with a signal, elsewhere the code that ran the loop may take it for an error of its own.
template <typename Aplicacion> class AplicacionHerramienta final : public Aplicacion
{
public:
    AplicacionHerramienta(int& argc, char** argv)
        : Aplicacion(argc, argv)
    {
    }

    bool notify(QObject* receptor, QEvent* evento) override
    {
        try {
            return Aplicacion::notify(receptor, evento);
        } catch (const std::exception& error) {
            cuentaErrorNoPrevisto(QString::fromUtf8(error.what()));
        } catch (...) {
            cuentaErrorNoPrevisto(QString());
        }
        terminaPorErrorNoPrevisto();
    }
};
