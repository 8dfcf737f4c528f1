#pragma once

#include <QApplication>

// The last handler of the window's event loops. An exception thrown by an event handler must
// not pass through Qt's event dispatch, which does not support it: inside a modal dialog's loop
// it ends the process with a signal, elsewhere it comes out of the code that ran the loop, which
// may take it for an error of its own. notify() catches it, writes "Error no previsto: <what>" on
// the error output, shows it in a critical box when a message box is installed, and ends the
// process at once with status 3 (terminaPorErrorNoPrevisto). The rest of the handler and of the
// code that ran the loop does not run. The tools have their own (tools/UltimoRecurso.h).
class AplicacionConUltimoRecurso final : public QApplication
{
public:
    AplicacionConUltimoRecurso(int& argc, char** argv);

    bool notify(QObject* receptor, QEvent* evento) override;

private:
    // Returns only while the first error's box is up.
    void termina(const QString& texto);

    bool m_terminando = false;
};
