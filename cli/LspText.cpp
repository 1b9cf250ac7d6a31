/*
 * Converts between file URIs and paths, and between byte columns and UTF-16 offsets within a line.
 * Both column directions walk the line from its start through one shared decoding step, so they
 * agree on where characters begin and how wide each is. The overloads that take an encoding use
 * that walk for UTF-8 only; otherwise a byte is a unit and clamping is enough.
 */
#include "cli/LspText.h"

#include <algorithm>
#include <filesystem>

namespace velkaro::lsp {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length in bytes of the UTF-8 character that starts at text[i] and the UTF-16 units it
// takes; a byte that starts no valid character is one byte and one unit.
std::pair<size_t, int> CharacterAt(std::string_view text, size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    // C0 and C1 could only begin overlong forms, and F5 and up would lie beyond U+10FFFF, so
    // neither counts as a lead byte.
    if (c >= 0xC2 && c < 0xE0)
        length = 2;
    else if (c >= 0xE0 && c < 0xF0)
        length = 3;
    else if (c >= 0xF0 && c < 0xF5)
        length = 4;
    // A character cut off by the end of the text is counted byte by byte, which also keeps the
    // loop below in bounds.
    if (length == 1 || i + length > text.size()) return {1, 1};
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return {1, 1};
    // Four-byte characters lie above U+FFFF and take a surrogate pair in UTF-16.
    return {length, length == 4 ? 2 : 1};
}

} // namespace

std::string UriToPath(const std::string& uri) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return std::string();
    std::string path;
    size_t i = scheme.size();
    // file://host/path: only the local host is a file of this machine
    if (i < uri.size() && uri[i] != '/') {
        const size_t slash = uri.find('/', i);
        if (slash == std::string::npos || uri.compare(i, slash - i, "localhost") != 0)
            return std::string();
        i = slash;
    }
    for (; i < uri.size(); ++i) {
        // A '%' without two hex digits after it is kept as it stands.
        if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
            HexValue(uri[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            i += 2;
        } else if (uri[i] == '?' || uri[i] == '#') {
            break;
        } else {
            path += uri[i];
        }
    }
    return path;
}

std::string PathToUri(const std::string& path) {
    std::error_code ec;
    std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) absolute = path;
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (char ch : absolute) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 7F too.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '.' || c == '_' ||
                           c == '~';
        if (plain) {
            uri += ch;
        } else {
            uri += '%';
            uri += Hex[c >> 4];
            uri += Hex[c & 15];
        }
    }
    return uri;
}

int Utf16Offset(std::string_view line, int byteColumn) {
    const size_t end = byteColumn <= 1 ? 0 : std::min(line.size(), size_t(byteColumn - 1));
    int units = 0;
    // A column inside a character counts that character whole: for a two-byte character at the
    // start, column 2 gives offset 1.
    for (size_t i = 0; i < end;) {
        auto [length, width] = CharacterAt(line, i);
        i += length;
        units += width;
    }
    return units;
}

int ByteColumn(std::string_view line, int utf16Offset) {
    int units = 0;
    size_t i = 0;
    while (i < line.size()) {
        auto [length, width] = CharacterAt(line, i);
        // Offset 1 in a leading four-byte character stops here, as 0 + 2 > 1, and gives column 1.
        // A negative offset gives column 1 too.
        if (units + width > utf16Offset) break;
        units += width;
        i += length;
    }
    return static_cast<int>(i) + 1;
}

int Utf16Length(std::string_view text) {
    return Utf16Offset(text, static_cast<int>(text.size()) + 1);
}

int Utf16Offset(std::string_view line, int byteColumn, SourceEncoding encoding) {
    if (encoding == SourceEncoding::Utf8) return Utf16Offset(line, byteColumn);
    return std::clamp(byteColumn - 1, 0, static_cast<int>(line.size()));
}

int ByteColumn(std::string_view line, int utf16Offset, SourceEncoding encoding) {
    if (encoding == SourceEncoding::Utf8) return ByteColumn(line, utf16Offset);
    return std::clamp(utf16Offset, 0, static_cast<int>(line.size())) + 1;
}

std::string Utf8Text(std::string text) {
    return IsUtf8(text) ? text : Windows1252ToUtf8(text);
}

} // namespace velkaro::lsp
