#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Every picture the program takes from a file (a logo, a product picture, a report's image) is
// read here: only from a regular file, without waiting, and up to a size no picture reaches, so
// that a FIFO, a device or a huge file at the name never stops or swells a run. A link that
// another account put in a folder others may write is not followed, nor is a file taken that has
// a second name in such a folder (a hard link): either could show this account's private
// pictures on what it prints and mails.
namespace ArchivoImagen {

// Larger than any logo or product picture; a file above it is left out.
constexpr qint64 TamanoMaximo = 32 * 1024 * 1024;

// The file's bytes, or none with `porque` (when given) telling in words why it is left out:
// missing, a folder, not a regular file, another account's link, a second name in a shared
// folder, in a folder this account may not enter, not readable, or larger than `maximo` bytes.
std::optional<QByteArray> lee(
    const QString& ruta, QString* porque = nullptr, qint64 maximo = TamanoMaximo);

// The reason lee() gives where no file stands at the name: the one a caller that takes a
// missing picture for none keeps to itself.
QString noExiste();

} // namespace ArchivoImagen
