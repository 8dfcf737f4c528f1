// The voucher's QR row: the QR image of its electronic-invoice data, the tax authority's logo and
// the company logo with its position.

#include "vouchers/GeneradorAuxiliar.h"

#include <memory>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "data/ConsultasDatos.h"
#include "data/DataObjects.h"
#include "platform/AdoErrors.h"
#include "platform/AdoTypes.h"
#include "platform/ArchivoImagen.h"
#include "platform/CampoLeido.h"
#include "platform/ComponenteQR.h"
#include "platform/FileNames.h"
#include "platform/LeadingNumber.h"
#include "platform/RuntimeError.h"
#include "platform/Service.h"
#include "platform/Utilidades.h"
#include "services/Configuracion.h"
#include "services/Cotizaciones.h"
#include "services/Formatos.h"
#include "services/ModEjecutar.h"
#include "vouchers/FmtNroAS400.h"
#include "vouchers/LecturaImagen.h"

using ConsultasDatos::literal;

namespace {

// A logo is copied into every voucher's buffer row: one larger than any logo would swell the
// buffer and every print of it.
constexpr qint64 TamanoMaximoLogo = 4 * 1024 * 1024;

// A picture's bytes, read once (every voucher's row takes the same logos); none when the file
// cannot be read, with the reason. Kept for the whole program, not the run: a print of hundreds of
// vouchers fills the buffer once for each. A file changed since (another size or time) is read
// again, and only then is `leidaAhora` set.
struct Imagen
{
    std::optional<QByteArray> bytes;
    QString porque;
    bool leidaAhora = false;
};

Imagen imagenDeArchivo(const QString& ruta)
{
    struct Leida
    {
        qint64 largo = -1;
        QDateTime cambio;
        Imagen imagen;
    };
    static QHash<QString, Leida> leidas;
    const QFileInfo info(ruta);
    const qint64 largo = info.exists() ? info.size() : -1;
    const QDateTime cambio = info.lastModified();
    const auto leida = leidas.constFind(ruta);
    if (leida != leidas.constEnd() && leida->largo == largo && leida->cambio == cambio)
        return leida->imagen;
    Leida nueva { largo, cambio, {} };
    nueva.imagen.bytes = ArchivoImagen::lee(ruta, &nueva.imagen.porque, TamanoMaximoLogo);
    if (nueva.imagen.bytes) {
        nueva.imagen.porque = LecturaImagen::porqueIlegible(*nueva.imagen.bytes);
        if (!nueva.imagen.porque.isEmpty())
            nueva.imagen.bytes.reset();
    }
    leidas.insert(ruta, nueva);
    nueva.imagen.leidaAhora = true;
    return nueva.imagen;
}

} // namespace

// What the row shows beside the QR: the tax authority's logo and the company's, each none when
// it could not be read.
struct GeneradorAuxiliar::LogosQR
{
    std::optional<QByteArray> autoridad;
    std::optional<QByteArray> empresa;
};

double GeneradorAuxiliar::numeroDocumentoQR(const QString& texto)
{
    // Stored numbers come written "28.123.456" or "20-28123456-7": read with the dot, a DNI
    // would be a decimal and name another person. What follows the number ("28123456 (2)") does
    // not belong to it.
    return leadingNumber(gUtilidades().QuitaCaracteres(
        texto, QStringLiteral(".-"), QStringLiteral(" "), QStringLiteral("/")));
}

void GeneradorAuxiliar::AgregaQRFactura()
{
    QDate fecha;
    if (!fechaQR(fecha))
        return;
    const std::optional<QByteArray> qr = dibujaQR(fecha);
    const LogosQR logos = logosQR(fecha);
    grabaFilaQR(qr, logos);
}

bool GeneradorAuxiliar::fechaQR(QDate& fecha)
{
    // A date that is no date stops the voucher here, named, before anything of its row is
    // written: its QR would carry a wrong day and its authority logo would be chosen by none.
    return paso(QStringLiteral("AgregaQRFactura"), [&] {
        const Value valor = comprobante("fecha");
        if (!valor.isNull())
            fecha = valor.toDateTime().date();
    });
}

