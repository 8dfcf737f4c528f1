/*
 * Drives a report engine through property sets and method calls. set, setIndexed and setByName
 * collect the definition file, selection, data source, formulas, sort fields, sub-report
 * selections and destination, and invoke(Imprimir) turns them into a ReportJobRequest that
 * ReportJob runs. Destinations become screen, printer or file outputs: spreadsheet and CSV files
 * are built here from the record stream, and the other outputs come from the installed
 * ReportOutputs. A folder set by capturaEn also records each print as a numbered PDF and as a line
 * in impresiones.txt. nuevoTrabajo clears only the per-print properties; the printer, output file,
 * capture settings and counters carry over between jobs.
 */
#include "reports/ReportEngineControl.h"

#include <memory>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/DB_Dll.h"
#include "data/DataObjects.h"
#include "platform/AppendFile.h"
#include "platform/AdoConnection.h"
#include "platform/AdoProvider.h"
#include "platform/FileNames.h"
#include "platform/MessageDialog.h"
#include "platform/RuntimeError.h"
#include "platform/Service.h"
#include "reportengine/AdoReportDataSource.h"
#include "reportengine/CsvSink.h"
#include "reportengine/PdfSink.h"
#include "reportengine/PdfWriters.h"
#include "reportengine/RecordFileSink.h"
#include "reportengine/ReportJob.h"
#include "reportengine/XlsxSink.h"
#include "reports/AvisoEspera.h"
#include "reports/AvisoImpresora.h"
#include "reports/ReportOutputs.h"
#include "reports/RutasReporte.h"

namespace {

// Raised for a print the engine could not produce; the driver shows it with the engine's words.
constexpr int ErrorImpresion = RuntimeError::InvalidCall;
// A property name the control does not have.
constexpr int PropiedadInexistente = 438;

// Returns the installed ReportOutputs service, or a static UnavailableReportOutputs when none is
// installed, so callers never receive a null reference.
ReportOutputs& salidas()
{
    static UnavailableReportOutputs ninguna;
    ReportOutputs* instalada = Service<ReportOutputs>::tryGet();
    return instalada ? *instalada : ninguna;
}

// The data-only files the engine writes from the record stream: spreadsheet and CSV.
class SalidaDeRegistros final : public ReportOutput
{
public:
    explicit SalidaDeRegistros(std::unique_ptr<RecordFileSink> archivo)
        : m_archivo(std::move(archivo))
        , m_paginas(m_archivo.get())
    {
    }
    PageSink* pageSink() override { return &m_paginas; }
    RecordSink* recordSink() override { return m_archivo.get(); }
    // The page count is not used. Closing writes the file, and a failure hands back the sink's
    // error text.
    bool finish(int, QString* error) override
    {
        if (m_archivo->close())
            return true;
        if (error)
            *error = m_archivo->errorString();
        return false;
    }

private:
    std::unique_ptr<RecordFileSink> m_archivo;
    NullPageSink m_paginas;
};

// A file destination with the spreadsheet or CSV code gets a record-file output built here. Every
// other combination goes to the installed outputs, which return null and fill error on failure.
std::unique_ptr<ReportOutput> creaSalida(const ReportOutputTarget& destino, QString* error)
{
    if (destino.kind == ReportOutputTarget::Kind::File) {
        if (destino.exportCode == FormatoExportacion::Hoja)
            return std::make_unique<SalidaDeRegistros>(
                std::make_unique<XlsxSink>(destino.fileName, destino.title));
        if (destino.exportCode == FormatoExportacion::Csv)
            return std::make_unique<SalidaDeRegistros>(std::make_unique<CsvSink>(destino.fileName));
    }
    return salidas().create(destino, error);
}

// Every print failure is raised as ErrorImpresion with "Rp_Tarifolio" as its source. Because falla
// never returns, callers need no break or return after it.
[[noreturn]] void falla(const QString& texto)
{
    throw RuntimeError(ErrorImpresion, texto, QStringLiteral("Rp_Tarifolio"));
}

// The dialect follows the server name: "SQLITE" in any case means SQLite, any name containing '#'
// (such as "db#orcl") means Oracle, and anything else means SQL Server.
SqlDialect dialectoPrincipal()
{
    const QString servidor = gDB().gServidor.trimmed();
    if (servidor.compare(QLatin1String("SQLITE"), Qt::CaseInsensitive) == 0)
        return SqlDialect::SQLite;
    if (servidor.contains(u'#'))
        return SqlDialect::Oracle;
    return SqlDialect::SqlServer;
}

// An empty name, or the main database's name, means the open connection. On SQLite with a main
// database of "C:/datos/empresa.db", the names "empresa.db" and "empresa" also match.
bool esBasePrincipal(const QString& origen)
{
    const QString nombre = origen.trimmed();
    if (nombre.isEmpty())
        return true;
    const QString principal = gDB().gDBName.trimmed();
    if (nombre.compare(principal, Qt::CaseInsensitive) == 0)
        return true;
    // On SQLite the database name is the file: the data source may name it without its folder.
    return dialectoPrincipal() == SqlDialect::SQLite
        && (nombre.compare(QFileInfo(principal).fileName(), Qt::CaseInsensitive) == 0
            || nombre.compare(QFileInfo(principal).completeBaseName(), Qt::CaseInsensitive) == 0);
}

QString normalizaDefinicion(const QString& archivo)
{
    return FileNames::resolve(RutasReporte::archivoDeLaBase(archivo));
}

} // namespace

