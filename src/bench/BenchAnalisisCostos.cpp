/*
 * Runs the purchase-mode cost analysis once over a database file and measures it. The window's
 * state is built from the list picker's entries, and the print is timed through ImpresionPrecios
 * with a callback that captures the job handed to the report. camposAnalisisCostos then formats
 * those measures as space-led key=value fields, compared against a reference fill when one is
 * given.
 */
#include "bench/BenchAnalisisCostos.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFile>

#include "data/DataObjects.h"
#include "platform/AdoRecordset.h"
#include "platform/Entorno.h"
#include "platform/Utilidades.h"
#include "pricelists/AnalisisCostos.h"
#include "pricelists/TarifolioReglas.h"
#include "services/VariablesInicio.h"
#include "bench/BenchComun.h"
#include "bench/PisoAnalisisCostos.h"
#include "bench/SesionBench.h"

namespace {

// The entries of the window's list picker in purchase mode, in its order.
QStringList entradasDelSelector()
{
    QStringList entradas;
    const QStringList sentencias = TarifolioReglas::sentenciasListasAnalisis();
    const QStringList campos = TarifolioReglas::camposListasAnalisis();
    for (qsizetype i = 0; i < sentencias.size(); ++i) {
        AdoRecordset rs;
        QString sql = sentencias[i];
        gDB().AbrirRecordset(sql, rs);
        // Each statement is read with the field name at the same index, so the field list must be
        // at least as long as the statement list. A recordset that does not open adds no entries.
        for (; rs.State() == adStateOpen && !rs.Eof(); rs.MoveNext())
            entradas << gUtilidades().ValorCampo(rs.Fields(campos[i]).Value());
        gDB().CierraRecordset(rs);
    }
    return entradas;
}

// The purchase-mode window with the cost analysis ticked, price classes 1 to 4, by article code.
EstadoImpresion estadoCompras(const QStringList& listas)
{
    EstadoImpresion e;
    e.ModoCompras = true;
    e.TipoLista = QStringLiteral("C");
    e.chkAnalisisCostos = 1;
    // Nine price classes, 0 to 8, of which only 1 to 4 are ticked. For example, i=0 gives
    // {0,"0","CLASE 0"} and i=3 gives {1,"3","CLASE 3"}.
    for (int i = 0; i <= 8; ++i)
        e.ChkFiltro << CasillaPrecio { i >= 1 && i <= 4 ? 1 : 0, QString::number(i),
            QStringLiteral("CLASE %1").arg(i) };
    e.OptOrden << OpcionOrden { true, QStringLiteral("{v_ma_articulos.idarticulo}") }
               << OpcionOrden { false, QStringLiteral("{v_ma_articulos.descripcion}") };
    e.OptGROUP = { false, false, false, true };
    e.ListasAnalisis = listas;
    return e;
}

} // namespace

AnalisisCostosBench corridaAnalisisCostos(const QString& archivo, int listas)
{
    AnalisisCostosBench r;
    {
        // Reads the whole file in 1 MiB chunks and discards them, leaving it in the system's file
        // cache before the session opens it. A file that cannot be opened is simply not read.
        QFile base(archivo);
        if (base.open(QIODevice::ReadOnly)) {
            while (!base.read(1 << 20).isEmpty()) { }
        }
    }
    SesionBench sesion(archivo);
    if (!sesion.error().isEmpty()) {
        r.error = sesion.error();
        return r;
    }

    // Keeps the first `listas` entries, or fewer when the picker has fewer. A count of 0 keeps
    // none and ends with the error below.
    r.listas = entradasDelSelector().mid(0, listas);
    if (r.listas.isEmpty()) {
        r.error = QStringLiteral("La base no tiene listas de venta");
        return r;
    }
    r.clave = AnalisisCostos::claveUsuario(gInicio().gUsuarioLogeado, gEntorno().NombrePC());
    bool entregado = false;
    // The callback copies the job and marks it delivered; without that mark the run is not ok even
    // when the print returns true.
    ImpresionPrecios impresion([&](const TrabajoImpresion& t) {
        r.trabajo = t;
        entregado = true;
    });
    // Both peaks are reset right before the clocks start, so the peaks read afterwards belong to
    // this fill. Passing 1 to sqlite3_memory_highwater resets SQLite's mark.
    reiniciaPicoMemoria();
    sqlite3_memory_highwater(1);
    QElapsedTimer reloj;
    reloj.start();
    const double cpu = segundosCpu();
    // ok needs three things: the print returned true, the job was delivered, and the session
    // counted no cuadros.
    r.ok = impresion.ImprimirReportePrecios(estadoCompras(r.listas)) && entregado
        && sesion.cuadros() == 0;
    r.llenadoS = double(reloj.nsecsElapsed()) / 1e9;
    r.llenadoCpuS = segundosCpu() - cpu;
    r.picoMb = picoMemoriaMb();
    // Passing 0 reads SQLite's mark without resetting it; the value is in bytes and is turned into
    // MiB.
    r.sqlitePicoMb = double(sqlite3_memory_highwater(0)) / (1 << 20);
    if (!r.ok)
        r.error = QStringLiteral("El análisis de costos no llegó al informe");
    return r;
}

// Each field starts with a space so the text can be appended to a run's line. Without a reference
// only the three peaks are written.
QString camposAnalisisCostos(const AnalisisCostosBench& analisis, double picoInformeMb,
    double primeraPaginaMs, const PisoAnalisisCostos* piso)
{
    const auto cifra
        = [](double valor, int decimales) { return QString::number(valor, 'f', decimales); };
    QString campos = QStringLiteral(" report_peak_mb=") + cifra(picoInformeMb, 1)
        + QStringLiteral(" fill_peak_mb=") + cifra(analisis.picoMb, 1)
        + QStringLiteral(" sqlite_peak_mb=") + cifra(analisis.sqlitePicoMb, 1);
    if (!piso)
        return campos;
    const double pisoPrimeraPagina = piso->llenadoS + piso->primeraFilaS;
    // Each ratio divides by the reference floored at 1e-9 so a zero reference cannot divide by
    // zero. For example, a 3.0 s fill against a 2.0 s reference gives fill_ratio=1.50.
    campos += QStringLiteral(" reference_fill_s=") + cifra(piso->llenadoS, 2)
        + QStringLiteral(" fill_ratio=")
        + cifra(analisis.llenadoS / std::max(piso->llenadoS, 1e-9), 2)
        + QStringLiteral(" fill_cpu_s=") + cifra(analisis.llenadoCpuS, 2)
        + QStringLiteral(" reference_fill_cpu_s=") + cifra(piso->llenadoCpuS, 2)
        + QStringLiteral(" fill_cpu_ratio=")
        + cifra(analisis.llenadoCpuS / std::max(piso->llenadoCpuS, 1e-9), 2)
        + QStringLiteral(" reference_first_row_s=") + cifra(piso->primeraFilaS, 3)
        + QStringLiteral(" reference_first_page_s=") + cifra(pisoPrimeraPagina, 2);
    // A negative time means the first page was not measured. Otherwise milliseconds become
    // seconds: 1500 ms against a reference first page of 1.2 s gives 1.25.
    if (primeraPaginaMs >= 0)
        campos += QStringLiteral(" first_page_ratio=")
            + cifra(primeraPaginaMs / 1000 / std::max(pisoPrimeraPagina, 1e-9), 2);
    return campos;
}
