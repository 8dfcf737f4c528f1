// The blocks that follow the items: the pending lines of the order a delivery note came from,
// and the voucher's other concepts.

#include "vouchers/GeneradorAuxiliar.h"

#include "data/ConsultasDatos.h"
#include "data/DataObjects.h"
#include "platform/CampoLeido.h"
#include "platform/Utilidades.h"
#include "services/Configuracion.h"
#include "services/Formatos.h"

using ConsultasDatos::literal;

// Writes the voucher's "OC" block: a title row when there are notes, then, for each note of type
// 'OC' of the current voucher, a first row with its text and amounts and, for a long text, further
// rows with the rest of it. A run for one task (IdTarea set) writes no such block.
void GeneradorAuxiliar::AgregaOtrosConceptos()
{
    if (!m_p.IdTarea.isEmpty())
        return;
    const Utilidades& util = gUtilidades();
    bool ceroVacio = false;
    // If the setting cannot be read, the failure is logged by paso and ceroVacio stays false, so
    // zero amounts print as formatted numbers.
    paso(QStringLiteral("IgnoraImportesCeroEnOC"), [&] {
        ceroVacio = Configuracion::Cfg(QStringLiteral("IgnoraImportesCeroEnOC"))
                        .compare(QLatin1String("SI"), Qt::CaseInsensitive)
            == 0;
    });
    AdoRecordset notas;
    // m_condicion, built by preparaComprobante, limits the notes to the current voucher; ORDER BY
    // ID keeps them in the order they were entered. When the query fails, the block is skipped.
    if (!paso(QStringLiteral("AgregaOtrosConceptos"), [&] {
            gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_MV_CPTE_Observ ") + m_condicion
                    + QStringLiteral(" AND Tipo_Obs = 'OC' ") + QStringLiteral(" ORDER BY ID"),
                notas);
        }))
        return;
    if (!notas.Eof())
        AgregaTituloSeccion(QStringLiteral("Otros Conceptos - Observaciones - Comentarios"));
    for (; !notas.Eof(); notas.MoveNext()) {
        const auto valor = [&](const char* nombre) {
            return CampoLeido::valor(
                notas, QStringLiteral("V_MV_CPTE_Observ"), QLatin1String(nombre));
        };
        // With the setting on, a zero amount prints as nothing; each column decides for itself.
        const auto importe = [&](const char* nombre) {
            const Value v = valor(nombre);
            // The amount's text is read back as currency and compared with a default Currency,
            // which is zero; the column then gets an empty literal rather than Null.
            if (ceroVacio && util.ValorMoneda(util.ValorCampo(v)) == Currency())
                return QStringLiteral("''");
            return literal(FmtMoneda(textoNumero(v), DecimalesMoneda::Configurados, false));
        };
        // Judged by the voucher id's last character, its letter: on a letter "A" voucher Columna6
        // takes the amount without VAT, on any other letter the amount with it. Columna7 always
        // gets the amount without VAT.
        const bool letraA
            = util.ValorCampo(valor("IdComprobante")).trimmed().endsWith(u'A', Qt::CaseInsensitive);

        // A note longer than the column goes on as many rows as it takes, the first one with
        // the amounts and the rest with the text alone, so that the form prints it whole. The
        // trip's number and date go on the last row, as the forms print them after the text.
        const auto agregaViaje = [&](ListaValores& fila) {
            // A missing or empty trip date goes in as SQL Null, not as an empty text.
            agregaValor(fila, "Columna12", [&] {
                const Value fecha = valor("fechavj");
                return fecha.isNull() || fecha.isEmpty()
                    ? QStringLiteral("Null")
                    : literal(fecha.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy")));
            });
            agregaValor(fila, "Columna13", [&] { return gDB().SQLValue(valor("NroViaje")); });
        };
        QStringList piezas;
        ListaValores lista = nuevaLista(QStringLiteral("OC"));
        agregaValor(lista, "Columna1", [&] { return QStringLiteral("''"); });
        // Also fills piezas for the rows after this one: quotes are removed, and the first piece
        // goes here while the rest stay in the list. Example: a 600-character text with no blanks
        // splits into 255, 255 and 90 characters; this row takes the first 255 and two more rows
        // follow.
        agregaValor(lista, "Columna2", [&] {
            const QString texto = util.QuitaCaracteres(
                util.ValorCampo(valor("Observacion")).trimmed(), QStringLiteral("'"));
            piezas = texto.size() > AnchoColumna ? enPiezas(texto, AnchoColumna)
                                                 : QStringList { texto };
            return literal(piezas.takeFirst());
        });
        for (const char* columna : { "Columna3", "Columna4", "Columna5" })
            agregaValor(lista, columna, [&] { return QStringLiteral("'0'"); });
        agregaValor(
            lista, "Columna6", [&] { return importe(letraA ? "Importe_S_IVA" : "Importe"); });
        agregaValor(lista, "Columna7", [&] { return importe("Importe_S_IVA"); });
        agregaValor(lista, "Columna8", [&] { return QStringLiteral("'0'"); });
        // An empty list here means the text fit in this row, or its column failed; this row is
        // then the note's last, so it carries the trip.
        if (piezas.isEmpty())
            agregaViaje(lista);
        // If the first row is refused, its continuation rows are not written either, so no text is
        // printed without the amounts that head it.
        if (!inserta(lista, QStringLiteral("AgregaOtrosConceptos")))
            continue;
        // Continuation rows hold only the key, Columna1 and a piece of the text; the trip columns
        // go only on the last one (k + 1 equals the piece count).
        for (qsizetype k = 0; k < piezas.size(); ++k) {
            ListaValores fila = nuevaLista(QStringLiteral("OC"));
            agregaValor(fila, "Columna1", [&] { return QStringLiteral("''"); });
            agregaValor(fila, "Columna2", [&] { return literal(piezas.at(k)); });
            if (k + 1 == piezas.size())
                agregaViaje(fila);
            inserta(fila, QStringLiteral("AgregaOtrosConceptos"));
        }
    }
    gDB().CierraRecordset(notas);
}

