// Fuzzes the whole compilation entry with the input as the main source, with two units in
// "open tabs" and the run-time units on disk. It must never crash, hang or leak; every rejected
// input gives one compile error positioned inside the text it is about (or just past its end),
// and every accepted input gives a movie that the verifier passes.
#include "compiler/Compiler.h"
#include "compiler/Files.h"
#include "swf/Dump.h"
#include "tests/fuzz/InsideText.h"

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

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "compile_fuzz: %s\n", what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    static const Tabs tabs;
    CompileOptions options;
    options.Sources = &tabs;
    options.UnitFolders = {VELKARO_SOURCE_DIR "/units"};
    options.ExecutablePath = "/nonexistent-velkaro/velkaro";
    try {
        const CompileResult result = CompileText("fuzz.pas", text, false, options);
        if (!result.Movie.empty()) {
            const std::vector<std::string> faults = swf::VerifyMovie(result.Movie);
            if (!faults.empty()) Fail("the verifier rejects the movie: " + faults.front());
        }
    } catch (const CompilerException& e) {
        std::string source;
        if (e.FileName == "fuzz.pas") {
            source = text;
        } else if (auto tab = tabs.texts.find(e.FileName); tab != tabs.texts.end()) {
            source = tab->second;
        } else {
            std::string why;
            if (!ReadWholeFile(e.FileName, source, why))
                Fail("error in a file that cannot be read: " + e.FileName + ": " + why);
        }
        if (!InsideText(source, e.Line, e.Column))
            Fail("error outside the text: " + e.FileName + ":" + std::to_string(e.Line) + ":" +
                 std::to_string(e.Column) + ": " + e.what());
    } catch (const GeneralError&) {
        // a file named by the program that cannot be read
    }
    return 0;
}
