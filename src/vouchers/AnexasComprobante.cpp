/*
 * Builds the SQL and report selection texts used to print an order's extra sheets, and prints
 * those sheets along with a voucher's accounting entries. The three ReglasPedido helpers only
 * build text. Each NPS_IMPRESION_ setting row is turned by CondicionReglas into a filter on
 * category and business unit. The voucher's articles that pass that filter become, through
 * SeleccionArticulos, the selection of a sheet sent to that row's printer. ImprimeAsientoDelCpte
 * turns the voucher's date with DiaIso so it matches the entries' FECHA column, then prints each
 * entry found.
 */
#include "vouchers/AnexasComprobante.h"

#include <QDate>
#include <QDateTime>

#include "data/ConsultasDatos.h"
#include "data/DataObjects.h"
#include "platform/AdoRecordset.h"
#include "platform/Utilidades.h"
#include "reports/DLL_Print.h"
#include "services/Globales.h"
#include "vouchers/ImpresionAsiento.h"
#include "vouchers/ImprimirComprobante.h"
#include "vouchers/ModImprimeEnComandera.h"

using ConsultasDatos::literal;

namespace ReglasPedido {

namespace {

// Non-blank codes of one list, each fitted to the code column, joined with " or ".
QString terminos(const QString& lista, const QString& columna)
{
    // Starts empty, so the first code gets no leading " or ": a list of "3,,7" gives two terms
    // joined once.
    QString condicion;
    for (const QString& codigo : lista.split(u',')) {
        // Blank items, from doubled, leading or trailing commas, add no term.
        if (codigo.trimmed().isEmpty())
            continue;
        condicion = (condicion.isEmpty() ? QString() : condicion + QStringLiteral(" or "))
            + QStringLiteral(" ") + columna + QStringLiteral("=")
            + literal(gUtilidades().FormateaCodigo(codigo, 4));
    }
    return condicion;
}

} // namespace

// The setting's text is category codes, a bar, then business unit codes. Text without a bar, or
// with both sides blank, yields an empty condition, which the caller skips.
QString CondicionReglas(const QString& valoraux)
{
    const QString v = valoraux.trimmed();
    const qsizetype barra = v.indexOf(u'|');
    if (v.isEmpty() || barra < 0)
        return QString();
    QString condicion = terminos(v.left(barra), QStringLiteral("idrubro"));
    // Categories are grouped in parentheses so their " or " does not bind with the unit group
    // ANDed after them.
    if (!condicion.trimmed().isEmpty())
        condicion = QStringLiteral(" (") + condicion + QStringLiteral(") ");
    const QString unidades = terminos(v.mid(barra + 1), QStringLiteral("unegocio"));
    // With no category group, the unit group stands alone and gets no leading "and".
    if (!unidades.trimmed().isEmpty())
        condicion = condicion.trimmed().isEmpty()
            ? QStringLiteral(" (") + unidades + QStringLiteral(") ")
            : condicion + QStringLiteral(" and (") + unidades + QStringLiteral(") ");
    return condicion;
}

// ids must not be empty: an empty list would give "()", and ImprimeSegunReglas returns before
// calling with none.
QString SeleccionArticulos(const QString& FormulaSeleccion, const QStringList& ids)
{
    QStringList terminos;
    for (const QString& id : ids)
        terminos << QStringLiteral(" {AUX_MV_CPTE.IDARTICULO}=") + literal(id)
                + QStringLiteral(" ");
    // The article terms are ORed inside one group, so they stay a single condition when ANDed with
    // the form's own selection.
    const QString grupo = u'(' + terminos.join(QStringLiteral(" OR ")) + u')';
    return FormulaSeleccion.trimmed().isEmpty()
        ? grupo
        : FormulaSeleccion + QStringLiteral(" AND ") + grupo;
}

// Tries day-first, then year-first on the first ten characters, which drops any time part. Then it
// tries unpadded day-first on the whole text. A text none of these read comes back trimmed but
// otherwise unchanged.
QString DiaIso(const QString& Fecha)
{
    const QString t = Fecha.trimmed();
    QDate dia = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    if (!dia.isValid())
        dia = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!dia.isValid())
        dia = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return dia.isValid() ? dia.toString(Qt::ISODate) : t;
}

} // namespace ReglasPedido

bool AnexasComprobante::ImprimeEnComandera(const QString& TC, const QString& IdComprobante,
    const QString& DestinoDefault, bool Cocina, bool Barra)
{
    // The ticket reports its own failures; the voucher print goes on either way.
    return ModImprimeEnComandera::ImprimeEnComandera(
        TC, IdComprobante, DestinoDefault, Cocina, Barra);
}

