#pragma once

#include <QString>
#include <QStringList>

namespace ImpresionCpte {

// What a print tells its caller besides what it told the operator.
struct ResultadoImpresion
{
    // How many forms it looked for and did not find (each told as "No se encuentra el Formulario
    // <file>"): a document the caller asked for was not produced.
    int formulariosNoEncontrados = 0;
    // Of those, why the last one that is there could not be opened (told as "No se puede abrir
    // el Formulario <file>: <reason>"); empty when the forms were missing.
    QString formularioSinAbrir;
    // The values that stopped it, in order, each as its box told it ("TABLE.FIELD: 'abc' no es
    // un importe"): a figure read from the voucher's data that is not what its column holds stops
    // the print whatever the operator answers, for printed it would be wrong.
    QStringList datosInvalidos;
    // A kitchen or bar ticket the voucher went to that did not leave whole (told to the operator
    // by the ticket printing): the voucher was not printed.
    bool ticketNoImpreso = false;
};

// Prints one voucher of the suite through the report object gReporte(): it decides by the voucher
// type whether only the accounting entry is printed, builds the company header, VAT and tax-number
// formulas, the caller's formulas and the payment footer, reads the type's printer, copies and
// default destination, chooses the report, the selection and the sort, and prints: one given
// `Formulario`, or ("Todos" or blank) one form per copy with its caption; the kitchen-ticket,
// "Selectivo" and fiscal-printer destinations print no form. The print buffer must be filled for
// the voucher first (AUX_MV_CPTE under ClaveEstacion()).
//
// `Reporte` is the caller's report key (the trimmed type, or "LiqOPG", "RETIBR", "RETIGAN",
// "RETIVA") and comes back as the report resolved. `OrdenReporte`, `FormulaSeleccion` and
// `Destino` (-1: the type's default destination) come back as used. `IdComplemento` goes
// unquoted into the selection. `EsContable` is set (never cleared) for an accounting type, whose
// journal entries are printed instead; `Formulario` "Asientos con Centro de Costo" asks for them
// with cost centres. `Fecha` is read for accounting types only. `UnaCopia` forces one copy.
//
// Every failure goes to ManejoErrores ("ImprimirComprobante"): Retry runs the failed step again,
// Ignore goes on with the next one, anything else leaves at once. A run that is not left ends with
// gReporte().FinalizaImpresion(30). Returns the forms not found and the values that stopped it.
ResultadoImpresion ImprimirComprobante(const QString& TC, const QString& IdComprobante,
    const QString& IdComplemento, QString& Reporte, QStringList& OrdenReporte,
    QString& FormulaSeleccion, const QStringList& FormulasAdicionales, int& Destino,
    bool OmitirFiltroComprobante, const QString& Fecha, QString& Formulario, bool& EsContable,
    bool UnaCopia);

// A printer setting "name|complement" set on the report object: name (NombreImpresora and
// SeleccionaImpresora) and complement, in that order, each trimmed. A setting without "|" is the
// printer name with an empty complement; a blank one clears both.
void ConfiguraImpresora(const QString& Configuracion);

} // namespace ImpresionCpte
