#pragma once

#include <QString>
#include <QStringList>

#include "pricelists/ImpresionPrecios.h"

struct PisoAnalisisCostos;

// The cost analysis as the purchase-mode window runs it, for rp_bench: the window's state with
// the cost analysis ticked and the first `listas` entries of its list picker (groups first, then
// the lists outside a group, as the window lists them) chosen, printed through the price-list
// printing on the database file `archivo`. The printing fills the work table; the job it hands to
// the report comes back here for the bench to render. The file is read once first, so that the
// run and the floor (PisoAnalisisCostos) both find it in the system's cache.
struct AnalisisCostosBench
{
    bool ok = false;
    QString error;
    QStringList listas; // the entries chosen
    QString clave; // the rows' user key
    TrabajoImpresion trabajo; // what the window hands to the report
    double llenadoS = 0; // seconds from the print button to the job handed over
    double llenadoCpuS = 0; // the processor seconds of the same
    double picoMb = 0; // the process's peak resident memory once the work table is filled
    double sqlitePicoMb = 0; // the database engine's peak memory by then (its page caches)
};

AnalisisCostosBench corridaAnalisisCostos(const QString& archivo, int listas);

// The analysis's figures for rp_bench's last line: report_peak_mb= (the peak once the report is
// rendered, `picoInformeMb`), fill_peak_mb=, sqlite_peak_mb=; with the floor's run, also
// reference_fill_s= and fill_ratio= (the fill over the floor's), fill_cpu_s=,
// reference_fill_cpu_s= and fill_cpu_ratio= (the same in processor seconds), reference_first_row_s=
// (the report's statement to its first row on the floor's rows), reference_first_page_s= (the two
// added) and first_page_ratio= (`primeraPaginaMs`, from the print button, over that).
QString camposAnalisisCostos(const AnalisisCostosBench& analisis, double picoInformeMb,
    double primeraPaginaMs, const PisoAnalisisCostos* piso);
