#include "compiler/Diagnostics.h"

#include "compiler/Files.h"

#include <algorithm>
#include <filesystem>

namespace velkaro {

namespace {

// The source line of an error, for the caret display; empty when the file is no regular file
// (a pipe read once cannot be read again) or cannot be read.
std::string SourceLine(const std::string& fileName, int line) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fileName, ec)) return std::string();
    std::string text, why;
    if (!ReadWholeFile(fileName, text, why)) return std::string();
    int current = 1;
    size_t start = 0;
    for (size_t i = 0; i < text.size() && current < line; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') {
            ++current;
            start = i + 1;
        }
    }
    if (current != line || start > text.size()) return std::string();
    size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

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

std::string CompileErrorReport(const CompilerException& e) {
    std::string report = e.FileName + ":" + std::to_string(e.Line) + ":" +
                         std::to_string(e.Column) + ": error: " + e.what() + "\n";
    size_t caret = e.Column > 1 ? static_cast<size_t>(e.Column - 1) : 0;
    const std::string line = AroundCaret(SourceLine(e.FileName, e.Line), caret);
    if (!line.empty() || e.Column > 1) {
        report += "  " + line + "\n  ";
        for (size_t i = 0; i < caret; ++i)
            report += i < line.size() && line[i] == '\t' ? '\t' : ' ';
        report += "^\n";
    }
    for (const Note& note : e.Notes)
        report += note.FileName + ":" + std::to_string(note.Line) + ":" +
                  std::to_string(note.Column) + ": note: " + note.Text + "\n";
    return report;
}

} // namespace velkaro
