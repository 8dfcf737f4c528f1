/*
 * Hands every argument of the voucher print to one ImpresionComprobante and returns what its
 * ejecuta() reports to the caller.
 */
#include "vouchers/ImprimirComprobante.h"

#include "vouchers/ImpresionComprobante.h"

namespace ImpresionCpte {

ResultadoImpresion ImprimirComprobante(const QString& TC, const QString& IdComprobante,
    const QString& IdComplemento, QString& Reporte, QStringList& OrdenReporte,
    QString& FormulaSeleccion, const QStringList& FormulasAdicionales, int& Destino,
    bool OmitirFiltroComprobante, const QString& Fecha, QString& Formulario, bool& EsContable,
    bool UnaCopia)
{
    // A temporary built for this call and run at once, so it lives only as long as this one print.
    return ImpresionComprobante(TC, IdComprobante, IdComplemento, Reporte, OrdenReporte,
        FormulaSeleccion, FormulasAdicionales, Destino, OmitirFiltroComprobante, Fecha, Formulario,
        EsContable, UnaCopia)
        .ejecuta();
}

} // namespace ImpresionCpte
