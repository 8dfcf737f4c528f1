#pragma once

#include <QString>

class QTextStream;

// What the measuring tools share.

// The process's peak resident memory in MB; -1 when the system does not say.
double picoMemoriaMb();

// The processor seconds the process has used so far: what a run costs whatever else the machine
// is doing, which its elapsed time also counts.
double segundosCpu();

// Gives the heap's free memory back to the system and starts the peak above again from the
// memory held now, so that a second run's peak is its own.
void reiniciaPicoMemoria();

// `nombre` in this account's own temporary folder (see privateFolderIn), where the measuring
// tools keep their databases and outputs unless told otherwise.
QString enCarpetaTemporal(const QString& nombre);

// The demo database file of `articulos` articles in `carpeta`, written first (and said so on
// `salida`) when it is not there. Empty, with `error` set, when it cannot be written.
QString baseDeMedicion(int articulos, const QString& carpeta, QTextStream& salida, QString& error);
