/*
 * Runs the demo-database writer as a child process so that it fills a folder with demo data, and
 * returns the path of the DEMO.db it writes there. It passes --out and --articles, then any extra
 * options. A test fails with the writer's error output, and gets an empty path, when the writer
 * does not finish normally.
 */
#include "support/DemoDatabaseFiles.h"

#include <unistd.h>

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/ToolProcess.h"

namespace testsupport {

QString writeDemoDatabases(const QString& folder, int articles, const QStringList& options)
{
    QProcess tool;
    tool.setProcessEnvironment(toolEnvironment());
    // Root runs the build's writer where it lies; a test run again as another account, its copy.
    const QString writer = QStringLiteral(RP_DEMO_DB_EXE);
    tool.start(::geteuid() == 0 ? writer : copyForAnotherAccount(writer),
        QStringList { QStringLiteral("--out"), folder, QStringLiteral("--articles"),
            QString::number(articles) }
            + options);
    // The wait is up to two minutes. A timeout, a crash or a non-zero exit code all count as
    // failure.
    const bool finished = tool.waitForFinished(120000);
    if (!finished || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        ADD_FAILURE() << "rp_demo_db failed: " << tool.readAllStandardError().toStdString();
        return QString();
    }
    return QDir(folder).filePath(QStringLiteral("DEMO.db"));
}

} // namespace testsupport
