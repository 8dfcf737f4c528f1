#include "services/Cotizaciones.h"

#include <QScopeGuard>

#include "data/ConsultasDatos.h"
#include "data/DataObjects.h"
#include "platform/AdoRecordset.h"
#include "platform/AdoTypes.h"
#include "platform/CampoLeido.h"

namespace Cotizaciones {

std::optional<Value> delDia(const QString& moneda, const QString& fechaIso)
{
    AdoRecordset rs;
    const auto cierra = qScopeGuard([&] { gDB().CierraRecordset(rs); });
    gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_COTIZACION WITH(NOLOCK) WHERE "
                                        "DBO.FN_SOLO_FECHA(FECHA_HORA) = ")
            + ConsultasDatos::literal(fechaIso) + QStringLiteral(" ORDER BY ID DESC"),
        rs);
    for (; rs.State() == adStateOpen && !rs.Eof(); rs.MoveNext()) {
        const Value valor = CampoLeido::valor(
            rs, QStringLiteral("TA_COTIZACION"), QStringLiteral("MONEDA") + moneda.trimmed());
        // A capture of the other currencies alone leaves this one's column empty or at 0.
        if (!valor.isNull() && !valor.isEmpty() && valor.toDouble() != 0)
            return valor;
    }
    return std::nullopt;
}

} // namespace Cotizaciones
