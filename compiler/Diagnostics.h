// A compile error as the command line prints it: FILE:LINE:COL: error: MESSAGE, the source line
// with a caret under the error's column, then a FILE:LINE:COL: note: line for each note.
#pragma once

#include "compiler/Compile.h"

#include <string>

namespace velkaro {

// The report of a compile error, every line ended by a line end. The source line is read from
// the error's file; it is left out when the file cannot be read again (a pipe).
std::string CompileErrorReport(const CompilerException& error);

// A message with each word longer than a hundred bytes cut to its start and "...": what a
// report shows of a message that names a runaway word (an identifier of a megabyte).
std::string ShortenedWords(const std::string& text);

} // namespace velkaro
