/*
 * Checks whether an account in ma_cuentas may be used with a given payment medium, and picks the
 * withholding and discount accounts a receipt books. Each validator looks the account up by its
 * code or by its alternative code, chosen by a rule per medium. It then compares the row's
 * MedioDePago, and for banks TipoVista as well, and fills the description from the row found. Bank
 * and debit checks also fill the code. The withholding helpers hand back a code only when some row
 * pairs it with their medium. CuentaIVADF reads the first row of TA_CUENTASIVA, takes the
 * collection or payment columns, and falls back to common columns and to configuration.
 */
#include "receipts/CuentasMedioPago.h"

#include <QStringList>

#include "data/ConsultasDatos.h"
#include "data/DataObjects.h"
#include "platform/AdoRecordset.h"
#include "platform/Steps.h"
#include "platform/Utilidades.h"
#include "services/Configuracion.h"
#include "services/FechaServidor.h"

namespace CuentasMedioPago {

using ConsultasDatos::literal;

namespace {

const QString TablaCuentas = QStringLiteral("ma_cuentas");

// Reads a column of the current row through ValorCampo, so every caller gets a QString whatever
// the column's type.
QString campo(AdoRecordset& rs, const QString& nombre)
{
    return gUtilidades().ValorCampo(rs.Fields(nombre).Value());
}

// Medium and view codes are compared without regard to case, so "ch" matches "CH".
bool igual(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The account row by one key column, read-only; the row current when found.
bool buscaPor(const QString& columna, const QString& valor, AdoRecordset& rs)
{
    return gDB().ExisteEnTabla(
        TablaCuentas, valor, columna, &rs, Value(qint32(8)), QString(), true);
}

// Which column a lookup uses. Ninguna means no usable key was given, and the lookup fails without
// running a query.
enum class Clave
{
    Codigo,
    Opcional,
    Ninguna
};

// Cheque and card: the account code unless it is empty, then the alternative code.
Clave claveChequeTarjeta(const QString& opcional, const QString& codigo)
{
    // The code is tested untrimmed. A code of blanks alone still wins over the alternative code,
    // and is then looked up as an empty string.
    if (!codigo.isEmpty())
        return Clave::Codigo;
    return opcional.trimmed().isEmpty() ? Clave::Ninguna : Clave::Opcional;
}

// Bank and DB: the alternative code when given, else a non-blank account code.
Clave claveBancaria(const QString& opcional, const QString& codigo)
{
    // This mirrors the cheque rule, but here the untrimmed alternative code decides. An
    // alternative code of blanks is chosen and looked up empty.
    if (!opcional.isEmpty())
        return Clave::Opcional;
    return codigo.trimmed().isEmpty() ? Clave::Ninguna : Clave::Codigo;
}

// Both keys are trimmed before the query. Ninguna returns false and leaves rs untouched.
bool busca(Clave clave, const QString& opcional, const QString& codigo, AdoRecordset& rs)
{
    switch (clave) {
    case Clave::Codigo:
        return buscaPor(QStringLiteral("Codigo"), codigo.trimmed(), rs);
    case Clave::Opcional:
        return buscaPor(QStringLiteral("CodigoOpcional"), opcional.trimmed(), rs);
    case Clave::Ninguna:
        break;
    }
    return false;
}

// Shared by the cheque and card checks. The description is set whenever the account exists, even
// when its medium is not the one asked for, so a false result can still carry it. When the lookup
// fails, the caller's description is left as it was.
bool medioSimple(
    const QString& opcional, QString& descripcion, const QString& codigo, const QString& medio)
{
    AdoRecordset rs;
    if (!busca(claveChequeTarjeta(opcional, codigo), opcional, codigo, rs))
        return false;
    descripcion = campo(rs, QStringLiteral("Descripcion")).trimmed();
    return igual(campo(rs, QStringLiteral("MedioDePago")).trimmed(), medio);
}

// DC and DB: the medium is trimmed when the account was found by its code and compared as stored
// when found by its alternative code.
bool medioDebito(Clave clave, const QString& opcional, QString& codigo, QString& descripcion,
    const QString& medio)
{
    AdoRecordset rs;
    if (!busca(clave, opcional, codigo, rs))
        return false;
    QString valor = campo(rs, QStringLiteral("MedioDePago"));
    if (clave == Clave::Codigo)
        valor = valor.trimmed();
    // The caller's code is replaced by the stored one, so a lookup by alternative code hands back
    // the account's own code.
    codigo = campo(rs, QStringLiteral("Codigo")).trimmed();
    descripcion = campo(rs, QStringLiteral("Descripcion")).trimmed();
    return igual(valor, medio);
}

// Returns the code exactly as passed, untrimmed, when a row has that code and medium. An empty
// code, a query that did not open, or no matching row all give an empty string.
QString retencion(const QString& codigo, const QString& medio)
{
    if (codigo.isEmpty())
        return QString();
    AdoRecordset rs;
    gDB().AbrirRecordset(QStringLiteral("select * from ma_cuentas where codigo = ")
            + literal(codigo) + QStringLiteral(" and MedioDePago = ") + literal(medio),
        rs);
    if (rs.State() != adStateOpen || rs.Bof())
        return QString();
    return codigo;
}

} // namespace

bool ValidaCuentaEfectivo(
    const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo)
{
    // Cleared first, unlike the cheque and card checks, so every failed lookup returns an empty
    // description.
    Descripcion.clear();
    AdoRecordset rs;
    bool encontrada = false;
    if (!Codigo.isEmpty()) {
        encontrada = buscaPor(QStringLiteral("Codigo"), Codigo.trimmed(), rs);
    } else {
        if (CodigoOpcional.trimmed().isEmpty())
            return false;
        QString clave = CodigoOpcional.trimmed();
        bool opcionalPrimero = true;
        encontrada = ExisteCuenta(clave, &rs, true, opcionalPrimero);
    }
    if (!encontrada)
        return false;
    // Cash accepts the cash medium and the four withholding media that the CuentaRetencion helpers
    // below ask for.
    static const QStringList efectivo { QStringLiteral("EF"), QStringLiteral("RI"),
        QStringLiteral("RG"), QStringLiteral("RB"), QStringLiteral("RO") };
    const bool acepta = efectivo.contains(
        campo(rs, QStringLiteral("MedioDePago")).trimmed(), Qt::CaseInsensitive);
    Descripcion = campo(rs, QStringLiteral("Descripcion")).trimmed();
    return acepta;
}

bool ValidaCuentaCheque(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo)
{
    return medioSimple(CodigoOpcional, Descripcion, Codigo, QStringLiteral("CH"));
}

bool ValidaCuentaTarjeta(const QString& CodigoOpcional, QString& Descripcion, const QString& Codigo)
{
    return medioSimple(CodigoOpcional, Descripcion, Codigo, QStringLiteral("TJ"));
}

bool ValidaCuentaBancaria(
    const QString& CodigoOpcional, QString& Codigo, const QString&, QString& Descripcion)
{
    AdoRecordset rs;
    if (!busca(claveBancaria(CodigoOpcional, Codigo), CodigoOpcional, Codigo, rs))
        return false;
    // A bank account needs both a BC view type and the CH medium. Either one alone is rejected.
    const bool acepta
        = igual(campo(rs, QStringLiteral("TipoVista")).trimmed(), QStringLiteral("BC"))
        && igual(campo(rs, QStringLiteral("MedioDePago")).trimmed(), QStringLiteral("CH"));
    // Unlike the debit checks, the code handed back keeps its stored blanks. It is replaced even
    // when the account is rejected.
    Codigo = campo(rs, QStringLiteral("Codigo"));
    Descripcion = campo(rs, QStringLiteral("Descripcion")).trimmed();
    return acepta;
}

bool ValidaCuentaMedioDC(
    const QString& CodigoOpcional, QString& Codigo, const QString&, QString& Descripcion)
{
    // Unlike DB, an empty account code is still looked up.
    const Clave clave = CodigoOpcional.isEmpty() ? Clave::Codigo : Clave::Opcional;
    return medioDebito(clave, CodigoOpcional, Codigo, Descripcion, QStringLiteral("DC"));
}

bool ValidaCuentaMedioDB(
    const QString& CodigoOpcional, QString& Codigo, const QString&, QString& Descripcion)
{
    return medioDebito(claveBancaria(CodigoOpcional, Codigo), CodigoOpcional, Codigo, Descripcion,
        QStringLiteral("DB"));
}

QString CuentaRetencionIVA(const QString& Codigo)
{
    return retencion(Codigo, QStringLiteral("RI"));
}

QString CuentaRetencionGanancias(const QString& Codigo)
{
    return retencion(Codigo, QStringLiteral("RG"));
}

QString CuentaRetencionIBrutos(const QString& Codigo)
{
    return retencion(Codigo, QStringLiteral("RB"));
}

QString CuentaRetencionOtras(const QString& Codigo)
{
    return retencion(Codigo, QStringLiteral("RO"));
}

// Fills the four outputs for a collection from the CB_ columns, or for a payment from the PG_
// columns. Every statement runs as a step whose errors go to TratamientoErrores. When a step is
// not passed, the function returns at once, and the outputs not yet reached keep the caller's
// values.
void CuentaIVADF(QString& CtaRetIVA, QString& CtaRetIIBB, QString& CtaRetGanancias,
    QString& CtaDescuento, bool EsCobranza)
{
    Steps pasos([](const RuntimeError& error) {
        return gDB().TratamientoErrores(
            error, Msg::AbortRetryIgnore + Msg::Critical, QStringLiteral("CuentaIVADF"));
    });
    AdoRecordset rs;
    if (!pasos.run([&] {
            gDB().AbrirRecordset(QStringLiteral("SELECT * FROM TA_CUENTASIVA with(nolock)  "), rs);
        }))
        return;
    bool hayFila = false;
    if (!pasos.run([&] { hayFila = rs.State() == adStateOpen && !rs.Bof(); }))
        return;
    const QString prefijo = EsCobranza ? QStringLiteral("CB_") : QStringLiteral("PG_");
    const QString claveDescuento = EsCobranza ? QStringLiteral("CuentaDesCuentosOtorgados")
                                              : QStringLiteral("CuentaDesCuentosObtenidos");
    if (!hayFila) {
        // The discount account still follows the receipt's direction: a collection grants the
        // discounts it books, a payment obtains them.
        CtaRetIVA.clear();
        CtaRetIIBB.clear();
        CtaRetGanancias.clear();
        pasos.run([&] { CtaDescuento = Configuracion::Cfg(claveDescuento); });
        return;
    }
    // Each withholding takes its direction's column first and the common column when that one is
    // blank. For a collection, CtaRetIVA is CB_RETIVA, or CFI_RETPERC when CB_RETIVA is blank.
    const auto cuenta = [&](QString& destino, const QString& columna, const QString& comun) {
        return pasos.run([&] {
            destino = campo(rs, prefijo + columna).trimmed();
            if (destino.isEmpty())
                destino = campo(rs, comun).trimmed();
        });
    };
    // The order IVA, earnings, gross income decides which outputs are already filled when a step
    // stops the function.
    if (!cuenta(CtaRetIVA, QStringLiteral("RETIVA"), QStringLiteral("CFI_RETPERC")))
        return;
    if (!cuenta(CtaRetGanancias, QStringLiteral("RETGAN"), QStringLiteral("CFI_RETIGAN")))
        return;
    if (!cuenta(CtaRetIIBB, QStringLiteral("RETIB"), QStringLiteral("CFI_RETIBTOS")))
        return;
    pasos.run([&] {
        CtaDescuento = campo(rs, prefijo + QStringLiteral("DESCUENTO")).trimmed();
        if (CtaDescuento.isEmpty())
            CtaDescuento = Configuracion::Cfg(claveDescuento);
    });
}

} // namespace CuentasMedioPago