ReportEngineControl::ReportEngineControl() = default;

ReportEngineControl::~ReportEngineControl() = default;

// The object-level destination, printer, output file and format, formula list and capture settings
// are all left as they are. m_destino 0 means "use the object's destination" (see imprimir), and
// the copy count returns to 1.
void ReportEngineControl::nuevoTrabajo()
{
    m_archivo.clear();
    m_seleccion.reset();
    m_conexion.clear();
    m_origenDatos.clear();
    m_usuario.clear();
    m_clave.clear();
    m_formulas.clear();
    m_orden.clear();
    m_subreporte.clear();
    m_seleccionesSubreporte.clear();
    m_destino = 0;
    m_copias = 1;
}

void ReportEngineControl::set(int id, const Value& value)
{
    // A null or empty value becomes an empty text.
    const QString texto = value.isNull() || value.isEmpty() ? QString() : value.toString();
    switch (id) {
    case ArchivoReporte:
        m_archivo = texto;
        break;
    case Seleccion:
        // No selection given (an empty text) leaves the report's own, as with any formula.
        if (texto.trimmed().isEmpty())
            break;
        // The current sub-report, set through Subreporte, decides whether the selection belongs to
        // the main report or to that sub-report. A later text for the same sub-report replaces the
        // earlier one.
        if (m_subreporte.isEmpty())
            m_seleccion = texto;
        else
            m_seleccionesSubreporte[m_subreporte] = texto;
        break;
    case Conexion:
        // Sub-reports read through the main report's connection: one data source per print.
        if (m_subreporte.isEmpty())
            m_conexion = texto;
        break;
    case OrigenDatos:
        if (m_subreporte.isEmpty())
            m_origenDatos = texto;
        break;
    case Usuario:
        if (m_subreporte.isEmpty())
            m_usuario = texto;
        break;
    case Clave:
        if (m_subreporte.isEmpty())
            m_clave = texto;
        break;
    case Subreporte:
        // A blank name sends the following properties back to the main report.
        m_subreporte = texto.trimmed();
        break;
    case Destino:
        // Numbers are truncated: 2.7 becomes destination 2.
        m_destino = int(value.toDouble());
        break;
    case Copias:
        // Zero or a negative number prints one copy.
        m_copias = qMax(1, int(value.toDouble()));
        break;
    case DescartarDatos:
    // These properties are accepted and have no effect.
    case Propio67:
    case Propio124:
    case OpcionMotor:
        break;
    default:
        throw RuntimeError(
            PropiedadInexistente, QStringLiteral("El objeto no acepta esta propiedad o método"));
    }
}

