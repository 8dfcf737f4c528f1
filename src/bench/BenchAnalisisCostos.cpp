#include "bench/BenchAnalisisCostos.h"

#include <sqlite3.h>

#include <QElapsedTimer>

#include "data/DataObjects.h"
#include "platform/AdoRecordset.h"
#include "platform/Utilidades.h"
#include "pricelists/AnalisisCostos.h"
#include "pricelists/TarifolioReglas.h"
#include "bench/BenchComun.h"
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

AnalisisCostosBench corridaAnalisisCostos(const QString& archivo, int listas, bool referencia)
{
    AnalisisCostosBench r;
    SesionBench sesion(archivo);
    if (!sesion.error().isEmpty()) {
        r.error = sesion.error();
        return r;
    }

    r.listas = entradasDelSelector().mid(0, listas);
    if (r.listas.isEmpty()) {
        r.error = QStringLiteral("La base no tiene listas de venta");
        return r;
    }
    // One fill from the print button with `porTanda` price rows held at once; its seconds, or a
    // negative number when it failed.
    const auto llena = [&](qsizetype porTanda) {
        const qsizetype antes = AnalisisCostos::preciosPorTanda();
        AnalisisCostos::setPreciosPorTanda(porTanda);
        bool entregado = false;
        ImpresionPrecios impresion([&](const TrabajoImpresion& t) {
            r.trabajo = t;
            entregado = true;
        });
        QElapsedTimer reloj;
        reloj.start();
        const bool ok = impresion.ImprimirReportePrecios(estadoCompras(r.listas));
        const double segundos = double(reloj.nsecsElapsed()) / 1e9;
        AnalisisCostos::setPreciosPorTanda(antes);
        return ok && entregado && sesion.cuadros() == 0 ? segundos : -1.0;
    };
    // Compared warm, both: a first fill reads the file into the caches.
    if (referencia) {
        r.ok = llena(AnalisisCostos::preciosPorTanda()) >= 0;
        reiniciaPicoMemoria();
        r.referenciaS = llena(0);
        r.referenciaPicoMb = picoMemoriaMb();
        reiniciaPicoMemoria();
        sqlite3_memory_highwater(1);
        if (!r.ok || r.referenciaS < 0) {
            r.ok = false;
            r.error = QStringLiteral("El análisis de costos de referencia no llegó al informe");
            return r;
        }
    }
    r.llenadoS = llena(AnalisisCostos::preciosPorTanda());
    r.picoMb = picoMemoriaMb();
    r.sqlitePicoMb = double(sqlite3_memory_highwater(0)) / (1 << 20);
    r.ok = r.llenadoS >= 0;
    if (!r.ok)
        r.error = QStringLiteral("El análisis de costos no llegó al informe");
    return r;
}
