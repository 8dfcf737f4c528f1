#pragma once

#include <optional>

#include <QString>

#include "platform/Value.h"

// Exchange rates as the suite captures them: the table TA_COTIZACION, one row per capture (ID,
// FECHA_HORA) with a column "MONEDA" + code per foreign currency. A capture may hold some
// currencies only (the others Null or 0).
namespace Cotizaciones {

// The rate of the currency `moneda` (its code, "2" reads MONEDA2) on the day `fechaIso`
// (yyyy-MM-dd): the newest capture of that day that holds it, as stored. nullopt when no capture
// of that day holds it. A table without the currency's column, or a rate that is no number,
// raises the run-time error of the read (CampoLeido) to the caller.
std::optional<Value> delDia(const QString& moneda, const QString& fechaIso);

// A rate and the day of its capture (yyyy-MM-dd).
struct Captura
{
    Value valor;
    QString fechaIso;
};

// The newest capture before the day `fechaIso` that holds the currency `moneda` (Null or 0 hold
// none). nullopt when no earlier capture holds it; errors as delDia().
std::optional<Captura> anterior(const QString& moneda, const QString& fechaIso);

} // namespace Cotizaciones
