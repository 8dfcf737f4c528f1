/*
 * Builds the print buffer of a payment or collection receipt in AUX_MV_CPTE, together with the
 * report formulas that go with it. genera drives a ReciboEnCurso in a fixed order. preparacion
 * clears this workstation's buffer rows and opens the applied documents and the accounting
 * entries. Then, inside one transaction, cuerpo pairs them row by row, later steps add other
 * vouchers, blank rows and copies, and formulas writes the totals gathered on the way. Every
 * statement runs through paso, which hands errors to respuestaError and unwinds with Abandono when
 * a step is not passed, a lock wait was seen or a value is invalid. The InformeRecibo collects
 * what was skipped and why the run stopped.
 */
#include "receipts/ReciboEnCurso.h"

#include "data/ConsultasDatos.h"
#include "data/DataObjects.h"
#include "platform/AdoTypes.h"
#include "platform/CampoLeido.h"
#include "platform/Clock.h"
#include "platform/ErrorLog.h"
#include "platform/MessageDialog.h"
#include "platform/Utilidades.h"
#include "receipts/AuxiliarRecibo.h"
#include "receipts/CuentasMedioPago.h"
#include "receipts/TextosRecibo.h"
#include "services/Configuracion.h"
#include "services/Cotizaciones.h"
#include "services/Formatos.h"
#include "services/ManejoErrores.h"
#include "services/VariablesInicio.h"
#include "texttools/NumerosEnLetras.h"

using ConsultasDatos::literal;