std::optional<QByteArray> GeneradorAuxiliar::dibujaQR(const QDate& fecha)
{
    // Any failure here leaves the row without the QR image and the authority's logo, and the
    // run goes on with the logos.
    std::unique_ptr<ComponenteQR> componente;
    paso(QStringLiteral("AgregaQRFactura componente"), [&] {
        // Without a component (a program that installs none) the row has no QR image.
        FabricaComponenteQR* fabrica = Service<FabricaComponenteQR>::tryGet();
        if (fabrica == nullptr)
            return;
        componente = fabrica->crea(Configuracion::Cfg(QStringLiteral("URL_QR_FACTURA")).trimmed());
    });
    if (!componente)
        return std::nullopt;
    bool dibujado = false;
    paso(QStringLiteral("AgregaQRFactura datos"), [&] {
        QString moneda = m_moneda.trimmed();
        if (moneda.isEmpty() || moneda == u"0")
            moneda = QStringLiteral("1");
        const QString fechaIso = fecha.toString(QStringLiteral("yyyy-MM-dd"));
        const Value cotizacion = moneda == u"1" ? Value(qint32(1)) : cotizacionQR(moneda, fechaIso);
        dibujado
            = !componente->GenerarImagen(datosQR(fechaIso, moneda, cotizacion)).trimmed().isEmpty();
    });
    if (!dibujado)
        return std::nullopt;
    return componente->imagen();
}

