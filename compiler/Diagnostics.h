// A compile error as the command line prints it: FILE:LINE:COL: error: MESSAGE, the source line
// with a caret under the error's column, then a FILE:LINE:COL: note: line for each note.
#pragma once

#include "compiler/Compile.h"

#include <string>

namespace velkaro {

// The report of a compile error, every line ended by a line end. The source line is read from
// the error's file; it is left out when the file cannot be read again (a pipe).
std::string CompileErrorReport(const CompilerException& error);

} // namespace velkaro