namespace {

// Routine name written in every error log line and given to ManejoErrores.
const QString Rutina = QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza");

// The runtime's error for a window shown over a modal one; harmless here.
constexpr int VentanaSobreModal = 401;

// Tells whether a type code is one of a short list, ignoring case. The text is compared as given,
// so callers trim it first.
bool unoDe(const QString& texto, std::initializer_list<const char*> lista)
{
    for (const char* elemento : lista)
        if (texto.compare(QLatin1String(elemento), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// An amount as the formulas print it: two decimals through FmtMoneda.
QString A(Currency importe)
{
    return FmtMoneda(importe.toString(), 2, true);
}

} // namespace

// The step runner sends every error to respuestaError. The wait watch is bound to the shared
// connection the rows are written on.
ReciboEnCurso::ReciboEnCurso(const Parametros& parametros, InformeRecibo& informe)
    : m_p(parametros)
    , m_informe(informe)
    , m_pasos([this](const RuntimeError& error) { return respuestaError(error); })
    , m_esperas(gDB().gCnn())
{
}

// Decides each failed step. It answers Abort once a lock has stopped the run, and Ignore without
// asking for the two listed error numbers; otherwise it returns the operator's answer from
// ManejoErrores. Every Ignore is recorded in the report, so a receipt printed with a gap says what
// was skipped.
int ReciboEnCurso::respuestaError(const RuntimeError& error)
{
    // Nobody is asked about a locked database: every step after it would wait as long again.
    if (detenida())
        return Msg::Abort;
    if (error.number() == VentanaSobreModal || error.number() == AdoErrorNumber::ErrorsInCommand) {
        // Passed over without a box, as the suite's programs pass them over; the error log keeps
        // a line of each.
        const QString mensaje = ErrorLog::messageText(error);
        ErrorLog::append(
            archivoErroresPrograma(), ErrorLog::line(Now(), Rutina, mensaje, Msg::Ignore));
        anotaOmitido(error);
        return Msg::Ignore;
    }
    const int respuesta = ManejoErrores(error, Rutina);
    if (respuesta == Msg::Ignore)
        anotaOmitido(error);
    return respuesta;
}

void ReciboEnCurso::anotaOmitido(const RuntimeError& error)
{
    m_informe.erroresOmitidos.append(
        QStringLiteral("(%1) %2").arg(error.number()).arg(error.description().trimmed()));
}

void ReciboEnCurso::paso(const std::function<void()>& sentencia)
{
    // A value that is not what its column holds is no error to pass over: printed, the receipt
    // would be wrong.
    const auto leida = [&] {
        // A CampoLeido::Invalido is caught here, inside the step, so datoInvalido records it
        // rather than the runner handling it as an ordinary step error.
        try {
            sentencia();
        } catch (const CampoLeido::Invalido& error) {
            datoInvalido(error);
        }
    };
    // Reads and writes that pass their errors over (the buffer's clearing) still stop the run.
    if (!m_pasos.run(leida) || detenida())
        throw Abandono {};
}

// Sticky: once bloqueo holds a message, every later call returns true. The first time the wait
// watch reports a wait, its message becomes bloqueo and is logged once.
bool ReciboEnCurso::detenida()
{
    if (!m_informe.bloqueo.isEmpty())
        return true;
    if (!m_esperas.hubo())
        return false;
    m_informe.bloqueo = m_esperas.mensaje();
    ErrorLog::append(archivoErroresPrograma(), ErrorLog::line(Now(), Rutina, m_informe.bloqueo, 0));
    return true;
}

// Returns true when the buffer and formulas were written. It also returns true when the receipt
// has nothing to print; sinMovimientos is then set and the formulas are untouched. It returns
// false when the run was abandoned or a lock stopped it.
bool ReciboEnCurso::genera(QStringList& lista)
{
    // The rows go in one transaction, as the voucher buffer's do: on a local file a commit per
    // row costs a disk flush each. A failing statement is skipped on its own, and what was
    // written before the operator left is kept.
    AdoConnection& cnn = gDB().gCnn();
    m_esperas.reinicia();
    bool transaccion = false;
    const auto termina = [&] {
        // A run the lock stopped keeps none of the receipt's rows (a commit too may wait it out).
        if (!transaccion)
            return;
        // An invalid amount rolls back what was written, so no half-built receipt stays in the
        // buffer.
        if (detenida() || !m_informe.importeInvalido.isEmpty())
            cnn.RollbackTrans();
        else if (!cnn.CommitTrans()) {
            // A commit that failed because of a lock wait is rolled back. Any other commit failure
            // is only noted in the report.
            if (detenida())
                cnn.RollbackTrans();
            else
                anotaOmitido(cnn.LastError());
        }
    };
    try {
        // preparacion runs before the transaction begins, so a rollback does not bring back the
        // old buffer rows it deletes.
        preparacion();
        // With neither applications nor entries there is nothing to print. No transaction is
        // opened, and the formulas stay as the caller passed them.
        if (m_cantAplicaciones == 0 && m_cantAsientos == 0) {
            m_informe.sinMovimientos = true;
            return true;
        }
        // If BeginTrans fails, transaccion stays false, and termina then neither commits nor rolls
        // back.
        transaccion = cnn.BeginTrans();
        if (detenida())
            throw Abandono {};
        // The order matters. filasEnBlanco counts the rows written before it, and copias
        // duplicates all of those rows, blank ones included, so every copy has the same length.
        cuerpo();
        otrosComprobantes();
        filasEnBlanco();
        copias();
        retencionesCabecera();
        formulas(lista);
    } catch (const Abandono&) {
        // The row being built when the operator left is not stored.
        if (m_rsAux.State() == adStateOpen && m_rsAux.EditMode() != adEditNone)
            m_rsAux.CancelUpdate();
        termina();
        return false;
    }
    termina();
    if (detenida())
        return false;
    for (const QString& aviso : std::as_const(m_informe.avisos))
        MsgBox(aviso, Msg::OkOnly);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool ReciboEnCurso::hayFila(AdoRecordset& rs) const
{
    // True when a current row exists: the set is open and the cursor is neither before the first
    // row nor past the last.
    return rs.State() == adStateOpen && !rs.Bof() && !rs.Eof();
}

// Returns the amount in column nombre of the current row, and de names the document in any error
// text. For example, V_MV_CPTE, IMPORTE and "FC 1" give "V_MV_CPTE.IMPORTE de FC 1". A text that
// ValorMoneda rejects falls through to CampoLeido::importe, which decides. An invalid value ends
// in datoInvalido, which throws, so the catch never returns.
Currency ReciboEnCurso::importeLeido(AdoRecordset& rs, const QString& tabla, const QString& nombre,
    const QString& de, bool textoLeible)
{
    const Value valor = campo(rs, nombre);
    // A text reads as the workstation writes amounts; a blank one is no amount.
    if (textoLeible && valor.isText() && !valor.toString().trimmed().isEmpty()) {
        try {
            return gUtilidades().ValorMoneda(valor.toString());
        } catch (const RuntimeError&) {
        }
    }
    try {
        return CampoLeido::importe(valor,
            tabla + u'.' + nombre
                + (de.trimmed().isEmpty() ? QString() : QStringLiteral(" de ") + de.trimmed()));
    } catch (const CampoLeido::Invalido& error) {
        datoInvalido(error);
    }
}

// Records why the receipt was not printed, naming its type and id, logs the message and unwinds.
// Because importeInvalido is now set, termina rolls the transaction back.
void ReciboEnCurso::datoInvalido(const RuntimeError& error)
{
    m_informe.importeInvalido = QStringLiteral("No se imprimió el comprobante %1 %2: %3")
                                    .arg(m_p.tc.trimmed(), idComprobante(), error.description());
    ErrorLog::append(
        archivoErroresPrograma(), ErrorLog::line(Now(), Rutina, m_informe.importeInvalido, 0));
    throw Abandono {};
}

Value ReciboEnCurso::campo(AdoRecordset& rs, const QString& nombre) const
{
    return rs.Fields(nombre).Value();
}

QString ReciboEnCurso::texto(AdoRecordset& rs, const QString& nombre) const
{
    return gUtilidades().ValorCampo(rs.Fields(nombre).Value());
}

void ReciboEnCurso::pon(const QString& columna, const Value& valor)
{
    m_rsAux.Fields(columna).setValue(valor);
}

// Runs a statement on the shared connection and reopens filas on its result. A failure is thrown
// as the connection's last error, so the surrounding step can offer it to the operator. Without
// filas it always returns false; with filas, it returns true only when the result has a current
// row.
bool ReciboEnCurso::directo(const QString& sql, AdoRecordset* filas)
{
    AdoConnection& cnn = gDB().gCnn();
    if (filas && filas->State() == adStateOpen)
        filas->Close();
    if (!cnn.Execute(sql, nullptr, -1, filas))
        throw cnn.LastError();
    return filas && hayFila(*filas);
}

// An empty account adds no condition. Otherwise the queries are limited to that account with " AND
// CUENTA = " and the account quoted by literal.
QString ReciboEnCurso::restriccionCuenta() const
{
    const QString cuenta = m_p.cuenta.trimmed();
    if (cuenta.isEmpty())
        return QString();
    return QStringLiteral(" AND CUENTA = ") + literal(cuenta) + QStringLiteral(" ");
}

// Sucursal, numero and letra joined with nothing between them, the form every IDCOMPROBANTE
// comparison below uses.
QString ReciboEnCurso::idComprobante() const
{
    return m_p.sucursal + m_p.numero + m_p.letra;
}

// ---------------------------------------------------------------------------------------------
// Set-up

void ReciboEnCurso::preparacion()
{
    // The four-character type code is used in queries on stored vouchers. The type as passed,
    // m_p.tc, is what the buffer rows store.
    m_tc4 = gUtilidades().FormateaCodigo(m_p.tc.trimmed(), 4);
    m_clave = ClaveEstacion();
    paso([&] {
        m_incluirCuitLibrador = Configuracion::Cfg(QStringLiteral("IncluirCuitLibrador"))
                                    .trimmed()
                                    .compare(QLatin1String("SI"), Qt::CaseInsensitive)
            == 0;
    });
    // A collection makes CuentaIVADF choose the CB_ accounts and the granted-discount setting.
    m_esCobranza = unoDe(m_p.tc.trimmed(), { "CB", "CBFP", "CBCT" });
    paso([&] {
        CuentasMedioPago::CuentaIVADF(
            m_ctaRetIVA, m_ctaRetIIBB, m_ctaRetGanancias, m_ctaDescuento, m_esCobranza);
    });
    // This workstation's rows from an earlier run are removed, so the counts and copies below see
    // only this receipt's rows.
    paso([&] {
        gDB().EjecutaConsultaSQL(
            QStringLiteral("DELETE AUX_MV_CPTE WHERE USUARIO = ") + literal(m_clave));
    });
    paso([&] {
        // TOP 1 is enough, because this recordset is used only to add rows. Its dynamic,
        // optimistic cursor accepts AddNew and Update.
        gDB().AbrirRecordset(QStringLiteral("SELECT TOP 1 * FROM AUX_MV_CPTE "), m_rsAux, nullptr,
            adOpenDynamic, adLockOptimistic, -1);
    });

    const QString id = literal(idComprobante());
    const QString tc4 = literal(m_tc4);
    // One row per applied document, with its applications on this receipt summed. Ordering by type
    // and id gives the documents a stable print order.
    abreLista(QStringLiteral("SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS "
                             "IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, "
                             "NUMERO_ORIGEN, LETRA_ORIGEN From MV_APLICACION ")
            + QStringLiteral(" WHERE TC_PRINT = ") + tc4
            + QStringLiteral(" AND IDCOMPROBANTE_PRINT = ") + id
            + QStringLiteral(" GROUP BY CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, "
                             "IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN "
                             "ORDER BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN"),
        m_rsAplicaciones, m_cantAplicaciones);
    abreLista(QStringLiteral("SELECT * FROM MV_ASIENTOS WHERE TC = ") + tc4
            + QStringLiteral(" AND SUCURSAL = ") + literal(m_p.sucursal)
            + QStringLiteral(" AND NUMERO = ") + literal(m_p.numero)
            + QStringLiteral(" AND LETRA = ") + literal(m_p.letra),
        m_rsAsientos, m_cantAsientos);
    // A tie leads with the applied documents.
    m_aplicacionesLideran = m_cantAplicaciones >= m_cantAsientos;
    // Each application amount is checked before any row is written, so an invalid one stops the
    // run while the buffer is still empty.
    if (m_cantAplicaciones > 0)
        compruebaAplicados();
    // Needed before cuerpo, because each sales document's rate is taken against the receipt's
    // currency and date.
    monedaDelRecibo();
}

void ReciboEnCurso::compruebaAplicados()
{
    // The amounts read here are thrown away. The loop exists only so that a value the printed SUM
    // could misread stops the run; passing false refuses text outright.
    AdoRecordset rs;
    paso([&] {
        gDB().AbrirRecordset(QStringLiteral("SELECT TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, IMPORTE FROM "
                                            "MV_APLICACION WHERE TC_PRINT = ")
                + literal(m_tc4) + QStringLiteral(" AND IDCOMPROBANTE_PRINT = ")
                + literal(idComprobante()),
            rs);
    });
    while (hayFila(rs)) {
        // The engine's sum would read a text's leading digits alone ("1234,5" as 1234).
        importeLeido(rs, QStringLiteral("MV_APLICACION"), QStringLiteral("IMPORTE"),
            texto(rs, QStringLiteral("TCO_ORIGEN")).trimmed() + u' '
                + texto(rs, QStringLiteral("IDCOMPROBANTE_ORIGEN")),
            false);
        paso([&] { rs.MoveNext(); });
    }
    gDB().CierraRecordset(rs);
}

void ReciboEnCurso::abreLista(const QString& sql, AdoRecordset& rs, qint64& cantidad)
{
    cantidad = 0;
    // Counted on a static cursor, read from the first row.
    paso([&] { gDB().AbrirRecordset(sql, rs, nullptr, adOpenStatic, adLockReadOnly, -1); });
    // A list that did not open (a table that is not there) fails here, naming why.
    paso([&] {
        // An empty set has Bof and Eof both true. It keeps the count at zero and is not moved,
        // because MoveFirst has no row to go to.
        if (!(rs.Bof() && rs.Eof())) {
            cantidad = rs.RecordCount();
            rs.MoveFirst();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Body rows

void ReciboEnCurso::cuerpo()
{
    // The longer list leads and fixes the number of body rows; the other list fills their second
    // half while it lasts. For example, 3 documents and 1 entry give three rows, with the entry
    // only in the first.
    AdoRecordset& lider = m_aplicacionesLideran ? m_rsAplicaciones : m_rsAsientos;
    AdoRecordset& siguiente = m_aplicacionesLideran ? m_rsAsientos : m_rsAplicaciones;
    while (hayFila(lider)) {
        nuevaFila();
        // Whether the document half is filled depends on that list having a row, not on which list
        // leads.
        if (hayFila(m_rsAplicaciones)) {
            const Computo computo = ladoAplicacion();
            paso([&] {
                const auto leido = [&](const char* columna) {
                    return gUtilidades().ValorMoneda(texto(m_rsAux, QLatin1String(columna)));
                };
                // The totals add the printed, rounded amounts, all three once every one is read:
                // a retried read adds nothing twice. The documents' total adds each in the
                // receipt's currency with its sign, as the applied amounts are added.
                const Currency comprobante = computado(leido("COLUMNA9"), computo);
                const Currency aplicado = leido("COLUMNA3");
                const Currency saldo = leido("COLUMNA11");
                m_totalComprobantes += comprobante;
                m_totalAplicado += aplicado;
                m_totalSaldo += saldo;
            });
        }
        if (hayFila(m_rsAsientos))
            agregaMedioDePago();
        guardaFila();
        paso([&] {
            if (hayFila(lider))
                lider.MoveNext();
            // The following list stops at its end; the rows after carry only the leading half.
            if (hayFila(lider) && hayFila(siguiente))
                siguiente.MoveNext();
        });
    }
}

void ReciboEnCurso::nuevaFila()
{
    // Each statement is a step of its own: a retried key does not add the row again.
    paso([&] {
        if (!m_rsAux.AddNew())
            throw m_rsAux.LastError();
    });
    paso([&] {
        // USUARIO holds this workstation's key, the one preparacion deletes by and the later
        // counts and copies filter on. TIPO 1 marks the first copy.
        pon(QStringLiteral("USUARIO"), m_clave);
        pon(QStringLiteral("TC"), m_p.tc);
        pon(QStringLiteral("IDCOMPROBANTE"), idComprobante());
        pon(QStringLiteral("IDCOMPLEMENTO"), QStringLiteral("0"));
        pon(QStringLiteral("TIPO"), QStringLiteral("1"));
    });
}

void ReciboEnCurso::guardaFila()
{
    // Update runs only while a row is being edited. A failed Update is thrown, so the operator may
    // retry it.
    paso([&] {
        if (m_rsAux.EditMode() != adEditNone && !m_rsAux.Update())
            throw m_rsAux.LastError();
    });
    // A row passed over is dropped, or the next row's AddNew would try to store it again.
    if (m_rsAux.EditMode() != adEditNone)
        m_rsAux.CancelUpdate();
}

// Fills the document half of a body row: the date and amount from the document's header, its open
// balance, and the sum applied on this receipt. It returns how that amount enters the documents'
// total.
ReciboEnCurso::Computo ReciboEnCurso::ladoAplicacion()
{
    const Aplicado doc = aplicadoActual();
    AdoRecordset rs;
    Computo computo;
    paso([&] {
        // When no header is found, COLUMNA1 and COLUMNA9 are left unset.
        const std::optional<Cabecera> cabecera = cabeceraAplicado(doc, rs);
        if (!cabecera)
            return;
        pon(QStringLiteral("COLUMNA1"),
            TextosRecibo::fechaTexto(CampoLeido::valor(rs, cabecera->tabla, cabecera->fecha)));
        const Currency importe
            = importeLeido(rs, cabecera->tabla, cabecera->importe, doc.documento);
        pon(QStringLiteral("COLUMNA9"), FmtMoneda(importe.toString()));
        computo.credito = importe < Currency();
        // Only the sales headers say their currency: purchases and entries are in the local one.
        if (cabecera->tabla == u"V_MV_CPTE")
            computo.cotizacion = cotizacionAlRecibo(
                CampoLeido::valor(rs, cabecera->tabla, QStringLiteral("Moneda")),
                CampoLeido::valor(rs, cabecera->tabla, QStringLiteral("FECHA")), doc.documento);
    });
    // Called outside a step because saldoAplicado runs its own, reusing rs for its query.
    saldoAplicado(doc, rs);
    // The sum of the document's applications, each of them read already.
    paso([&] {
        const Currency aplicado = importeLeido(m_rsAplicaciones, QStringLiteral("MV_APLICACION"),
            QStringLiteral("IMPORTE"), doc.documento);
        pon(QStringLiteral("COLUMNA3"), FmtMoneda(aplicado.toString()));
        // A credit note or an advance is applied with a minus, whatever sign its header keeps.
        computo.credito = computo.credito || aplicado < Currency();
    });
    return computo;
}

ReciboEnCurso::Aplicado ReciboEnCurso::aplicadoActual()
{
    Aplicado doc;
    AdoRecordset& apl = m_rsAplicaciones;
    paso([&] {
        doc.tco = texto(apl, QStringLiteral("TCO_ORIGEN"));
        doc.sucursal = texto(apl, QStringLiteral("SUCURSAL_ORIGEN"));
        doc.numero = texto(apl, QStringLiteral("NUMERO_ORIGEN"));
        doc.letra = texto(apl, QStringLiteral("LETRA_ORIGEN"));
        // For example, type "FC", sucursal "0001", numero "00000012" and letra "A" print
        // "FC-000100000012A". The message label built below reads "FC 000100000012A".
        pon(QStringLiteral("COLUMNA2"), doc.tco + u'-' + doc.sucursal + doc.numero + doc.letra);
    });
    doc.tco4 = literal(gUtilidades().FormateaCodigo(doc.tco, 4));
    doc.restriccion = restriccionCuenta();
    doc.documento = doc.tco.trimmed() + u' ' + doc.sucursal + doc.numero + doc.letra;
    return doc;
}

// Where to look depends on which list leads. Leading applications try sales or purchases, as the
// type's system says, and then entries. Otherwise the order is sales, then entries, then
// purchases.
std::optional<ReciboEnCurso::Cabecera> ReciboEnCurso::cabeceraAplicado(
    const Aplicado& doc, AdoRecordset& rs)
{
    if (m_aplicacionesLideran)
        return cabeceraVentasOCompras(doc, rs);
    return cabeceraVentasOAsiento(doc, rs);
}

QString ReciboEnCurso::sqlVentas(const Aplicado& doc) const
{
    return QStringLiteral("SELECT FECHA,IMPORTE,Moneda FROM V_MV_CPTE WHERE TC = ") + doc.tco4
        + QStringLiteral(" AND IDCOMPROBANTE = ") + literal(doc.sucursal + doc.numero + doc.letra)
        + QStringLiteral(" ") + doc.restriccion;
}

QString ReciboEnCurso::sqlCompras(const Aplicado& doc) const
{
    return QStringLiteral("SELECT FECHA,IMPORTE FROM C_MV_CPTE WHERE TC = ") + doc.tco4
        + QStringLiteral(" AND IDCOMPROBANTE = ") + literal(doc.sucursal + doc.numero + doc.letra)
        + QStringLiteral(" ") + doc.restriccion;
}

std::optional<ReciboEnCurso::Cabecera> ReciboEnCurso::cabeceraVentasOCompras(
    const Aplicado& doc, AdoRecordset& rs)
{
    const QString origen = literal(doc.sucursal + doc.numero + doc.letra);
    // The type's SISTEMA in V_TA_CPTE decides between purchases and sales. Any other value, blank
    // included, is taken as sales.
    const bool compras = gDB()
                             .DatosTabla(QStringLiteral("V_TA_CPTE"), doc.tco,
                                 QStringLiteral("SISTEMA"), QStringLiteral("Codigo"))
                             .toString()
                             .trimmed()
                             .compare(QLatin1String("COMPRAS"), Qt::CaseInsensitive)
        == 0;
    const QString sql = compras ? sqlCompras(doc) : sqlVentas(doc);
    const QString fecha = QStringLiteral("FECHA");
    const QString importe = QStringLiteral("IMPORTE");
    // rs is reused here, since directo closes it before each query.
    if (directo(sql, &rs))
        return Cabecera { compras ? QStringLiteral("C_MV_CPTE") : QStringLiteral("V_MV_CPTE"),
            fecha, importe };
    // Entries are matched on the joined key because MV_ASIENTOS keeps sucursal, numero and letra
    // apart.
    if (directo(QStringLiteral("SELECT FECHA,IMPORTE FROM MV_ASIENTOS WHERE TC = ") + doc.tco4
                + QStringLiteral(" AND SUCURSAL + NUMERO + LETRA = ") + origen + QStringLiteral(" ")
                + doc.restriccion,
            &rs))
        return Cabecera { QStringLiteral("MV_ASIENTOS"), fecha, importe };
    return std::nullopt;
}

std::optional<ReciboEnCurso::Cabecera> ReciboEnCurso::cabeceraVentasOAsiento(
    const Aplicado& doc, AdoRecordset& rs)
{
    if (directo(sqlVentas(doc), &rs))
        return Cabecera { QStringLiteral("V_MV_CPTE"), QStringLiteral("FECHA"),
            QStringLiteral("IMPORTE") };
    if (directo(QStringLiteral("SELECT FECHA,CABIMPORTE, FECHASUBDIARIO FROM MV_ASIENTOS "
                               "WHERE TC = ")
                + doc.tco4 + QStringLiteral(" AND SUCURSAL = ") + literal(doc.sucursal)
                + QStringLiteral(" AND NUMERO = ") + literal(doc.numero)
                + QStringLiteral(" AND LETRA = ") + literal(doc.letra) + QStringLiteral(" ")
                + doc.restriccion,
            &rs)) {
        // The subdiary date is preferred when it is set. In this lookup the entry's amount is read
        // from CABIMPORTE.
        const bool sinSubdiario
            = CampoLeido::valor(rs, QStringLiteral("MV_ASIENTOS"), QStringLiteral("FECHASUBDIARIO"))
                  .isNull();
        return Cabecera { QStringLiteral("MV_ASIENTOS"),
            sinSubdiario ? QStringLiteral("FECHA") : QStringLiteral("FECHASUBDIARIO"),
            QStringLiteral("CABIMPORTE") };
    }
    // A purchase invoice whose entry the site did not book is found in the purchase headers
    // alone.
    if (directo(sqlCompras(doc), &rs))
        return Cabecera { QStringLiteral("C_MV_CPTE"), QStringLiteral("FECHA"),
            QStringLiteral("IMPORTE") };
    return std::nullopt;
}

// COLUMNA11 gets the document's open balance from VE_SALDOAPLICACION, or "0" when it has no row
// there.
void ReciboEnCurso::saldoAplicado(const Aplicado& doc, AdoRecordset& rs)
{
    paso([&] {
        const bool conSaldo
            = directo(QStringLiteral("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = ")
                    + doc.tco4 + QStringLiteral(" AND SUCURSAL_ORIGEN = ") + literal(doc.sucursal)
                    + QStringLiteral(" AND NUMERO_ORIGEN = ") + literal(doc.numero)
                    + QStringLiteral(" AND LETRA_ORIGEN = ") + literal(doc.letra)
                    + QStringLiteral(" ") + doc.restriccion,
                &rs);
        pon(QStringLiteral("COLUMNA11"),
            conSaldo ? FmtMoneda(importeLeido(
                rs, QStringLiteral("VE_SALDOAPLICACION"), QStringLiteral("SALDO"), doc.documento)
                                     .toString())
                     : QStringLiteral("0"));
    });
}

// ---------------------------------------------------------------------------------------------
// Currencies of the total of documents

namespace {

// A currency code as the suite writes it ("   1"); blank and "0" are the local currency.
QString codigoMoneda(const Value& moneda)
{
    const QString codigo = gUtilidades().ValorCampo(moneda).trimmed();
    return codigo.isEmpty() || codigo == u"0" ? QStringLiteral("1") : codigo;
}

} // namespace

// Takes the receipt's currency, date and currency name from its own sales header. With no header
// row, m_moneda and m_fecha are not set here.
void ReciboEnCurso::monedaDelRecibo()
{
    AdoRecordset rs;
    paso([&] {
        if (!directo(QStringLiteral("SELECT Moneda, FECHA FROM V_MV_CPTE WHERE TC = ")
                    + literal(m_tc4) + QStringLiteral(" AND IDCOMPROBANTE = ")
                    + literal(idComprobante()),
                &rs))
            return;
        // Read as they come: a date that is no date leaves the receipt's rate unknown, and the
        // receipt prints as its other columns allow.
        m_moneda = codigoMoneda(campo(rs, QStringLiteral("Moneda")));
        m_fecha = campo(rs, QStringLiteral("FECHA"));
    });
    // The amount in words names the currency as the invoices' words do.
    if (m_moneda == u"1")
        return;
    paso([&] {
        // The name comes from ta_monedas by the four-character code. When it is blank, it falls
        // back to "Moneda " and the code, for example "Moneda 2".
        m_nombreMoneda
            = gUtilidades()
                  .ValorCampo(gDB().DatosTabla(QStringLiteral("ta_monedas"),
                      gUtilidades().FormateaCodigo(m_moneda, 4), QStringLiteral("Descripcion")))
                  .trimmed();
        if (m_nombreMoneda.isEmpty())
            m_nombreMoneda = QStringLiteral("Moneda ") + m_moneda;
    });
}

// Returns the factor that turns an amount in the document's currency into the receipt's. Both
// rates are to the local currency, so the document's rate is divided by the receipt's. For
// example, a document at 900 and a receipt at 300 give 3, so 100 counts as 300. The same currency
// gives 1 without a lookup, and a missing rate on either side gives none.
std::optional<double> ReciboEnCurso::cotizacionAlRecibo(
    const Value& moneda, const Value& fecha, const QString& documento)
{
    const QString codigo = codigoMoneda(moneda);
    if (codigo == m_moneda)
        return 1.0;
    const std::optional<double> delDocumento = cotizacionLocal(codigo, fecha, documento);
    const std::optional<double> delRecibo = cotizacionLocal(m_moneda, m_fecha, documento);
    if (!delDocumento || !delRecibo)
        return std::nullopt;
    return *delDocumento / *delRecibo;
}

std::optional<double> ReciboEnCurso::cotizacionLocal(
    const QString& moneda, const Value& fecha, const QString& documento)
{
    if (moneda == u"1")
        return 1.0;
    QDate dia;
    std::optional<Value> delDia;
    std::optional<Cotizaciones::Captura> anterior;
    try {
        // A null or empty date leaves dia invalid, so no rate is looked up and the no-date warning
        // is given.
        dia = fecha.isNull() || fecha.isEmpty() ? QDate() : fecha.toDateTime().date();
        if (dia.isValid()) {
            // The day's rate wins; only when there is none is the latest earlier rate looked for.
            delDia = Cotizaciones::delDia(moneda, dia.toString(Qt::ISODate));
            if (!delDia)
                anterior = Cotizaciones::anterior(moneda, dia.toString(Qt::ISODate));
        }
    } catch (const CampoLeido::Invalido&) {
        // An invalid field still abandons the run; only other runtime errors mean there is no
        // rate.
        throw;
    } catch (const RuntimeError&) {
        // A date that is no date, or a currency the rates table has no column for: no rate.
    }
    if (delDia)
        return delDia->toDouble();
    const QString dd = QStringLiteral("dd/MM/yyyy");
    // With an earlier rate the document is still added to the total, and the warning names both
    // dates.
    if (anterior) {
        avisa(QStringLiteral("No hay cotización de la moneda %1 del %2: el comprobante %3 se "
                             "suma con la del %4 (%5).")
                  .arg(moneda, dia.toString(dd), documento,
                      QDate::fromString(anterior->fechaIso, Qt::ISODate).toString(dd),
                      TextosRecibo::numeroTexto(anterior->valor)));
        return anterior->valor.toDouble();
    }
    // Its foreign amount added as it stands would be a wrong figure.
    avisa(dia.isValid()
            ? QStringLiteral("No hay cotización de la moneda %1 hasta el %2: el comprobante %3 "
                             "queda fuera del Total comprobantes.")
                  .arg(moneda, dia.toString(dd), documento)
            : QStringLiteral("No hay cotización de la moneda %1 sin una fecha: el comprobante %2 "
                             "queda fuera del Total comprobantes.")
                  .arg(moneda, documento));
    return std::nullopt;
}

// The same warning can arise once per document; identical texts are kept once, so genera shows
// each a single time at the end.
void ReciboEnCurso::avisa(const QString& aviso)
{
    if (!m_informe.avisos.contains(aviso))
        m_informe.avisos.append(aviso);
}

// Gives the document's printed amount in the receipt's currency, signed by the credit mark rather
// than by its own sign. For example, -150.00 at rate 1.5 on a credit gives -225.00, and 150.00 on
// a credit at rate 1 gives -150.00. No rate gives zero. An overflow is thrown as an invalid value,
// so the step that called this abandons the receipt.
Currency ReciboEnCurso::computado(Currency impreso, const Computo& computo)
{
    if (!computo.cotizacion)
        return Currency();
    const Currency magnitud = impreso < Currency() ? -impreso : impreso;
    Currency enRecibo = magnitud;
    if (*computo.cotizacion != 1) {
        const std::optional<Currency> convertido
            = Currency::fromDouble(magnitud.toDouble() * *computo.cotizacion);
        if (!convertido)
            throw CampoLeido::Invalido(6,
                QStringLiteral("Desbordamiento: el importe %1 a la cotización %2 excede el rango "
                               "de la moneda")
                    .arg(impreso.toString(u','))
                    .arg(*computo.cotizacion));
        enRecibo = convertido->rounded(2);
    }
    return computo.credito ? -enRecibo : enRecibo;
}

// ---------------------------------------------------------------------------------------------
// Other vouchers, blank rows, copies

void ReciboEnCurso::otrosComprobantes()
{
    // Lists the other vouchers applied on this receipt, chosen by direction: credit notes and
    // collections for a collection, and the listed purchase and payment types for a payment. Any
    // other receipt type adds none. Each amount joins the payment-media total.
    const QString tc = m_p.tc.trimmed();
    QString tipos;
    if (unoDe(tc, { "CB", "CBCT", "CBFP" }))
        tipos = QStringLiteral(" AND (TC = 'NC' OR TC = 'CB' OR TC = 'CBCT' OR TC = 'CBFP') ");
    else if (unoDe(tc, { "PG", "OPG", "PGFP" }))
        tipos = QStringLiteral(" AND (TC = 'NCC' OR TC = 'NCCP' OR TC = 'ND' OR TC = 'FC'  OR "
                               "TC = 'PG' OR TC = 'OPG' OR TC = 'CJA' OR TC = 'CC' OR TC = 'RC') ");
    else
        return;
    QString sql = QStringLiteral("SELECT * FROM MV_APLICACION WHERE TC_PRINT = ") + literal(m_tc4)
        + QStringLiteral(" AND IDCOMPROBANTE_PRINT = ") + literal(idComprobante()) + tipos;
    // The same account limit that restriccionCuenta builds.
    if (!m_p.cuenta.trimmed().isEmpty())
        sql += QStringLiteral(" AND CUENTA = ") + literal(m_p.cuenta.trimmed())
            + QStringLiteral(" ");
    // The receipt's own applications are left out by its type as passed.
    sql += QStringLiteral(" AND (TC + IDCOMPROBANTE <> ") + literal(m_p.tc + idComprobante())
        + QStringLiteral(") ORDER BY IDCOMPROBANTE_PRINT");

    AdoRecordset rs;
    paso([&] { gDB().AbrirRecordset(sql, rs); });
    while (hayFila(rs)) {
        // The row, its amount in the total and its storing are steps of their own: Retry runs
        // again only the one that failed, so the amount is counted once.
        nuevaFila();
        Currency importe;
        paso([&] {
            const QString tipo = texto(rs, QStringLiteral("TC"));
            pon(QStringLiteral("COLUMNA4"), tipo);
            pon(QStringLiteral("COLUMNA6"),
                tipo + u' ' + texto(rs, QStringLiteral("IDCOMPROBANTE")));
            importe = importeLeido(rs, QStringLiteral("MV_APLICACION"), QStringLiteral("Importe"),
                tipo.trimmed() + u' ' + texto(rs, QStringLiteral("IDCOMPROBANTE")));
            pon(QStringLiteral("COLUMNA8"), FmtMoneda(importe.toString()));
            // COLUMNA10 takes the local currency code in the form codigoMoneda reads.
            pon(QStringLiteral("COLUMNA10"), QStringLiteral("   1"));
        });
        m_totalMediosPago += importe;
        guardaFila();
        paso([&] { rs.MoveNext(); });
    }
    gDB().CierraRecordset(rs);
}

// Pads the receipt to m_p.cantidadItems rows with blank ones; -1 turns padding off. For example, 4
// rows and 10 items insert 6. A receipt with no rows, or one already that long, is left alone.
void ReciboEnCurso::filasEnBlanco()
{
    if (m_p.cantidadItems == -1)
        return;
    const QString id = literal(idComprobante());
    qint64 filas = 0;
    AdoRecordset rs;
    paso([&] {
        gDB().AbrirRecordset(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TC = ")
                + literal(m_p.tc) + QStringLiteral(" AND IDCOMPROBANTE = ") + id
                + QStringLiteral(" AND USUARIO = ") + literal(m_clave),
            rs);
        if (hayFila(rs))
            filas = rs.Fields(0).Value().toLongLong();
    });
    if (filas == 0 || filas >= m_p.cantidadItems)
        return;
    const QString insercion
        = QStringLiteral(" INSERT INTO AUX_MV_CPTE (TC,IDCOMPROBANTE,IDCOMPLEMENTO, "
                         "USUARIO,COLUMNA4,TIPO) VALUES (")
        + literal(m_p.tc) + QStringLiteral(",") + id + QStringLiteral(",0,") + literal(m_clave)
        + QStringLiteral(",'  ','1')");
    // Each insert is its own step, so a retried one adds a single row.
    for (qint64 i = filas; i < m_p.cantidadItems; ++i)
        paso([&] { directo(insercion); });
}

void ReciboEnCurso::copias()
{
    // Each copy repeats the first copy's rows of this workstation, every column included, with
    // its number in TIPO.
    static const QString columnas = QStringLiteral(
        "Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, "
        "COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, Encabezado, PieDePagina, COLUMNA9, COLUMNA10, "
        "COLUMNA11, COLUMNA12, COLUMNA13");
    // For example, 3 copies per page insert copies 2 and 3, both taken from the TIPO 1 rows; a
    // value of 1 or less inserts none.
    for (int copia = 2; copia <= m_p.copiasPorPagina; ++copia) {
        paso([&] {
            directo(QStringLiteral(" INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, ") + columnas
                + QStringLiteral(") SELECT TC, USUARIO, '") + QString::number(copia)
                + QStringLiteral("', ") + columnas
                + QStringLiteral(" FROM AUX_MV_CPTE WHERE IDCOMPROBANTE = ")
                + literal(idComprobante()) + QStringLiteral(" AND TC = ") + literal(m_p.tc)
                + QStringLiteral(" AND USUARIO = ") + literal(m_clave)
                + QStringLiteral(" AND TIPO = '1'"));
        });
    }
}

// ---------------------------------------------------------------------------------------------
// Header withholdings and formulas

void ReciboEnCurso::retencionesCabecera()
{
    const QString sql = QStringLiteral("SELECT * From V_MV_CPTE ") + QStringLiteral(" WHERE TC = ")
        + literal(m_tc4) + QStringLiteral(" AND IDCOMPROBANTE = ") + literal(idComprobante());
    const auto importe = [&](AdoRecordset& rs, const char* columna) {
        return importeLeido(rs, QStringLiteral("V_MV_CPTE"), QLatin1String(columna), QString());
    };
    AdoRecordset rs;
    // The withholdings and discount are read from the receipt's sales header only while all four
    // totals are still zero and the receipt has no entries.
    if ((m_retGanancias + m_retIVA + m_retIBrutos + m_descuentosOtorgados) == Currency()
        && m_cantAsientos == 0) {
        paso([&] { gDB().AbrirRecordset(sql, rs); });
        paso([&] {
            if (!hayFila(rs))
                return;
            m_retGanancias = importe(rs, "RetGan_Importe");
            m_retIVA = importe(rs, "RetIVA_importe");
            m_retIBrutos = importe(rs, "RETIBR_Importe");
            m_descuentosOtorgados = importe(rs, "ImpDescuento1");
            m_retSUSS = importe(rs, "retsuss_importe");
        });
        gDB().CierraRecordset(rs);
    }
    // SUSS is read again whenever it is still zero, whether or not the block above ran.
    if (m_retSUSS == Currency()) {
        paso([&] { gDB().AbrirRecordset(sql, rs); });
        paso([&] {
            if (hayFila(rs))
                m_retSUSS = importe(rs, "retsuss_importe");
        });
        gDB().CierraRecordset(rs);
    }
}

void ReciboEnCurso::formulas(QStringList& lista)
{
    // For example, payment media of 1000, withholdings of 50 and 900 applied give 150.
    const Currency diferencia = m_totalMediosPago + m_descuentosOtorgados + m_retGanancias
        + m_retIBrutos + m_retIVA + m_retOtras + m_retSUSS - m_totalAplicado;
    // Only the caller's first formula survives, or an empty one if the list was empty; the rest
    // are rebuilt. Each formula is a step of its own, so one that is passed over is simply
    // missing.
    const QString cero = lista.value(0);
    lista = QStringList { cero };
    const auto agrega
        = [&](const std::function<QString()>& formula) { paso([&] { lista.append(formula()); }); };
    agrega([&] { return QStringLiteral("Prm_ImporteCpte = '") + A(m_totalComprobantes) + u'\''; });
    // Read back as a number by the reports: no grouping, and always a point.
    agrega([&] {
        return QStringLiteral("Prm_ImporteAplicado = '")
            + FmtMoneda(m_totalAplicado.toString(), 2, false).replace(u',', u'.') + u'\'';
    });
    agrega([&] { return QStringLiteral("Prm_ImporteSaldo = '") + A(m_totalSaldo) + u'\''; });
    agrega([&] {
        return QStringLiteral("Prm_ImporteEnLetras = '")
            + TextosRecibo::primeraMayuscula(
                NumerosEnLetras::NumeroEnLetras(m_totalMediosPago, 0, u' ' + m_nombreMoneda + u' '))
            + u'\'';
    });
    agrega([&] { return QStringLiteral("Prm_ImporteMP = '") + A(m_totalMediosPago) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_RetGanancias = '") + A(m_retGanancias) + u'\''; });
    // Other withholdings are printed inside the IVA figure.
    agrega([&] { return QStringLiteral("Prm_RetIVA = '") + A(m_retIVA + m_retOtras) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_RetIBrtos = '") + A(m_retIBrutos) + u'\''; });
    agrega([&] { return QStringLiteral("Prm_RetSUSS = '") + A(m_retSUSS) + u'\''; });
    agrega([&] {
        return QStringLiteral("Prm_DescuentosOtorgados = '") + A(m_descuentosOtorgados) + u'\'';
    });
    agrega([&] {
        // The concept stands inside the quoted value: its own apostrophes are doubled.
        return QStringLiteral("Prm_Concepto = ") + literal(gUtilidades().LimpiaTexto(m_concepto));
    });
    agrega([&] {
        // Types starting with CB print the difference as TOTAL, whatever its sign. Other types
        // print it as an advance only when it is positive.
        if (m_p.tc.left(2).compare(QLatin1String("CB"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("TOTAL =  '") + A(diferencia) + u'\'';
        if (diferencia > Currency())
            return QStringLiteral("Anticipo =  '") + A(diferencia) + u'\'';
        return QStringLiteral("Anticipo =  '0'");
    });
}

// ---------------------------------------------------------------------------------------------

bool GeneraAuxiliarRecibo_PagoCobranza(const QString& TC, const QString& Sucursal,
    const QString& Numero, const QString& Letra, const QString& Cuenta, QStringList& Formulas,
    int CopiasPorPagina, int CantidadItems, InformeRecibo* informe)
{
    // Without a report from the caller, a local one is used and then dropped, so only the returned
    // flag is left.
    InformeRecibo propio;
    ReciboEnCurso recibo({ TC, Sucursal, Numero, Letra, Cuenta, CopiasPorPagina, CantidadItems },
        informe ? *informe : propio);
    return recibo.genera(Formulas);
}
