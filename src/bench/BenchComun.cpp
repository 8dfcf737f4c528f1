/*
 * Process measures for the bench tools, read from Linux's /proc files and the process CPU clock,
 * plus helpers that place files in the account's temporary folder and provide the demo database.
 */
#include "bench/BenchComun.h"

#include <ctime>
#include <malloc.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "demo/DemoDatabase.h"
#include "platform/Environment.h"

double picoMemoriaMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // VmHWM is given in kB. For example, "VmHWM:   204800 kB" yields 204800/1024 = 200 MB. The
    // answer is -1 when the file cannot be opened or has no such line.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

double segundosCpu()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void reiniciaPicoMemoria()
{
    // Writing "5" to clear_refs makes Linux reset VmHWM to the current resident size. When the
    // file cannot be opened, the peak is left as it was.
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

QString enCarpetaTemporal(const QString& nombre)
{
    return privateFolderIn(QDir::tempPath()) + u'/' + nombre;
}

QString baseDeMedicion(int articulos, const QString& carpeta, QTextStream& salida, QString& error)
{
    const QString archivo = carpeta + QStringLiteral("/DEMO.db");
    // An existing file is used as it is, whatever number of articles it holds.
    if (QFileInfo::exists(archivo))
        return archivo;
    salida << "Generando la base de demostración (" << articulos << " artículos) en " << carpeta
           << "...\n";
    salida.flush();
    // Another run may write the same database at the same time and already be reading it: its
    // file is kept, never replaced under it.
    DemoDatabase::Options opciones { carpeta, articulos };
    opciones.keepExisting = true;
    error = DemoDatabase::write(opciones);
    // Answers an empty path when the writer reported an error.
    return error.isEmpty() ? archivo : QString();
}
