#pragma once

#include <QString>
#include <QStringList>

// What the cost analysis's work costs in SQLite alone, for rp_bench: on a connection of its own
// to the database file, the program's own price statement of each chosen list read with
// SQLite's own calls, the same utility computation, and the work table's rows of the user key
// written in one transaction with prepared statements and bound values (an insert for the first
// list that prices an article, an update for each later one, as the rows were first made); then
// the report's statement read to its first row.
struct PisoAnalisisCostos
{
    bool ok = false;
    QString error;
    double llenadoS = 0; // the work table emptied and filled, to its commit
    double llenadoCpuS = 0; // the processor seconds of the same
    double primeraFilaS = 0; // the report's statement prepared and read to its first row
    qint64 filas = 0; // the rows written
};

// `entradas`: the chosen entries of the list picker (list codes or group names), as the program
// got them; `clave`: the user key; `sentenciaInforme`: the report's statement as it ran, in
// SQLite's dialect with its values in place. Needs gUtilidades() for the lists' codes.
PisoAnalisisCostos pisoAnalisisCostos(const QString& archivo, const QStringList& entradas,
    const QString& clave, const QString& sentenciaInforme);
