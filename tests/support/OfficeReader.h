#pragma once

#include <QString>
#include <QStringList>

// Office programs no one here wrote, reading what the program writes: LibreOffice headless
// (its own profile for each run, so tests may run side by side) and Python's openpyxl.
namespace testsupport {

// Skips the calling test when LibreOffice is missing, and fails it when that happens on CI: use
// as `OFFICE_OR_SKIP();` at the top of a test.
#define OFFICE_OR_SKIP()                                                                           \
    do {                                                                                           \
        if (!testsupport::officeInstalled()) {                                                     \
            ASSERT_TRUE(qEnvironmentVariableIsEmpty("CI")) << "soffice is missing on CI";          \
            GTEST_SKIP() << "soffice is not installed";                                            \
        }                                                                                          \
    } while (false)

bool officeInstalled();

// Converts `file` with LibreOffice into `folder` to the format `filter` names, as its
// --convert-to takes it ("pdf", "txt:Text (encoded):UTF8"); the path of the file written, empty
// (and `error` says why) when there is none.
QString officeConvert(
    const QString& file, const QString& filter, const QString& folder, QString* error = nullptr);

// Each cell of the workbook as openpyxl reads it: "Sheet!B3\tn\t157822.66" for a number,
// "\ts\t" for a text, "\td\t2026-11-20" for a date; an empty list when it could not be read.
QStringList workbookCells(const QString& xlsx);

} // namespace testsupport
