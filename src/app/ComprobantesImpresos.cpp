/*
 * Implements the sender's hooks by handing each one to voucher generation, receipt generation,
 * voucher printing or number-to-words conversion. Each hook keeps only the one part of that result
 * the sender uses: an error text, a completion flag, a count of forms, or the amount written out.
 */
#include "app/ComprobantesImpresos.h"

#include "platform/RuntimeError.h"
#include "receipts/AuxiliarRecibo.h"
#include "receipts/TextosRecibo.h"
#include "texttools/NumerosEnLetras.h"
#include "vouchers/AuxiliarComprobantes.h"
#include "vouchers/ImprimirComprobante.h"

// Answers only the error text of the voucher's generation. An empty text means the generation
// reported nothing; the generated data itself is not returned here.
QString ComprobantesImpresos::llenaComprobante(
    QString& tc, const QString& suc, const QString& nro, const QString& letra)
{
    return GeneraAuxiliarComprobantes(tc, suc, nro, letra, QStringLiteral("0"), 3, QString(),
        QString(), QString(), QString(), QString(), QString(), QString(), false)
        .error;
}

bool ComprobantesImpresos::llenaRecibo(const QString& tc, const QString& suc, const QString& nro,
    const QString& letra, const QString& cuenta, QStringList& formulas, int copias, int items)
{
    InformeRecibo informe;
    // The report is filled by the generation itself and read only after it returns.
    const bool completo = GeneraAuxiliarRecibo_PagoCobranza(
        tc, suc, nro, letra, cuenta, formulas, copias, items, &informe);
    // The sender tells the lock as it tells the voucher buffer's, and so an amount the receipt
    // cannot print.
    for (const QString& motivo : { informe.bloqueo, informe.importeInvalido })
        if (!motivo.isEmpty())
            throw RuntimeError(RuntimeError::InvalidCall, motivo,
                QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza"));
    // Reached only when neither the lock reason nor the invalid-amount reason was set. Since the
    // loop checks the lock first, a receipt that has both throws with the lock's text.
    return completo;
}

// Answers how many forms the print could not find, not whether the print succeeded; 0 means every
// form was found.
int ComprobantesImpresos::imprime(const QString& tc, const QString& id, QString& reporte,
    QStringList& orden, QString& seleccion, const QStringList& formulas, int& destino,
    QString& formulario, bool& esContable)
{
    return ImpresionCpte::ImprimirComprobante(tc, id, QStringLiteral("0"), reporte, orden,
        seleccion, formulas, destino, false, QString(), formulario, esContable, true)
        .formulariosNoEncontrados;
}

// The amount in words, with " Pesos " as the currency word and the first letter raised to capital.
QString ComprobantesImpresos::importeEnLetras(const Currency& importe)
{
    return TextosRecibo::primeraMayuscula(
        NumerosEnLetras::NumeroEnLetras(importe, 0, QStringLiteral(" Pesos ")));
}
