/*
 * Reads exchange rates from TA_COTIZACION. delDia and anterior each build a WHERE clause with its
 * ordering and pass it to primeraConMoneda, which walks the rows in that order and returns the
 * first whose column for the currency holds a nonzero rate. delDia keeps only that rate, while
 * anterior also keeps the day of the capture.
 */
#include "services/Cotizaciones.h"

#include <QScopeGuard>

#include "data/ConsultasDatos.h"
#include "data/DataObjects.h"
#include "platform/AdoRecordset.h"
#include "platform/AdoTypes.h"
#include "platform/CampoLeido.h"

namespace Cotizaciones {

namespace {

// The first capture of `condicion`, in its order, that holds the currency's rate.
std::optional<Captura> primeraConMoneda(const QString& moneda, const QString& condicion)
{
    AdoRecordset rs;
    // The guard closes the recordset on every exit, including the early return and an error raised
    // by CampoLeido::valor.
    const auto cierra = qScopeGuard([&] { gDB().CierraRecordset(rs); });
    gDB().AbrirRecordset(
        QStringLiteral("SELECT * FROM TA_COTIZACION WITH(NOLOCK) WHERE ") + condicion, rs);
    // A recordset that did not open is treated like one with no rows, giving nullopt.
    for (; rs.State() == adStateOpen && !rs.Eof(); rs.MoveNext()) {
        const Value valor = CampoLeido::valor(
            rs, QStringLiteral("TA_COTIZACION"), QStringLiteral("MONEDA") + moneda.trimmed());
        // A capture of the other currencies alone leaves this one's column empty or at 0.
        if (!valor.isNull() && !valor.isEmpty() && valor.toDouble() != 0)
            return Captura { valor,
                rs.Fields(QStringLiteral("FECHA_HORA"))
                    .Value()
                    .toDateTime()
                    .date()
                    .toString(Qt::ISODate) };
    }
    return std::nullopt;
}

} // namespace

std::optional<Value> delDia(const QString& moneda, const QString& fechaIso)
{
    // ORDER BY ID DESC puts the newest capture of that day first.
    const std::optional<Captura> captura = primeraConMoneda(moneda,
        QStringLiteral("DBO.FN_SOLO_FECHA(FECHA_HORA) = ") + ConsultasDatos::literal(fechaIso)
            + QStringLiteral(" ORDER BY ID DESC"));
    return captura ? std::optional<Value>(captura->valor) : std::nullopt;
}

std::optional<Captura> anterior(const QString& moneda, const QString& fechaIso)
{
    // Rows come latest moment first, and ID DESC breaks ties between captures of the same moment.
    return primeraConMoneda(moneda,
        QStringLiteral("DBO.FN_SOLO_FECHA(FECHA_HORA) < ") + ConsultasDatos::literal(fechaIso)
            + QStringLiteral(" ORDER BY FECHA_HORA DESC, ID DESC"));
}

} // namespace Cotizaciones
