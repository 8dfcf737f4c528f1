/*
 * Helpers that let tests check their output with outside tools. One finds whether programs are on
 * the PATH and python modules are importable. One runs a headless LibreOffice conversion in a
 * throwaway profile. One reads workbook cells through a python script in the test-support folder.
 * Each helper starts a child process and waits a bounded time for it.
 */
#include "support/ExternalTools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// A fixed interpreter path, so that modules are looked for in that python and not whatever python3
// comes first on the PATH.
const QString Python = QStringLiteral("/usr/bin/python3");

} // namespace

bool toolsInstalled(const QStringList& programs, const QStringList& pythonModules, QString* missing)
{
    QStringList absent;
    for (const QString& program : programs) {
        if (QStandardPaths::findExecutable(program).isEmpty())
            absent << program;
    }
    for (const QString& module : pythonModules) {
        QProcess python;
        // A module counts as present when "python3 -c 'import m'" exits with 0 within a minute;
        // otherwise it is reported as python3-m.
        python.start(Python, { QStringLiteral("-c"), QStringLiteral("import ") + module });
        if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit
            || python.exitCode() != 0)
            absent << QStringLiteral("python3-") + module;
    }
    if (absent.isEmpty())
        return true;
    if (missing)
        *missing = absent.join(QStringLiteral(", ")) + QStringLiteral(" not installed");
    // Outside CI the caller only skips. When the CI variable is set, a missing tool also fails the
    // test.
    if (!qEnvironmentVariableIsEmpty("CI"))
        ADD_FAILURE() << absent.join(QStringLiteral(", ")).toStdString()
                      << " is needed: scripts/setup.sh installs it";
    return false;
}

QString officeConvert(
    const QString& input, const QString& format, const QString& folder, const QString& inputFilter)
{
    // The profile folder is deleted when this function returns, so each call starts LibreOffice
    // with a fresh profile.
    QTemporaryDir profile;
    QStringList arguments { QStringLiteral("-env:UserInstallation=")
            + QUrl::fromLocalFile(profile.path()).toString(),
        QStringLiteral("--headless"), QStringLiteral("--norestore") };
    if (!inputFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inputFilter;
    arguments << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << folder
              << input;
    QProcess office;
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start(QStringLiteral("soffice"), arguments);
    const bool ended = office.waitForFinished(300000);
    // The expected output is the input's complete base name plus the format's first
    // colon-separated part. For "a/report.csv" with "txt:Text (encoded):UTF8" that gives
    // folder/report.txt.
    const QString converted = QDir(folder).filePath(
        QFileInfo(input).completeBaseName() + u'.' + format.section(u':', 0, 0));
    // Success is judged by the output file existing, not by soffice's exit code. The merged output
    // explains a failure.
    if (!ended || !QFileInfo::exists(converted)) {
        ADD_FAILURE() << "soffice did not convert " << input.toStdString() << ": "
                      << office.readAll().toStdString();
        return QString();
    }
    return converted;
}

QStringList workbookCells(const QString& xlsx)
{
    QProcess python;
    python.start(Python, { QStringLiteral(RP_TEST_SUPPORT_DIR "/workbook_cells.py"), xlsx });
    // A timeout or a non-zero exit gives an empty list. Otherwise there is one entry per output
    // line, with blank lines dropped.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace testsupport
