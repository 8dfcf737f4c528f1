#include "platform/ArchivoImagen.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ArchivoImagen {

namespace {

constexpr int Lectura = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

// Whether the mode of a folder whose status is `carpeta` lets its group or every account make
// names in it.
bool grupoUOtrosEscriben(const struct stat& carpeta)
{
    return carpeta.st_mode & (S_IWGRP | S_IWOTH);
}

// The file a link at `ruta` points at, opened, or -1 with `motivo`. The link itself is judged on
// its own descriptor and the text read from that same link is followed, so nothing put at the
// name meanwhile is taken: one whose owner is not this account, root or the folder's owner, in a
// folder that group or others may write, is refused.
int sigueEnlace(const QString& ruta, QString& motivo)
{
    motivo = QStringLiteral("no se puede abrir el archivo");
    const QFileInfo info(ruta);
    const int carpeta = ::open(
        QFile::encodeName(info.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (carpeta < 0)
        return -1;
    int descriptor = -1;
    const int enlace = ::openat(
        carpeta, QFile::encodeName(info.fileName()).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat datosCarpeta
    {
    };
    struct stat datosEnlace
    {
    };
    if (enlace >= 0 && ::fstat(carpeta, &datosCarpeta) == 0 && ::fstat(enlace, &datosEnlace) == 0
        && S_ISLNK(datosEnlace.st_mode)) {
        const uid_t dueno = datosEnlace.st_uid;
        if (grupoUOtrosEscriben(datosCarpeta) && dueno != ::geteuid() && dueno != 0
            && dueno != datosCarpeta.st_uid) {
            motivo = QStringLiteral("es un enlace de otro usuario en una carpeta que otros pueden "
                                    "escribir");
        } else {
            char destino[PATH_MAX];
            const ssize_t largo = ::readlinkat(enlace, "", destino, sizeof destino - 1);
            if (largo > 0) {
                destino[largo] = '\0';
                descriptor = ::openat(carpeta, destino, Lectura);
                if (descriptor < 0 && errno == ENOENT)
                    motivo = noExiste();
                else if (descriptor < 0 && errno == EACCES)
                    motivo = QStringLiteral("no se tiene permiso para leer el archivo");
            }
        }
    }
    if (enlace >= 0)
        ::close(enlace);
    ::close(carpeta);
    return descriptor;
}

} // namespace

QString noExiste()
{
    return QStringLiteral("el archivo no existe");
}

std::optional<QByteArray> lee(const QString& ruta, QString* porque, qint64 maximo)
{
    const auto rechaza = [&](const QString& motivo) -> std::optional<QByteArray> {
        if (porque)
            *porque = motivo;
        return std::nullopt;
    };
    // Opened without waiting: a FIFO with no writer would otherwise hold the open for ever. What
    // was opened is then told by the descriptor itself, not by an earlier look at the name.
    int descriptor = ::open(QFile::encodeName(ruta).constData(), Lectura | O_NOFOLLOW);
    // A file with a second name in a folder others may write may have been given it there by
    // one of them, as a link would be put, and who did cannot be told: its owner is the file's.
    const bool porSuNombre = descriptor >= 0;
    if (descriptor < 0 && errno == ELOOP) {
        QString motivo;
        descriptor = sigueEnlace(ruta, motivo);
        if (descriptor < 0)
            return rechaza(motivo);
    }
    if (descriptor < 0 && errno == EACCES
        && ::faccessat(AT_FDCWD, QFile::encodeName(QFileInfo(ruta).absolutePath()).constData(),
               X_OK, AT_EACCESS)
            != 0)
        return rechaza(QStringLiteral("no se tiene permiso para entrar en su carpeta"));
    if (descriptor < 0)
        return rechaza(errno == ENOENT ? noExiste()
                : errno == EACCES      ? QStringLiteral("no se tiene permiso para leer el archivo")
                                       : QStringLiteral("no se puede abrir el archivo"));
    const struct Cierre
    {
        int descriptor;
        ~Cierre() { ::close(descriptor); }
    } cierre { descriptor };
    struct stat datos
    {
    };
    if (::fstat(descriptor, &datos) != 0)
        return rechaza(QStringLiteral("no se puede abrir el archivo"));
    if (S_ISDIR(datos.st_mode))
        return rechaza(QStringLiteral("es una carpeta, no un archivo"));
    if (!S_ISREG(datos.st_mode))
        return rechaza(QStringLiteral("no es un archivo común"));
    struct stat datosCarpeta
    {
    };
    if (porSuNombre && datos.st_nlink > 1
        && ::stat(QFile::encodeName(QFileInfo(ruta).absolutePath()).constData(), &datosCarpeta) == 0
        && grupoUOtrosEscriben(datosCarpeta))
        return rechaza(QStringLiteral("el archivo tiene otro nombre en el disco (un enlace duro) "
                                      "en una carpeta que otros pueden escribir"));
    const QString demasiado = QStringLiteral("pesa más de %1 MiB").arg(maximo >> 20);
    if (datos.st_size > maximo)
        return rechaza(demasiado);
    // Room for the size told and one byte more, grown when the file grows while it is read, up to
    // one byte past the limit: a file that keeps growing is still bounded.
    QByteArray bytes(qsizetype(datos.st_size) + 1, Qt::Uninitialized);
    qsizetype leidos = 0;
    for (;;) {
        if (leidos == bytes.size()) {
            if (leidos > maximo)
                break;
            bytes.resize(std::min(bytes.size() * 2, qsizetype(maximo) + 1));
        }
        const ssize_t n = ::read(descriptor, bytes.data() + leidos, size_t(bytes.size() - leidos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return rechaza(QStringLiteral("no se pudo leer el archivo"));
        if (n == 0)
            break;
        leidos += n;
    }
    if (leidos > maximo)
        return rechaza(demasiado);
    bytes.truncate(leidos);
    return bytes;
}

} // namespace ArchivoImagen