Value GeneradorAuxiliar::cotizacionQR(const QString& moneda, const QString& fechaIso)
{
    // The day's newest capture that holds the currency's rate (a capture may hold the dollar
    // alone). A day without one, or a currency without its column, leaves the rate at 1; the
    // operator is told of a day without it, for the authority reads the QR's rate as the
    // voucher's.
    Value cotizacion(qint32(1));
    bool sinCotizacion = false;
    paso(QStringLiteral("AgregaQRFactura cotizacion"), [&] {
        const std::optional<Value> valor = Cotizaciones::delDia(moneda, fechaIso);
        if (valor)
            cotizacion = Value(FmtNroAS400::FormateaNroAS400(textoNumero(*valor), 13, 6));
        else
            sinCotizacion = true;
    });
    if (sinCotizacion)
        m_avisos.append(
            QStringLiteral("No hay cotización de la moneda %1 del %2: el QR del "
                           "comprobante %3 lleva cotización 1.")
                .arg(moneda,
                    QDate::fromString(fechaIso, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy")),
                    idComprobante()));
    return cotizacion;
}

QList<Value> GeneradorAuxiliar::datosQR(
    const QString& fechaIso, const QString& moneda, const Value& cotizacion)
{
    // The authority's codes are kept as texts and read as whole numbers.
    const auto codigo = [&](const char* nombre) {
        const Currency leido = CampoLeido::numeroDeTexto(
            comprobante(nombre), QStringLiteral("V_MV_CPTE.") + QLatin1String(nombre));
        return qint64(leido.toDouble());
    };
    return {
        Value(qint32(1)),
        Value(fechaIso),
        Value(numeroDocumentoQR(Configuracion::Cfg(QStringLiteral("CUIT")))),
        Value(leadingWholeNumber(m_suc)),
        Value(codigo("CodCpteAfip")),
        Value(leadingWholeNumber(m_nro)),
        Value(FmtNroAS400::FormateaNroAS400(textoNumero(Value(m_importe)), 13, 2)),
        Value(moneda == u"1" ? QStringLiteral("PES") : QStringLiteral("DOL")),
        cotizacion,
        Value(codigo("documentotipo")),
        Value(numeroDocumentoQR(gUtilidades().ValorCampo(comprobante("DOCUMENTONUMERO")))),
        // The code's kind: "E" for a CAE, the only kind the electronic voucher's row holds ("A"
        // would tell the authority's check to look for an anticipated code).
        Value(QStringLiteral("E")),
        Value(m_cae),
    };
}

GeneradorAuxiliar::LogosQR GeneradorAuxiliar::logosQR(const QDate& fecha)
{
    LogosQR logos;
    paso(QStringLiteral("AgregaQRFactura logos"), [&] {
        QString corte = Configuracion::Cfg(QStringLiteral("cfgFechaInicioeFacARCA")).trimmed();
        if (corte.isEmpty()) {
            corte = QStringLiteral("01/12/2024");
            Configuracion::GrabaDfg(QStringLiteral("cfgFechaInicioeFacARCA"), Value(corte));
        }
        const QDate desde = gUtilidades().LeeFecha(corte);
        // A logo that is not there counts as none; one that cannot be used (or reached: a
        // folder this account may not enter) is left out too, the voucher printed without it,
        // and said once, not on every voucher.
        const auto logo = [&](const QString& archivo) {
            Imagen imagen = imagenDeArchivo(archivo);
            if (!imagen.bytes && imagen.leidaAhora && imagen.porque != ArchivoImagen::noExiste())
                m_avisos.append(
                    QStringLiteral("No se usa el logo %1: %2").arg(archivo, imagen.porque));
            return std::move(imagen.bytes);
        };
        logos.autoridad = logo(FileNames::resolve(FileNames::inProgramFolder(
            desde.isValid() && fecha.isValid() && desde <= fecha ? QStringLiteral("ARCA.PNG")
                                                                 : QStringLiteral("AFIP.PNG"))));
        logos.empresa = logo(FileNames::resolve(ModEjecutar::RutaCompletaArchivo(
            Configuracion::Cfg(QStringLiteral("RutaImagenes")).trimmed()
            + QStringLiteral("logo.jpg"))));
    });
    return logos;
}

void GeneradorAuxiliar::grabaFilaQR(const std::optional<QByteArray>& qr, const LogosQR& logos)
{
    ejecuta(QStringLiteral("DELETE AUX_MV_CPTEQR WHERE TC = ") + literal(m_tc)
            + QStringLiteral(" AND IDCOMPROBANTE = ") + literal(idComprobante())
            + QStringLiteral(" AND Usuario = ") + literal(m_usuario),
        QStringLiteral("AgregaQRFactura borrado"));
    paso(QStringLiteral("AgregaQRFactura fila"), [&] {
        AdoRecordset rs;
        gDB().AbrirRecordset(QStringLiteral("SELECT TOP 0 * FROM AUX_MV_CPTEQR"), rs, nullptr,
            adOpenDynamic, adLockOptimistic);
        rs.AddNew();
        rs.Fields(QStringLiteral("Usuario")).setValue(Value(m_usuario));
        rs.Fields(QStringLiteral("TC")).setValue(Value(m_tc));
        rs.Fields(QStringLiteral("IdComprobante")).setValue(Value(idComprobante()));
        rs.Fields(QStringLiteral("muestra_logo")).setValue(Value(m_posicionLogo));
        if (qr) {
            rs.Fields(QStringLiteral("QR_AFIP")).setValue(Value(*qr));
            if (logos.autoridad)
                rs.Fields(QStringLiteral("IMG_AFIP")).setValue(Value(*logos.autoridad));
        }
        if (logos.empresa) {
            if (m_posicionLogo.trimmed() != u"NO")
                rs.Fields(QStringLiteral("LOGO_EMPRESA")).setValue(Value(*logos.empresa));
        } else
            rs.Fields(QStringLiteral("muestra_logo")).setValue(Value(QStringLiteral("NO")));
        bool guardado = rs.Update();
        RuntimeError error = rs.LastError();
        // A row cut to a narrow column keeps neither the voucher's key nor the whole symbol: the
        // form would find no QR, or a wrong one. The suite takes the cut as a warning elsewhere.
        const AdoErrors& avisos = gDB().gCnn().Errors();
        if (guardado && avisos.Count() > 0
            && avisos.Item(0).NativeError() == SqlNativeError::StringTruncated) {
            guardado = false;
            error = RuntimeError(
                avisos.Item(0).Number(), avisos.Item(0).Description(), avisos.Item(0).Source());
        }
        gDB().CierraRecordset(rs);
        if (!guardado)
            throw error;
    });
}
