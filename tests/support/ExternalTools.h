#pragma once

#include <QString>
#include <QStringList>

namespace testsupport {

// Whether the programs a test checks its files with are here: `programs` on the PATH and
// `pythonModules` importable by Debian's python3. When one is missing, *missing names it and the
// test is to skip; under CI (CI set), where the set-up installs them all, it also fails.
bool toolsInstalled(
    const QStringList& programs, const QStringList& pythonModules, QString* missing);

// Debian's python3 running `script` with `arguments`: its standard output, or empty with a
// failure of the test when it does not end well.
QByteArray runPython(const char* script, const QStringList& arguments);

// LibreOffice, headless with a profile of its own (so tests may run side by side), converting
// `input` to `format` ("xlsx", "pdf", ...) into `folder`, reading it with the import filter
// `inputFilter` when one is given ("CSV:59,34,76,1"). The converted file's path; empty, with a
// failure of the test, when nothing was written.
QString officeConvert(const QString& input, const QString& format, const QString& folder,
    const QString& inputFilter = QString());

} // namespace testsupport