void ReportEngineControl::setIndexed(int id, int index, const Value& value)
{
    if (index < 0)
        throw RuntimeError(RuntimeError::SubscriptOutOfRange,
            QStringLiteral("El subíndice está fuera del intervalo"));
    const QString texto = value.isNull() || value.isEmpty() ? QString() : value.toString();
    // Indices need not be contiguous, and setting an index again replaces its text.
    if (id == Formula)
        m_formulas[index] = texto;
    else if (id == Orden)
        m_orden[index] = texto;
    else
        throw RuntimeError(
            PropiedadInexistente, QStringLiteral("El objeto no acepta esta propiedad o método"));
}

void ReportEngineControl::invoke(int id)
{
    // A failed print is counted and its description kept before the same error reaches the caller.
    // Cerrar is accepted and does nothing.
    if (id == Imprimir) {
        try {
            imprimir();
        } catch (const RuntimeError& error) {
            ++m_fallidas;
            m_ultimaFalla = error.description();
            throw;
        }
    } else if (id != Cerrar)
        throw RuntimeError(
            PropiedadInexistente, QStringLiteral("El objeto no acepta esta propiedad o método"));
}

void ReportEngineControl::setByName(const QString& name, const Value& value)
{
    // Both property names are compared without regard to case.
    if (name.compare(QLatin1String("PrintFileName"), Qt::CaseInsensitive) == 0)
        m_archivoSalida = value.isNull() || value.isEmpty() ? QString() : value.toString();
    else if (name.compare(QLatin1String("PrintFileType"), Qt::CaseInsensitive) == 0)
        m_formatoSalida = int(value.toDouble());
    else
        throw RuntimeError(
            PropiedadInexistente, QStringLiteral("El objeto no acepta esta propiedad o método"));
}

void ReportEngineControl::setImpresora(const QString& nombre, const QString& complemento)
{
    m_impresora = nombre;
    m_complementoImpresora = complemento;
}

void ReportEngineControl::imprimir()
{
    // Reset first, so that a failure, even an early one, leaves zero pages and an empty log.
    m_paginas = 0;
    m_registro.clear();
    if (m_archivo.trimmed().isEmpty())
        falla(QStringLiteral("No se indicó el reporte a imprimir"));

    ReportOutputTarget destino;
    // A destination of 0 for this job falls back to the object-level destination.
    const int cual = m_destino == 0 ? m_destinoObjeto : m_destino;
    switch (cual) {
    case DestinoPantalla:
        destino.kind = ReportOutputTarget::Kind::Screen;
        break;
    case DestinoImpresora:
        destino.kind = ReportOutputTarget::Kind::Printer;
        destino.printerName = m_impresora.trimmed();
        destino.copies = m_copias;
        break;
    case DestinoArchivo:
    case DestinoMail:
        destino.kind = ReportOutputTarget::Kind::File;
        destino.exportCode = m_formatoSalida;
        destino.fileName = FileNames::resolve(m_archivoSalida.trimmed());
        // A blank output name stops the print before anything is made.
        if (destino.fileName.isEmpty())
            falla(QStringLiteral("No se indicó el archivo en el que se guarda el reporte"));
        break;
    default:
        falla(QStringLiteral("Destino de impresión desconocido: %1").arg(cual));
    }
    // The definition's name without its folder or last extension: "C:/R/Factura.rpt" gives
    // "Factura".
    destino.title = QFileInfo(m_archivo).completeBaseName();

    if (m_carpetaCaptura.isEmpty()) {
        ejecuta(destino);
        return;
    }
    // Captured: the print becomes the next numbered PDF of the folder, and a file destination
    // still gets its own file, which its caller reads.
    const QString numero = QStringLiteral("%1").arg(m_capturas.size() + 1, 2, 10, QLatin1Char('0'));
    static const char* const palabras[] = { "Pantalla", "Impresora", "Archivo", "Mail" };
    // A tab-separated line: number, definition file name, destination word, and the printer's name
    // for printer prints.
    m_capturas << numero + u'\t' + QFileInfo(m_archivo).fileName() + u'\t'
            + QLatin1String(palabras[cual]) + u'\t'
            + (destino.kind == ReportOutputTarget::Kind::Printer ? destino.printerName : QString());
    // A list that cannot be written (another account's file at its name) leaves the print as it
    // is; the operator is told once that the list lacks it.
    const QString lista = QDir(m_carpetaCaptura).filePath(QStringLiteral("impresiones.txt"));
    QString porque;
    if (!AppendFile::append(lista, (m_capturas.last() + u'\n').toUtf8(), &porque)
        && !m_listaFallida) {
        m_listaFallida = true;
        MsgBox(QStringLiteral("No se pudo anotar la impresión en %1: %2").arg(lista, porque));
    }
    // A file destination is made twice, once to its own file and once as the capture PDF. Screen
    // and printer prints are only captured.
    if (destino.kind == ReportOutputTarget::Kind::File)
        ejecuta(destino);
    ReportOutputTarget captura;
    captura.kind = ReportOutputTarget::Kind::File;
    captura.exportCode = FormatoExportacion::Pdf;
    captura.title = destino.title;
    captura.fileName
        = QDir(m_carpetaCaptura).filePath(numero + u'-' + destino.title + QStringLiteral(".pdf"));
    // The capture runs "in parallel": it hands PDF writing to m_escritores when capturaEnParalelo
    // created them, and it shows no waiting banner.
    ejecuta(captura, true);
}