// Used on a delivery note when the RETAIL setting is on. It lists the lines of the order named in
// ComprobanteOrigen, and only when TcOrigen is "NP". Each line runs as its own step, so a failing
// line is logged and the others are still written.
void GeneradorAuxiliar::AgregaInsumosOrigenNP()
{
    const Utilidades& util = gUtilidades();
    const Value origen = comprobante("ComprobanteOrigen");
    if (origen.isNull() || origen.isEmpty())
        return;
    if (util.ValorCampo(comprobante("TcOrigen")).compare(QLatin1String("NP"), Qt::CaseInsensitive)
        != 0)
        return;
    AdoRecordset lineas;
    if (!paso(QStringLiteral("AgregaInsumosOrigenNP"), [&] {
            gDB().AbrirRecordset(QStringLiteral("SELECT * FROM V_MV_CPTEINSUMOS WHERE TC = 'NP' "
                                                "AND IDCOMPROBANTE =")
                    + literal(util.ValorCampo(origen)) + QStringLiteral("  ORDER BY ID"),
                lineas, &gDB().gCnn());
        }))
        return;
    // The title goes first, even when every line of the order was already delivered.
    if (!lineas.Eof())
        AgregaTituloSeccion(
            QStringLiteral("Insumos - Materiales Utilizados - Productos (Sin Preparación)"));
    for (; !lineas.Eof(); lineas.MoveNext())
        paso(QStringLiteral("AgregaInsumosOrigenNP"), [&] { agregaPendiente(lineas); });
    gDB().CierraRecordset(lineas);
}

