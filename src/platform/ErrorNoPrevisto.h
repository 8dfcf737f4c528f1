#pragma once

#include <exception>

#include <QString>

// How the window and every tool tell an error no step caught, and end on it.

// The status the process ends with: a caller tells it from a failure the program reported
// itself (1) or a bad call (2).
constexpr int SalidaErrorNoPrevisto = 3;

// Writes "Error no previsto" and, when there is one, ": <texto>" on the error output, at once,
// and returns that line.
QString cuentaErrorNoPrevisto(const QString& texto);

// Ends the process at once with SalidaErrorNoPrevisto: through the installed ProgramEnd, which
// closes the connections, when there is one. Not QCoreApplication::exit(): it only leaves the
// running loops, and the code after a nested one (a dialog's, the wait of a transfer) would go
// on with the error's work half done.
[[noreturn]] void terminaPorErrorNoPrevisto();

// Runs `cuerpo`; an exception out of it is handed to `termina` as its text, empty for one that
// is no std::exception. As the body of an application's notify() it keeps exceptions off Qt's
// event dispatch, which does not support them: inside a modal dialog's loop they end the process
// with a signal, elsewhere they come out of the code that ran the loop, which may take them for
// errors of its own.
template <typename Cuerpo, typename Termina>
bool atrapaErrorNoPrevisto(Cuerpo&& cuerpo, Termina&& termina)
{
    try {
        return cuerpo();
    } catch (const std::exception& error) {
        termina(QString::fromUtf8(error.what()));
    } catch (...) {
        termina(QString());
    }
    return false;
}