void ReportEngineControl::capturaEn(const QString& carpeta)
{
    m_carpetaCaptura = carpeta;
    // A new folder restarts the numbering at 01 and allows the list warning to appear once again.
    m_capturas.clear();
    m_listaFallida = false;
}

void ReportEngineControl::capturaEnParalelo(const QString& nombre)
{
    // The writers are created once and kept; later calls only change the document name.
    if (!m_escritores)
        m_escritores = std::make_unique<PdfWriters>();
    m_nombreCaptura = nombre;
}

QStringList ReportEngineControl::capturasFallidas(bool todas)
{
    QStringList textos;
    // Without writers there are no failures. Otherwise every failure taken is added to m_fallidas.
    if (!m_escritores)
        return textos;
    for (const PdfWriters::Failure& f : m_escritores->takeFailures(todas))
        textos << f.name + QStringLiteral(": ") + f.error;
    m_fallidas += int(textos.size());
    return textos;
}

void ReportEngineControl::ejecuta(const ReportOutputTarget& destino, bool enParalelo)
{
    ReportJobRequest pedido;
    if (enParalelo) {
        pedido.pdfWriters = m_escritores.get();
        pedido.documentName = m_nombreCaptura;
    }
    pedido.definitionFile = normalizaDefinicion(m_archivo);
    pedido.selection = m_seleccion;
    // m_listaFormulas goes first, and the indexed formulas are appended after it.
    pedido.formulas = m_listaFormulas;
    for (const auto& [indice, texto] : m_formulas)
        pedido.formulas << texto;
    for (const auto& [indice, texto] : m_orden)
        pedido.sortFields << texto;
    for (const auto& [nombre, seleccion] : m_seleccionesSubreporte)
        pedido.subreports.push_back({ nombre, seleccion });

    std::unique_ptr<ReportOutput> salida;
    // Export codes 31 and 7 are written by the engine itself, as a PDF and as a saved report.
    // Every other destination gets an output object, and its page and record sinks go to the job.
    const bool archivoDelMotor = destino.kind == ReportOutputTarget::Kind::File
        && (destino.exportCode == 31 || destino.exportCode == 7);
    if (archivoDelMotor) {
        pedido.destination
            = destino.exportCode == 31 ? ReportDestination::Pdf : ReportDestination::SavedReport;
        pedido.outputFile = destino.fileName;
    } else {
        QString error;
        salida = creaSalida(destino, &error);
        if (!salida)
            falla(error);
        pedido.destination = ReportDestination::Sink;
        pedido.sink = salida->pageSink();
        pedido.records = salida->recordSink();
    }
    std::optional<AvisoImpresora> aviso;
    // A printer print wraps the page sink in AvisoImpresora, which is told of each page as it is
    // laid out.
    if (destino.kind == ReportOutputTarget::Kind::Printer && pedido.sink) {
        aviso.emplace(*pedido.sink);
        pedido.sink = &*aviso;
    }
    // A file (an export, a mail's attachment) shows the banner while it is made; a capture beside
    // the print goes on unseen.
    std::optional<AvisoEspera> espera;
    if (destino.kind == ReportOutputTarget::Kind::File && !enParalelo)
        espera.emplace();

    // The data: the program's open connection, or the data source the text names.
    std::unique_ptr<AdoConnection> otraConexion;
    std::unique_ptr<AdoReportDataSource> datos;
    // The main database is read through the program's connection. Any other source gets its own
    // connection, which lives until the end of the print.
    if (esBasePrincipal(m_origenDatos)) {
        datos = std::make_unique<AdoReportDataSource>(gDB().gCnn(), dialectoPrincipal());
    } else {
        otraConexion = Service<AdoProvider>::get().createConnection();
        // The data source name, the stored user and the key form the connection text, and the
        // connection is always read as SQL Server.
        const QString texto = QStringLiteral("DSN=%1;UID=%2;PWD=%3")
                                  .arg(m_origenDatos.trimmed(), m_usuario, m_clave);
        if (!otraConexion->Open(texto))
            falla(QStringLiteral("No se pudo abrir el origen de datos %1: %2")
                      .arg(m_origenDatos.trimmed(), otraConexion->LastError().description()));
        datos = std::make_unique<AdoReportDataSource>(*otraConexion, SqlDialect::SqlServer);
    }
    pedido.connection = datos.get();

    // trabajo is declared after aviso and espera, so it is destroyed before them. Its connections
    // therefore never call into a banner that has already been destroyed.
    ReportJob trabajo;
    if (aviso)
        QObject::connect(&trabajo, &ReportJob::pageLaidOut, &trabajo,
            [&aviso](int pagina) { aviso->preparada(pagina); });
    if (espera) {
        QObject::connect(&trabajo, &ReportJob::pageLaidOut, &trabajo,
            [&espera](int pagina) { espera->avanza(pagina); });
        QObject::connect(
            &trabajo, &ReportJob::recordsRead, &trabajo, [&espera] { espera->avanza(); });
    }
    const bool ok = trabajo.run(pedido);
    // Pages, counters and the log are recorded before ok is checked, so a failed print still
    // reports them.
    m_paginas = trabajo.pageCount();
    ++m_impresionesHechas;
    m_registrosImpresos += trabajo.recordCount();
    m_registro = trabajo.log();
    if (!ok)
        falla(trabajo.errorString());
    // The output is finished only after the job succeeds, and it receives the job's page count.
    if (salida) {
        QString error;
        if (!salida->finish(trabajo.pageCount(), &error))
            falla(error);
    }
}

