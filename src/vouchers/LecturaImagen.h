#pragma once

#include <QByteArray>
#include <QString>

// Whether a picture a voucher's row would carry can be drawn. A PNG or a JPEG is read whole by
// its own library with error handlers of the program's: what the library has to say about it
// becomes the reason, never a line on the error output. Nothing process-wide (the error output,
// Qt's message handler) changes while a picture is read, so another thread's lines all arrive.
namespace LecturaImagen {

// Why Qt cannot draw the picture `bytes` whole, in the user's words; empty when it can. A PNG or
// a JPEG its library reads only with a complaint (cut short, a wrong checksum) would be drawn
// half: it counts as damaged. One larger than Qt draws (QImageReader::allocationLimit()) is named
// with its size.
QString porqueIlegible(const QByteArray& bytes);

} // namespace LecturaImagen
