// Whether a compile error's line and column stand inside a source text (or just past the end of
// a line), shared by the fuzz targets that check where errors are placed.
#pragma once

#include <string>
#include <vector>

namespace velkaro {

// Columns of each line: CR LF, lone CR and lone LF end a line; a CR is the last column of its line.
inline bool InsideText(const std::string& text, int line, int column) {
    std::vector<int> widths{0};
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == 27) break; // the end-of-text marker
        if (c == '\n') {
            widths.push_back(0);
        } else {
            ++widths.back();
            if (c == '\r') {
                widths.push_back(0);
                if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            }
        }
    }
    if (line < 1 || line > static_cast<int>(widths.size())) return false;
    return column >= 1 && column <= widths[line - 1] + 1;
}

} // namespace velkaro
