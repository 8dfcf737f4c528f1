#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "platform/AdoRecordset.h"
#include "platform/EsperasBloqueo.h"
#include "platform/Steps.h"
#include "platform/Value.h"

struct InformeRecibo;

// One run of the receipt print buffer (GeneraAuxiliarRecibo_PagoCobranza): its parameters, the
// two lists it pairs, the buffer row being built and the running totals. Used once.
class ReciboEnCurso
{
public:
    struct Parametros
    {
        QString tc;
        QString sucursal;
        QString numero;
        QString letra;
        QString cuenta;
        int copiasPorPagina = 1;
        int cantidadItems = -1;
    };

    ReciboEnCurso(const Parametros& parametros, InformeRecibo& informe);

    // The whole run; false when the operator left it.
    bool genera(QStringList& formulas);

private:
    // Thrown by paso() when the operator leaves the run.
    struct Abandono
    {
    };

    // Runs one statement through the run's error handling; throws Abandono on Abort and once a
    // statement has waited out the time-out of a locked database. A field that is not what its
    // column holds (CampoLeido) stops the run as datoInvalido() does.
    void paso(const std::function<void()>& sentencia);
    // Stops the run on a value read that is not what its column holds: the receipt is named with
    // the error (InformeRecibo::importeInvalido) and nothing of it is kept.
    [[noreturn]] void datoInvalido(const RuntimeError& error);
    // Whether a statement of this run waited out the time-out: the run stops there rather than
    // wait again at every statement after it (the lock's message goes to the report).
    bool detenida();
    int respuestaError(const RuntimeError& error);
    void anotaOmitido(const RuntimeError& error);

    void preparacion();
    void abreLista(const QString& sql, AdoRecordset& rs, qint64& cantidad);
    void cuerpo();
    // Adds a buffer row with this receipt's keys and leaves it pending.
    void nuevaFila();
    // Stores the pending row.
    void guardaFila();

    // The applied document of the current application row, as its lookups name it.
    struct Aplicado
    {
        QString tco;
        QString sucursal;
        QString numero;
        QString letra;
        // The type fitted to its code width, and the account restriction, as statement texts.
        QString tco4;
        QString restriccion;
        // Type and number, naming the document in messages.
        QString documento;
    };
    // Where a document's date and amount were read: the table and the two columns.
    struct Cabecera
    {
        QString tabla;
        QString fecha;
        QString importe;
    };
    // How a document's printed amount counts in the total of documents: a credit (a credit note,
    // an advance) subtracts, and an amount in another currency counts at `cotizacion`.
    struct Computo
    {
        bool credito = false;
        // nullopt when no capture gives the rate: the document is left out of the total.
        std::optional<double> cotizacion = 1.0;
    };
    // The applied-document half of the current row (date, document, total, applied, balance).
    Computo ladoAplicacion();
    Aplicado aplicadoActual();
    // Finds the document's header, leaving `rs` on it; nullopt when no lookup finds it.
    std::optional<Cabecera> cabeceraAplicado(const Aplicado& doc, AdoRecordset& rs);
    std::optional<Cabecera> cabeceraVentasOCompras(const Aplicado& doc, AdoRecordset& rs);
    std::optional<Cabecera> cabeceraVentasOAsiento(const Aplicado& doc, AdoRecordset& rs);
    QString sqlVentas(const Aplicado& doc) const;
    QString sqlCompras(const Aplicado& doc) const;
    void saldoAplicado(const Aplicado& doc, AdoRecordset& rs);
    // The rate that takes an amount of the currency `moneda` of the day `fecha` into the
    // receipt's currency (1 for the receipt's own currency); nullopt when a rate is not known.
    // `documento` names the document in the operator's notices.
    std::optional<double> cotizacionAlRecibo(
        const Value& moneda, const Value& fecha, const QString& documento);
    // The rate of `moneda` to the local currency on the day `fecha`: the day's newest capture
    // that holds it, else the newest one before that day (a notice says which); nullopt, with a
    // notice, when none does.
    std::optional<double> cotizacionLocal(
        const QString& moneda, const Value& fecha, const QString& documento);
    // A line for the operator, said once however many documents it concerns.
    void avisa(const QString& aviso);
    // A printed amount as the total of documents counts it.
    static Currency computado(Currency impreso, const Computo& computo);
    void monedaDelRecibo();
    void otrosComprobantes();
    void filasEnBlanco();
    void copias();
    void retencionesCabecera();
    void formulas(QStringList& lista);

    // ReciboEnCursoMedios.cpp: the journal line of the current row.
    void agregaMedioDePago();
    bool retencionODescuento(const QString& cuentaLinea, Currency importe);
    bool pruebaMedio(const std::function<bool()>& prueba);
    void lineaConMoneda();
    void lineaCheque();
    void lineaTarjeta();
    void importeSinMoneda();
    bool negado(const QString& debeHaber) const;

    // Helpers shared by both files.
    bool hayFila(AdoRecordset& rs) const;
    Value campo(AdoRecordset& rs, const QString& nombre) const;
    QString texto(AdoRecordset& rs, const QString& nombre) const;
    void pon(const QString& columna, const Value& valor);
    // Runs a statement straight on the connection; with `filas` opens it on the returned rows and
    // says whether there is a first row.
    bool directo(const QString& sql, AdoRecordset* filas = nullptr);
    // The amount `nombre` of the current row of `rs` (of table `tabla`, for the voucher `de`, when
    // given) as money; Null reads as 0. A value money cannot hold, or a text that is no number
    // (any text unless `textoLeible`), stops the run (datoInvalido): printed, it would read 0,00
    // or a wrong figure.
    Currency importeLeido(AdoRecordset& rs, const QString& tabla, const QString& nombre,
        const QString& de, bool textoLeible = true);
    // Field `nombre` of the current journal line, checked against its column (CampoLeido), and
    // its amount.
    Value asientoLeido(const char* nombre);
    Currency importeAsiento();
    // Every applied amount of the receipt read one by one, before any row is written: their sum
    // alone would take a text as 0 or as its leading digits on an engine that sums texts.
    void compruebaAplicados();
    QString restriccionCuenta() const;
    QString idComprobante() const;

    Parametros m_p;
    InformeRecibo& m_informe;
    Steps m_pasos;
    EsperasBloqueo m_esperas;
    QString m_tc4;
    QString m_clave;

    bool m_incluirCuitLibrador = false;
    bool m_esCobranza = false;
    QString m_ctaRetIVA;
    QString m_ctaRetIIBB;
    QString m_ctaRetGanancias;
    QString m_ctaDescuento;

    AdoRecordset m_rsAux;
    AdoRecordset m_rsAplicaciones;
    AdoRecordset m_rsAsientos;
    qint64 m_cantAplicaciones = 0;
    qint64 m_cantAsientos = 0;
    bool m_aplicacionesLideran = true;

    // The receipt's currency ("1" the local one) and its date.
    QString m_moneda = QStringLiteral("1");
    // Its name as the amount in words says it.
    QString m_nombreMoneda = QStringLiteral("Pesos");
    Value m_fecha;
    Currency m_totalComprobantes;
    Currency m_totalAplicado;
    Currency m_totalSaldo;
    Currency m_totalMediosPago;
    Currency m_retIVA;
    Currency m_retOtras;
    Currency m_retIBrutos;
    Currency m_retGanancias;
    Currency m_retSUSS;
    Currency m_descuentosOtorgados;

    QString m_concepto;
    QString m_cuentaAsiento;
    bool m_esCuentaTitular = false;
    QString m_descripcionMedio;
};
