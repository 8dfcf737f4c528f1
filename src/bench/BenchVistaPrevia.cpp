/*
 * Measures the preview path. A hidden preview window is built over a shared document, and the job
 * runs into that document as both its page sink and its record sink. The clock that starts with
 * the run stamps the first page through the pageAdded signal and the last page when the run
 * returns. Then selected pages are drawn through the window's own view and timed, and a single
 * line of figures is written.
 */
#include "bench/BenchVistaPrevia.h"

#include <algorithm>
#include <memory>

#include <QElapsedTimer>
#include <QScrollArea>
#include <QTextStream>

#include <sqlite3.h>

#include "bench/BenchComun.h"
#include "platform/qt/QtFileDialog.h"
#include "platform/qt/QtMessageDialog.h"
#include "platform/qt/QtPrintDialog.h"
#include "reportengine/ReportJob.h"
#include "reportpreview/ReportPreview.h"

namespace {

QString ms(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

int corridaVistaPrevia(ReportJobRequest pedido, QTextStream& salida, QTextStream& errores)
{
    QtMessageDialog mensajes;
    QtFileDialog archivos;
    QtPrintDialog impresion;
    auto documento = std::make_shared<PreviewDocument>();
    ReportPreviewWindow ventana(documento, PreviewDialogs { mensajes, archivos, impresion });
    // The window lives on the stack, so closing it must not delete it.
    ventana.setAttribute(Qt::WA_DeleteOnClose, false);
    // The window is laid out and painted like a shown one without ever appearing on the screen.
    ventana.setAttribute(Qt::WA_DontShowOnScreen);
    // The size the window takes over the main window on a 1366x768 screen.
    ventana.resize(900, 720);
    ventana.show();

    QElapsedTimer reloj;
    // Stays -1 when no page is ever added, and is printed as -1.0.
    double primeraMs = -1;
    // Connected before the run so the first signal is not missed. The lambda reads the clock
    // started just before run(), by reference.
    QObject::connect(
        documento.get(), &PreviewDocument::pageAdded, documento.get(), [&](int paginas) {
            if (paginas == 1)
                primeraMs = double(reloj.nsecsElapsed()) / 1e6;
        });
    pedido.destination = ReportDestination::Sink;
    pedido.sink = documento.get();
    pedido.records = documento.get();
    ReportJob trabajo;
    reloj.start();
    if (!trabajo.run(pedido)) {
        errores << "El informe falló: " << trabajo.errorString() << "\n";
        return 1;
    }
    const double ultimaS = double(reloj.nsecsElapsed()) / 1e9;
    const double picoMaquetado = picoMemoriaMb();
    // SQLite's mark is not reset here, so it covers everything the process did before this point.
    const double picoSqlite = double(sqlite3_memory_highwater(0)) / (1 << 20);

    // Each page as the window's view draws it when the operator turns to it.
    QWidget* vista = ventana.findChild<QScrollArea*>(QStringLiteral("scroll"))->widget();
    const int paginas = trabajo.pageCount();
    // Each time covers turning to the page plus grab(), which forces the view to paint.
    const auto dibuja = [&](int pagina) {
        QElapsedTimer tiempo;
        tiempo.start();
        ventana.goToPage(pagina);
        vista->grab();
        return double(tiempo.nsecsElapsed()) / 1e6;
    };
    const double primera = dibuja(1);
    // The middle page: 7 pages gives (7+1)/2 = 4, and 8 pages also gives 4.
    const double medio = dibuja((paginas + 1) / 2);
    const double ultima = dibuja(paginas);
    double maximo = std::max({ primera, medio, ultima });
    // Pages spread over the document, none of them drawn before.
    for (int k = 1; k <= 10; ++k)
        maximo = std::max(maximo, dibuja(std::max(1, int(qint64(paginas) * k / 11))));

    salida << "pages=" << paginas << " rows=" << trabajo.recordCount()
           << " first_page_ms=" << ms(primeraMs)
           << " last_page_s=" << QString::number(ultimaS, 'f', 2)
           << " peak_rss_mb=" << ms(picoMaquetado) << " sqlite_peak_mb=" << ms(picoSqlite)
           << " draw_first_ms=" << ms(primera) << " draw_middle_ms=" << ms(medio)
           << " draw_last_ms=" << ms(ultima) << " draw_max_ms=" << ms(maximo)
           << " peak_after_draw_mb=" << ms(picoMemoriaMb())
           << " scratch_mb=" << ms(double(documento->scratchSize()) / (1 << 20)) << "\n";
    return 0;
}
