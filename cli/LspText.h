// Texts and places as the Language Server Protocol names them: files by URI, positions by line
// (from 0) and character, the character counted in UTF-16 code units. The compiler counts lines
// from 1 and columns in bytes from 1; these functions turn one into the other.
#pragma once

#include "compiler/Compile.h"

#include <string>
#include <string_view>
#include <vector>

namespace velkaro::lsp {

// The path of a file: URI (file:///a%20b/c.pas gives /a b/c.pas); empty for another scheme.
std::string UriToPath(const std::string& uri);
// The file: URI of a path (made absolute first).
std::string PathToUri(const std::string& path);

// The UTF-16 offset (from 0) of a byte column (from 1) of a line, at most the line's length. A
// byte that is no part of a UTF-8 character counts as one unit, as a character of an 8-bit code
// page would.
int Utf16Offset(std::string_view line, int byteColumn);
// The byte column (from 1) of a UTF-16 offset; past the line's end it is the column after the
// last character, as the protocol asks, and inside a character it is that character's column.
int ByteColumn(std::string_view line, int utf16Offset);
// The UTF-16 length of a text.
int Utf16Length(std::string_view text);

// The same for a line in an encoding the compiler reads: a Windows-1252 line has one character
// a byte, each one UTF-16 unit (the code page has no character outside the first plane).
int Utf16Offset(std::string_view line, int byteColumn, SourceEncoding encoding);
int ByteColumn(std::string_view line, int utf16Offset, SourceEncoding encoding);
// A text for the client, which reads UTF-8: bytes that are no UTF-8 are Windows-1252, the
// other encoding a source may be in.
std::string Utf8Text(std::string text);

} // namespace velkaro::lsp
