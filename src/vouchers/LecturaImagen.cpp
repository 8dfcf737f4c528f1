#include "vouchers/LecturaImagen.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QSize>

#include <jpeglib.h>
#include <png.h>

namespace {

// What a library's read of a picture found: its size, read before its points, and whether the
// library refused it or complained.
struct Lectura
{
    QSize tamano;
    bool fallo = false;
    bool queja = false;
};

// Larger than Qt draws: it would refuse it as too much memory (a limit of 0 is none).
bool excedeLimite(const QSize& tamano)
{
    const qint64 limite = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    return tamano.isValid() && limite > 0 && qint64(tamano.width()) * tamano.height() * 4 > limite;
}

// The library stops at its first error by a jump back to where the read started; so that no
// destructor is skipped, everything the read keeps lives in this state of the caller's.
struct EstadoPng
{
    const QByteArray* bytes = nullptr;
    std::size_t leidos = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_byte> fila;
    Lectura lectura;
};

void errorPng(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void avisoPng(png_structp png, png_const_charp)
{
    static_cast<EstadoPng*>(png_get_error_ptr(png))->lectura.queja = true;
}

void leePng(png_structp png, png_bytep destino, std::size_t cuantos)
{
    EstadoPng& e = *static_cast<EstadoPng*>(png_get_io_ptr(png));
    if (std::size_t(e.bytes->size()) - e.leidos < cuantos)
        png_error(png, "cortado");
    std::memcpy(destino, e.bytes->constData() + e.leidos, cuantos);
    e.leidos += cuantos;
}

// Every row of every pass and the chunks after them, as Qt reads them; false on an error.
bool recorrePng(EstadoPng& e)
{
    if (setjmp(png_jmpbuf(e.png)))
        return false;
    png_set_read_fn(e.png, &e, leePng);
    png_read_info(e.png, e.info);
    e.lectura.tamano
        = QSize(int(png_get_image_width(e.png, e.info)), int(png_get_image_height(e.png, e.info)));
    if (excedeLimite(e.lectura.tamano))
        return true;
    const int pasadas = png_set_interlace_handling(e.png);
    png_read_update_info(e.png, e.info);
    e.fila.resize(png_get_rowbytes(e.png, e.info));
    for (int pasada = 0; pasada < pasadas; ++pasada) {
        for (int y = 0; y < e.lectura.tamano.height(); ++y)
            png_read_row(e.png, e.fila.data(), nullptr);
    }
    png_read_end(e.png, nullptr);
    return true;
}

Lectura png(const QByteArray& bytes)
{
    EstadoPng e;
    e.bytes = &bytes;
    e.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &e, errorPng, avisoPng);
    if (e.png)
        e.info = png_create_info_struct(e.png);
    e.lectura.fallo = !e.info || !recorrePng(e);
    png_destroy_read_struct(&e.png, e.info ? &e.info : nullptr, nullptr);
    return e.lectura;
}

// The JPEG library's error handler, which it reaches from its state by its first member.
struct ErroresJpeg
{
    jpeg_error_mgr base;
    std::jmp_buf salto;
    bool queja = false;
};

void errorJpeg(j_common_ptr jpeg)
{
    std::longjmp(reinterpret_cast<ErroresJpeg*>(jpeg->err)->salto, 1);
}

// Level -1 is a warning (a cut-short file, corrupt data it went past); the others trace.
void mensajeJpeg(j_common_ptr jpeg, int nivel)
{
    if (nivel < 0)
        reinterpret_cast<ErroresJpeg*>(jpeg->err)->queja = true;
}

void sinSalidaJpeg(j_common_ptr) { }

struct EstadoJpeg
{
    jpeg_decompress_struct jpeg {};
    ErroresJpeg errores {};
    std::vector<JSAMPLE> fila;
    Lectura lectura;
};

// Every scan line, drawn at an eighth of the size: the library still reads every block of the
// file, which is what tells a cut-short one. False on an error.
bool recorreJpeg(EstadoJpeg& e, const QByteArray& bytes)
{
    if (setjmp(e.errores.salto))
        return false;
    jpeg_create_decompress(&e.jpeg);
    jpeg_mem_src(&e.jpeg, reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&e.jpeg, TRUE);
    e.lectura.tamano = QSize(int(e.jpeg.image_width), int(e.jpeg.image_height));
    if (excedeLimite(e.lectura.tamano))
        return true;
    e.jpeg.scale_num = 1;
    e.jpeg.scale_denom = 8;
    jpeg_start_decompress(&e.jpeg);
    e.fila.resize(std::size_t(e.jpeg.output_width) * std::size_t(e.jpeg.output_components));
    JSAMPROW filas[1] = { e.fila.data() };
    while (e.jpeg.output_scanline < e.jpeg.output_height)
        jpeg_read_scanlines(&e.jpeg, filas, 1);
    jpeg_finish_decompress(&e.jpeg);
    return true;
}

Lectura jpeg(const QByteArray& bytes)
{
    EstadoJpeg e;
    e.jpeg.err = jpeg_std_error(&e.errores.base);
    e.errores.base.error_exit = errorJpeg;
    e.errores.base.emit_message = mensajeJpeg;
    e.errores.base.output_message = sinSalidaJpeg;
    e.lectura.fallo = !recorreJpeg(e, bytes);
    e.lectura.queja = e.errores.queja;
    jpeg_destroy_decompress(&e.jpeg);
    return e.lectura;
}

} // namespace

namespace LecturaImagen {

QString porqueIlegible(const QByteArray& bytes)
{
    const auto comienza = [&](const char* firma, qsizetype largo) {
        return bytes.size() >= largo && std::memcmp(bytes.constData(), firma, largo) == 0;
    };
    Lectura lectura;
    if (comienza("\x89PNG\r\n\x1a\n", 8))
        lectura = png(bytes);
    else if (comienza("\xff\xd8\xff", 3))
        lectura = jpeg(bytes);
    if (!lectura.fallo && !lectura.queja) {
        // Read silently by its library, a PNG or JPEG is read silently by Qt too; another
        // format is Qt's alone to judge. One too large is not read: Qt would say so itself.
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader lector(&buffer);
        if (!lectura.tamano.isValid())
            lectura.tamano = lector.size();
        if (!excedeLimite(lectura.tamano) && !lector.read().isNull())
            return QString();
    }
    if (excedeLimite(lectura.tamano))
        return QStringLiteral("la imagen mide %1 × %2 puntos, más de lo que se puede dibujar")
            .arg(lectura.tamano.width())
            .arg(lectura.tamano.height());
    return QStringLiteral("no se puede leer como imagen (está dañada o no es una imagen)");
}

} // namespace LecturaImagen