// Converts a saved report file into another format. Code 31 replays it into a PDF behind a waiting
// banner, and code 7 copies the file as it is. Other codes replay the report into an output from
// creaSalida. Returns false and fills error on failure.
bool exportaReporteGuardado(
    const QString& origen, const QString& destino, int formato, QString* error)
{
    const QString desde = FileNames::resolve(origen);
    const QString hacia = FileNames::resolve(destino);
    if (formato == 31) {
        PdfSink pdf(hacia);
        AvisoEspera espera(&pdf);
        return ReportJob::replaySavedReport(desde, espera, nullptr, error);
    }
    if (formato == 7) {
        // Copying a file onto itself is skipped. An existing target is removed first, because
        // QFile::copy does not overwrite.
        if (QFileInfo(desde) == QFileInfo(hacia))
            return true;
        QFile::remove(hacia);
        if (QFile::copy(desde, hacia))
            return true;
        if (error)
            *error = QStringLiteral("No se pudo escribir el archivo %1").arg(destino);
        return false;
    }
    ReportOutputTarget target;
    target.kind = ReportOutputTarget::Kind::File;
    target.exportCode = formato;
    target.fileName = hacia;
    target.title = QFileInfo(desde).completeBaseName();
    std::unique_ptr<ReportOutput> salida = creaSalida(target, error);
    if (!salida)
        return false;
    // The banner counts the pages on their way; outputs that only take records get none.
    AvisoEspera contador(salida->pageSink());
    if (!ReportJob::replaySavedReport(desde, contador, salida->recordSink(), error))
        return false;
    return salida->finish(contador.paginas(), error);
}
