/*
 * Tells an error no step caught on the error output and ends the process with
 * SalidaErrorNoPrevisto, through ProgramEnd when one is installed.
 */
#include "platform/ErrorNoPrevisto.h"

#include <cstdio>
#include <cstdlib>

#include "platform/ProgramEnd.h"
#include "platform/Service.h"

QString cuentaErrorNoPrevisto(const QString& texto)
{
    const QString mensaje = QStringLiteral("Error no previsto")
        + (texto.isEmpty() ? QString() : QStringLiteral(": ") + texto);
    std::fprintf(stderr, "%s\n", mensaje.toLocal8Bit().constData());
    return mensaje;
}

void terminaPorErrorNoPrevisto()
{
    if (Service<ProgramEnd>::installed())
        endProgram(SalidaErrorNoPrevisto);
    std::exit(SalidaErrorNoPrevisto);
}
