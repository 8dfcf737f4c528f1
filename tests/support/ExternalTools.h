#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Skips the calling test when LibreOffice is missing, and fails it under CI: use as
// `OFFICE_OR_SKIP();` at the top of a test.
#define OFFICE_OR_SKIP()                                                                           \
    do {                                                                                           \
        QString missingOffice;                                                                     \
        if (!testsupport::toolsInstalled({ QStringLiteral("soffice") }, {}, &missingOffice))       \
            GTEST_SKIP() << missingOffice.toStdString();                                           \
    } while (false)

// Whether the programs a test checks its files with are here: `programs` on the PATH and
// `pythonModules` importable by Debian's python3. When one is missing, *missing names it and the
// test is to skip; under CI (CI set), where the set-up installs them all, it also fails.
bool toolsInstalled(
    const QStringList& programs, const QStringList& pythonModules, QString* missing);

// LibreOffice, headless with a profile of its own (so tests may run side by side), converting
// `input` to `format` as --convert-to takes it ("xlsx", "pdf", "txt:Text (encoded):UTF8") into
// `folder`, reading it with the import filter `inputFilter` when one is given ("CSV:59,34,76,1").
// The converted file's path; empty, with a failure of the test, when nothing was written.
QString officeConvert(const QString& input, const QString& format, const QString& folder,
    const QString& inputFilter = QString());

// Each cell of the workbook as openpyxl reads it: "Sheet!B3\tn\t157822.66" for a number,
// "\ts\t" for a text, "\td\t2026-11-20" for a date; an empty list when it could not be read.
QStringList workbookCells(const QString& xlsx);

} // namespace testsupport
