/*
 * Runs LibreOffice headless and a Python reader script as child processes and turns what they
 * leave into a path or a list of lines. Each call blocks until its process ends or times out.
 */
#include "support/OfficeReader.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace testsupport {

bool officeInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

QString officeConvert(
    const QString& file, const QString& filter, const QString& folder, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    // A profile of its own: two runs on one profile wait for each other, or fail.
    QTemporaryDir profile;
    if (!profile.isValid())
        return fail(QStringLiteral("no profile folder"));
    QProcess office;
    office.start(QStringLiteral("soffice"),
        { QStringLiteral("-env:UserInstallation=file://") + profile.path(),
            QStringLiteral("--headless"), QStringLiteral("--norestore"),
            QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), folder, file });
    // Three minutes at most; on timeout the process is killed and reaped before the failure is
    // reported, so no soffice outlives the call.
    if (!office.waitForFinished(180000)) {
        office.kill();
        office.waitForFinished();
        return fail(QStringLiteral("soffice did not end: ") + office.errorString());
    }
    // The written name is the input's complete base name plus the filter's first colon-separated
    // part: "a.xlsx" with "txt:Text (encoded):UTF8" gives "a.txt" in `folder`.
    const QString extension = filter.section(u':', 0, 0);
    const QString written
        = QDir(folder).filePath(QFileInfo(file).completeBaseName() + u'.' + extension);
    // A zero exit code is not enough: the file must exist too, and otherwise soffice's own output
    // becomes the error text.
    if (office.exitCode() != 0 || !QFileInfo::exists(written))
        return fail(
            QString::fromUtf8(office.readAllStandardOutput() + office.readAllStandardError()));
    return written;
}

QStringList workbookCells(const QString& xlsx)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
        { QStringLiteral(RP_TEST_SUPPORT_DIR "/workbook_cells.py"), xlsx });
    // A timeout or a failing script gives an empty list, the same as an unreadable workbook.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace testsupport
