#pragma once

#include <QString>

// The reason a file could not be used, in the program's words, for every writer of files.
namespace FileErrorText {

// The system's error number `error` as the operator is told it ("No queda espacio en el disco");
// 0, a write that stopped short with no number, is told as of unknown cause. A number the program
// has no words of its own for keeps the system's text.
QString reason(int error);

} // namespace FileErrorText
