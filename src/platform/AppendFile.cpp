/*
 * Appends bytes to a file through a single descriptor, creating it with `createMode` when missing.
 * A link or a FIFO with no reader is refused at open, and anything but a regular file owned by the
 * effective user is refused before writing. On failure it returns false with a reason in words in
 * `why`.
 */
#include "platform/AppendFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/FileErrorText.h"

namespace AppendFile {

namespace {

bool fail(QString* why, const QString& reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

bool append(const QString& path, const QByteArray& bytes, QString* why, int createMode)
{
    // O_NONBLOCK: a FIFO without a reader fails at once (ENXIO) instead of holding the run.
    const int fd = ::open(QFile::encodeName(path).constData(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode_t(createMode));
    if (fd < 0)
        return fail(why, FileErrorText::reason(errno));
    struct stat st
    {
    };
    QString refused;
    if (::fstat(fd, &st) != 0)
        refused = FileErrorText::reason(errno);
    else if (!S_ISREG(st.st_mode))
        refused = QStringLiteral("No es un archivo común");
    else if (st.st_uid != ::geteuid())
        refused = QStringLiteral("El archivo es de otro usuario");
    // write may take only part of the buffer, so this loops until every byte is out; an
    // interrupted call is retried, and a refusal from the checks stops it before any write.
    for (qsizetype done = 0; refused.isEmpty() && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it is reported as no space left.
        if (written <= 0)
            refused = FileErrorText::reason(written < 0 ? errno : ENOSPC);
        else
            done += written;
    }
    ::close(fd);
    // The descriptor is closed on every path before the result is given.
    return refused.isEmpty() || fail(why, refused);
}

} // namespace AppendFile
