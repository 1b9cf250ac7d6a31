#include "compiler/Diagnostics.h"

#include "compiler/Files.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace velkaro {

namespace {

// The source line of an error, for the caret display, as UTF-8 (a Windows-1252 file's line is
// converted, so that the terminal shows its characters); none when the file is no regular file
// (a pipe read once cannot be read again) or cannot be read. caret, the error's byte offset in
// the file's line, becomes its offset in the line answered.
std::optional<std::string> SourceLine(const std::string& fileName, int line, size_t& caret) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return std::nullopt;
    std::string text, why;
    if (!ReadWholeFile(fileName, text, why)) return std::nullopt;
    int current = 1;
    size_t start = 0;
    for (size_t i = 0; i < text.size() && current < line; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') {
            ++current;
            start = i + 1;
        }
    }
    if (current != line || start > text.size()) return std::nullopt;
    size_t end = text.find_first_of("\r\n", start);
    std::string shown =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (EncodingOf(text) == SourceEncoding::Windows1252) {
        const size_t inside = std::min(caret, shown.size());
        caret =
            Windows1252ToUtf8(std::string_view(shown).substr(0, inside)).size() + (caret - inside);
        shown = Windows1252ToUtf8(shown);
    }
    return shown;
}

// The columns a character takes in a terminal: two for the wide characters of East Asian
// scripts and for emoji, none for combining marks and variation selectors, else one.
struct Widths {
    char32_t first, last;
    int width;
};
constexpr Widths CharacterWidths[] = {
    {0x0300, 0x036F, 0},   {0x200B, 0x200F, 0}, {0xFE00, 0xFE0F, 0},   {0x1100, 0x115F, 2},
    {0x2E80, 0x303E, 2},   {0x3041, 0x33FF, 2}, {0x3400, 0x4DBF, 2},   {0x4E00, 0x9FFF, 2},
    {0xA000, 0xA4CF, 2},   {0xAC00, 0xD7A3, 2}, {0xF900, 0xFAFF, 2},   {0xFE30, 0xFE4F, 2},
    {0xFF00, 0xFF60, 2},   {0xFFE0, 0xFFE6, 2}, {0x1F300, 0x1F64F, 2}, {0x1F900, 0x1F9FF, 2},
    {0x20000, 0x3FFFD, 2},
};

int CharacterWidth(char32_t c) {
    for (const Widths& w : CharacterWidths)
        if (c >= w.first && c <= w.last) return w.width;
    return 1;
}

// What goes under the shown line before the caret: a blank for each column of the characters
// before it (a tab stays a tab, so the caret lines up whatever the tab stops), blanks past the
// line's end.
std::string CaretIndent(const std::string& line, size_t caret) {
    std::string indent;
    size_t i = 0;
    while (i < caret && i < line.size()) {
        const auto c = static_cast<unsigned char>(line[i]);
        if (c == '\t') {
            indent += '\t';
            ++i;
            continue;
        }
        size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t code = length == 1   ? c
                        : length == 2 ? c & 0x1F
                        : length == 3 ? c & 0x0F
                                      : c & 0x07;
        for (size_t k = 1; k < length; ++k) {
            if (i + k >= line.size() || (static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) {
                length = k; // not UTF-8 after all: a byte a column
                code = 0;
                break;
            }
            code = code << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
        }
        indent.append(static_cast<size_t>(code == 0 ? 1 : CharacterWidth(code)), ' ');
        i += length;
    }
    if (caret > i) indent.append(caret - i, ' ');
    return indent;
}

// A message or note names the word it is about; a word of a megabyte (a runaway identifier)
// is shown by its start, so that the report stays a few lines.
constexpr size_t LongestWordShown = 100;

// Of a long line, the part around the caret is shown: ShownAround characters on either side,
// with "..." where it was cut, so that an error in a line of a megabyte prints a line, not the
// megabyte. Cuts fall between UTF-8 characters. caret is the 0-based offset of the caret in the
// line and becomes its offset in what is shown.
constexpr size_t ShownAround = 80;

std::string AroundCaret(const std::string& line, size_t& caret) {
    if (line.size() <= 2 * ShownAround + 8) return line;
    auto boundary = [&](size_t at) {
        while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
            ++at;
        return at;
    };
    const size_t at = std::min(caret, line.size());
    const size_t start = boundary(at > ShownAround ? at - ShownAround : 0);
    const size_t end = boundary(std::min(line.size(), at + ShownAround));
    std::string shown = start > 0 ? "..." : "";
    caret = shown.size() + (at >= start ? at - start : 0);
    shown += line.substr(start, end - start);
    if (end < line.size()) shown += "...";
    return shown;
}

} // namespace

std::string ShortenedWords(const std::string& text) {
    std::string shown;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = text.find(' ', i);
        if (end == std::string::npos) end = text.size();
        if (end - i > LongestWordShown) {
            size_t cut = i + LongestWordShown;
            while (cut > i && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
            shown.append(text, i, cut - i);
            shown += "...";
        } else {
            shown.append(text, i, end - i);
        }
        if (end < text.size()) shown += ' ';
        i = end + 1;
    }
    return shown;
}

std::string CompileErrorReport(const CompilerException& e) {
    std::string report = e.FileName + ":" + std::to_string(e.Line) + ":" +
                         std::to_string(e.Column) + ": error: " + ShortenedWords(e.what()) + "\n";
    size_t caret = e.Column > 1 ? static_cast<size_t>(e.Column - 1) : 0;
    if (const std::optional<std::string> source = SourceLine(e.FileName, e.Line, caret);
        source && (!source->empty() || caret > 0)) {
        const std::string line = AroundCaret(*source, caret);
        report += "  " + line + "\n  " + CaretIndent(line, caret) + "^\n";
    }
    for (const Note& note : e.Notes)
        report += note.FileName + ":" + std::to_string(note.Line) + ":" +
                  std::to_string(note.Column) + ": note: " + ShortenedWords(note.Text) + "\n";
    return report;
}

} // namespace velkaro