void AnexasComprobante::ImprimeSegunReglas(const QString& TC, const QString& IdComprobante,
    const QString& Formulario, const QStringList& OrdenReporte, const QString& FormulaSeleccion,
    const QString& Leyenda)
{
    const Utilidades& util = gUtilidades();
    AdoRecordset reglas;
    gDB().AbrirRecordset(
        QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS_IMPRESION_%'"),
        reglas);
    // Each rule prints its own sheet, so a voucher matching several rules prints several sheets.
    for (; !reglas.Eof(); reglas.MoveNext()) {
        const QString condicion = ReglasPedido::CondicionReglas(
            util.ValorCampo(reglas.Fields(QStringLiteral("valoraux")).Value()));
        // A rule without a usable condition would select every line of the voucher, so it is
        // skipped.
        if (condicion.trimmed().isEmpty())
            continue;
        AdoRecordset items;
        gDB().AbrirRecordset(
            QStringLiteral("SELECT a.TC,a.IDCOMPROBANTE,a.unegocio,b.IDARTICULO,b.descripcion, "
                           "c.idrubro  from V_MV_Cpte a LEFT JOIN V_MV_CpteInsumos b on "
                           "a.TC=b.TC and a.IDCOMPROBANTE = b.IDCOMPROBANTE and a.IDCOMPLEMENTO "
                           "= b.IDCOMPLEMENTO  LEFT JOIN V_MA_ARTICULOS c ON "
                           "b.IDARTICULO=c.IDARTICULO WHERE a.TC=")
                + literal(TC) + QStringLiteral(" and a.IDCOMPROBANTE=") + literal(IdComprobante)
                + QStringLiteral("  and ") + condicion,
            items);
        QStringList ids;
        for (; !items.Eof(); items.MoveNext()) {
            const QString id
                = util.ValorCampo(items.Fields(QStringLiteral("IDARTICULO")).Value()).trimmed();
            // An article on several lines is listed once, which keeps the selection formula short.
            if (!id.isEmpty() && !ids.contains(id))
                ids << id;
        }
        gDB().CierraRecordset(items);
        // Rules that match none of this voucher's articles print nothing and leave the printer as
        // it was.
        if (ids.isEmpty())
            continue;
        // The rule's printer stays selected afterwards, as the report object keeps it. The
        // sheet holds the rule's lines alone: the form totals them rather than the order (a form
        // without "SoloSecciones" ignores it).
        ImpresionCpte::ConfiguraImpresora(
            util.ValorCampo(reglas.Fields(QStringLiteral("Valor")).Value()));
        gReporte().Imprimir(Formulario, OrdenReporte,
            ReglasPedido::SeleccionArticulos(FormulaSeleccion, ids), gGlobales().gCadenaODBC,
            std::nullopt, std::nullopt, std::nullopt,
            QStringLiteral("Encabezado = ") + literal(Leyenda),
            QStringLiteral("SoloSecciones = True"));
    }
    gDB().CierraRecordset(reglas);
}

void AnexasComprobante::ImprimeAsientoDelCpte(
    const QString& TC, const QString& IdComprobante, const QString& Fecha, bool ConCentroCosto)
{
    const Utilidades& util = gUtilidades();
    // Split as point of sale (4), number (8) and letter (1), the same layout the entries table
    // uses.
    const QString sucursal = IdComprobante.left(4);
    const QString numero = IdComprobante.mid(4, 8);
    const QString letra = IdComprobante.mid(12, 1);
    AdoRecordset asientos;
    gDB().AbrirRecordset(
        QStringLiteral("SELECT TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],MES_OPERATIVO,"
                       "PERIODO FROM @ADMIN_MV_ASIENTOS with(nolock) WHERE TC=")
            + literal(TC) + QStringLiteral(" AND SUCURSAL=") + literal(sucursal)
            + QStringLiteral(" AND NUMERO=") + literal(numero) + QStringLiteral(" AND LETRA=")
            + literal(letra) + QStringLiteral(" AND FECHA=") + literal(ReglasPedido::DiaIso(Fecha))
            + QStringLiteral(" GROUP BY TC, SUCURSAL, NUMERO, LETRA, [NUMERO ASIENTO],"
                             "MES_OPERATIVO,PERIODO"),
        asientos);
    ImpresionAsiento* impresion = Service<ImpresionAsiento>::tryGet();
    // With no entry printer registered, the loop never runs, and the recordset is still closed
    // below.
    for (; impresion && !asientos.Eof(); asientos.MoveNext())
        impresion->ImprimeAsiento(TC, sucursal, numero, letra,
            util.ValorCampo(asientos.Fields(QStringLiteral("Mes_Operativo")).Value()),
            util.ValorCampo(asientos.Fields(QStringLiteral("numero asiento")).Value()),
            util.ValorCampo(asientos.Fields(QStringLiteral("Periodo")).Value()), ConCentroCosto);
    gDB().CierraRecordset(asientos);
}
