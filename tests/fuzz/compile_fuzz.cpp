// Fuzzes the whole compilation entry with the input as the main source. It must never crash,
// hang or leak, and every rejected input must give a compile error positioned inside the text
// it is about (or just past its end).
#include "compiler/Compiler.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

using namespace velkaro;

namespace {

// Two units the fuzzed program may use from "open tabs".
class Tabs : public OpenSources {
  public:
    std::map<std::string, std::string> texts{
        {"U.pas", "unit U; interface uses V; implementation end."},
        {"V.pas", "unit V;\r\ninterface\r\nuses U;\r\nimplementation\r\nend."},
    };
    std::unique_ptr<TSourceProvider> FindSource(const std::string& name) const override {
        auto it = texts.find(name);
        if (it == texts.end()) return nullptr;
        return std::make_unique<TStringProvider>(name, it->second);
    }
};

// Columns of each line: CR LF, lone CR and lone LF end a line; a CR is the last column of its line.
bool InsideText(const std::string& text, int line, int column) {
    std::vector<int> widths{0};
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == 27) break; // the end-of-text marker
        if (c == '\n') {
            widths.push_back(0);
        } else {
            ++widths.back();
            if (c == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n')) widths.push_back(0);
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                widths.push_back(0);
                ++i;
            }
        }
    }
    if (line < 1 || line > static_cast<int>(widths.size())) return false;
    return column >= 1 && column <= widths[line - 1] + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    static const Tabs tabs;
    CompileOptions options;
    options.Sources = &tabs;
    options.UnitFolders = {"/nonexistent-velkaro-units"};
    try {
        CompileText("fuzz.pas", text, false, options);
    } catch (const CompilerException& e) {
        const std::string& source = e.FileName == "fuzz.pas" ? text : tabs.texts.at(e.FileName);
        if (!InsideText(source, e.Line, e.Column)) {
            std::fprintf(stderr, "error outside the text: %s:%d:%d: %s\n", e.FileName.c_str(),
                         e.Line, e.Column, e.what());
            std::abort();
        }
    } catch (const GeneralError&) {
        // a file named by the program that cannot be read
    }
    return 0;
}
