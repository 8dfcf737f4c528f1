#include "platform/FileErrorText.h"

#include <cerrno>
#include <cstring>

namespace FileErrorText {

QString reason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("No queda espacio en el disco");
    case EACCES:
    case EPERM:
        return QStringLiteral("No tiene permiso para escribir allí");
    case EROFS:
        return QStringLiteral("El disco es de sólo lectura");
    case EFBIG:
        return QStringLiteral("El archivo es demasiado grande");
    case ENOENT:
        return QStringLiteral("La carpeta no existe");
    case EISDIR:
        return QStringLiteral("Es una carpeta");
    // Opened without following a link: the name is one.
    case ELOOP:
        return QStringLiteral("Es un enlace, no un archivo común");
    // Opened without waiting: a FIFO with no reader, or a device.
    case ENXIO:
        return QStringLiteral("No es un archivo común");
    case EIO:
        return QStringLiteral("Error de lectura o escritura en el disco");
    // The system's own text for no number is "Success".
    case 0:
        return QStringLiteral(
            "Error de escritura de causa desconocida (el sistema no dijo por qué)");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

} // namespace FileErrorText
