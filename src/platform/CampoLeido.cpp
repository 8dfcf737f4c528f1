/*
 * Checks a value read from a field against the field's ADO type and returns it, or throws
 * Invalido, a RuntimeError whose text names the field and the value. Null and Empty pass
 * unchanged. Numbers must be finite. Text is accepted where a number or a date can be read from
 * it. Amounts go through Value::toCurrency.
 */
#include "platform/CampoLeido.h"

#include <cmath>

#include "platform/AdoRecordset.h"
#include "platform/AdoTypes.h"
#include "platform/Utilidades.h"

namespace CampoLeido {

namespace {

[[noreturn]] void noEs(const Value& valor, const QString& campo, const char* que)
{
    throw Invalido(RuntimeError::TypeMismatch,
        QStringLiteral("%1: '%2' no es %3").arg(campo, valor.toString(), QString::fromUtf8(que)));
}

// Only Double and Single can hold infinity or NaN, so every other type counts as finite: a Double
// NaN fails, an Integer always passes.
bool finito(const Value& valor)
{
    return !(valor.type() == ValueType::Double || valor.type() == ValueType::Single)
        || std::isfinite(valor.toDouble());
}

Value numero(const Value& valor, const QString& campo)
{
    if (valor.isNumeric()) {
        if (!finito(valor))
            noEs(valor, campo, "un número");
        return valor;
    }
    // A text the engine could not store as a number: read as the statements write numbers.
    if (valor.isText()) {
        // The text is trimmed first, so " 12.5 " becomes the Double 12.5; a result that is not
        // finite is refused like unreadable text.
        bool ok = false;
        const double leido = valor.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(leido))
            return Value(leido);
    }
    noEs(valor, campo, "un número");
}

Value fecha(const Value& valor, const QString& campo)
{
    // A date the engine could not make a day of ("0000-00-00" read by a driver as a date) is
    // no more a date than the text itself.
    if (valor.type() == ValueType::Date) {
        if (valor.toDateTime().isValid())
            return valor;
    } else if (valor.isText()) {
        // toDateTime may throw on text; that is swallowed so the error naming the field is raised
        // below instead.
        try {
            const QDateTime leida = valor.toDateTime();
            if (leida.isValid())
                return Value(leida);
        } catch (const RuntimeError&) {
        }
    }
    noEs(valor, campo, "una fecha");
}

} // namespace

Invalido::Invalido(int number, const QString& description)
    : RuntimeError(number, description)
{
}

Value comoColumna(const Value& valor, int tipoAdo, const QString& campo)
{
    if (valor.isNull() || valor.isEmpty())
        return valor;
    switch (adoTypeClass(tipoAdo)) {
    case AdoTypeClass::Number:
        // A currency column takes no text, unlike other numbers. importe is called only so that a
        // number that does not convert throws; the value itself is returned as it came.
        if (tipoAdo == adCurrency) {
            if (valor.isText())
                noEs(valor, campo, "un importe");
            importe(valor, campo);
            return valor;
        }
        return numero(valor, campo);
    case AdoTypeClass::Date:
        return fecha(valor, campo);
    case AdoTypeClass::Boolean:
        if (valor.type() == ValueType::Boolean || (valor.isNumeric() && finito(valor)))
            return valor;
        // noEs never returns, so this case does not fall through into Text.
        noEs(valor, campo, "Verdadero ni Falso");
    case AdoTypeClass::Text:
    case AdoTypeClass::Other:
        break;
    }
    return valor;
}

Value valor(AdoRecordset& rs, const QString& tabla, const QString& nombre)
{
    const AdoField& campo = rs.Fields(nombre);
    // The field's name is prefixed with the table, as "table.field", for the error text.
    return comoColumna(campo.Value(), campo.Type(), tabla + u'.' + campo.Name());
}

Currency importe(const Value& valor, const QString& campo)
{
    if (valor.isNull() || valor.isEmpty())
        return Currency();
    if (!valor.isNumeric())
        noEs(valor, campo, "un importe");
    try {
        return valor.toCurrency();
    } catch (const RuntimeError& error) {
        // The conversion's error number is kept; only the field name is put in front of its
        // description.
        throw Invalido(error.number(), campo + QStringLiteral(": ") + error.description());
    }
}

Currency numeroDeTexto(const Value& valor, const QString& campo)
{
    if (valor.isNumeric() && finito(valor))
        return importe(valor, campo);
    // Anything but a finite number is read as a money text; a failure there becomes a "no es un
    // número" error for the field.
    const QString texto = valor.toString();
    try {
        return gUtilidades().ValorMoneda(texto);
    } catch (const RuntimeError&) {
        noEs(valor, campo, "un número");
    }
}

} // namespace CampoLeido