// Writes an "IN" row for one line of the origin order, but only when the order's pending view
// still holds that article for that order; otherwise nothing is written.
void GeneradorAuxiliar::agregaPendiente(AdoRecordset& linea)
{
    const Utilidades& util = gUtilidades();
    DB_Dll& db = gDB();
    const auto valor = [&](const char* nombre) {
        return CampoLeido::valor(linea, QStringLiteral("V_MV_CPTEINSUMOS"), QLatin1String(nombre));
    };
    const auto texto = [&](const char* nombre) { return util.ValorCampo(valor(nombre)); };
    const auto importe = [&](const char* nombre) {
        return literal(FmtMoneda(textoNumero(valor(nombre)), DecimalesMoneda::Configurados, false));
    };

    AdoRecordset pendiente;
    // Only whether a row exists matters here; the recordset that ExisteEnTabla fills is closed
    // straight away.
    const bool hay = db.ExisteEnTabla(QStringLiteral("VT_V_MV_Insumos_NPPendiente"),
        QStringLiteral("NP"), QStringLiteral("TC"), &pendiente, Value(qint32(8)),
        QStringLiteral(" TC = 'NP' AND IDCOMPROBANTE = ") + literal(texto("IdComprobante"))
            + QStringLiteral(" AND IDARTICULO = ") + literal(texto("IdArticulo")));
    db.CierraRecordset(pendiente);
    if (!hay)
        return;

    const QChar separador = SeparadorDecimal().at(0);
    ListaValores lista = nuevaLista(QStringLiteral("IN"));
    agregaValor(lista, "Columna1", [&] { return literal(texto("IdArticulo").trimmed()); });
    agregaValor(lista, "Columna2", [&] {
        return literal(util.QuitaCaracteres(texto("Descripcion").trimmed(), QStringLiteral("'")));
    });
    agregaValor(lista, "Columna3", [&] { return literal(texto("IdUnidad")); });
    agregaValor(lista, "Columna4", [&] { return QStringLiteral("'0'"); });
    agregaValor(lista, "Columna5", [&] { return importe("Importe"); });
    agregaValor(lista, "Columna6", [&] { return importe("Total"); });
    agregaValor(lista, "Columna7", [&] { return importe("Importe_S_IVA"); });
    // The lot is stripped of "|", cleaned by LimpiaTexto and trimmed; the serial in Columna9 gets
    // the same treatment but is not trimmed.
    agregaValor(lista, "Columna8", [&] {
        return literal(
            util.LimpiaTexto(util.QuitaCaracteres(texto("Nro_Lote"), QStringLiteral("|")))
                .trimmed());
    });
    agregaValor(lista, "Columna9", [&] {
        return literal(
            util.LimpiaTexto(util.QuitaCaracteres(texto("Nro_Serie"), QStringLiteral("|"))));
    });
    agregaValor(lista, "Columna10", [&] { return literal(textoNumero(valor("PorcDto"))); });
    agregaValor(lista, "Columna11", [&] { return literal(textoNumero(valor("Impuestos"))); });
    // The workstation's decimal separator is passed so that the column writes numbers the same way
    // textoNumero does.
    agregaValor(lista, "Columna12",
        [&] { return literal(controladoPor(valor("ControladoPor"), separador)); });
    agregaValor(lista, "Columna13", [&] { return literal(textoNumero(valor("CantidadUd"))); });
    agregaValor(lista, "Columna14", [&] { return literal(texto("IdUnidadBase")); });
    agregaValor(lista, "Columna15", [&] { return literal(textoNumero(valor("Equiv_UDBase"))); });
    // The line's own quantity goes in CANTIDAD_ORIGEN through SQLValue, while Columna4 holds a
    // fixed "0".
    agregaValor(lista, "CANTIDAD_ORIGEN",
        [&] { return db.SQLValue(Value(texto("Cantidad")), QStringLiteral("@")); });
    agregaValor(lista, "IDARTICULO", [&] { return literal(texto("IdArticulo").trimmed()); });
    inserta(lista, QStringLiteral("AgregaInsumosOrigenNP"));
}
