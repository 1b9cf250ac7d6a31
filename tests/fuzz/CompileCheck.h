// What the compile fuzz targets check of one input compiled as the main source: it must never
// crash, hang or leak; a rejected input gives one compile error positioned inside the text it is
// about (or just past its end), and an accepted input gives a movie that the verifier passes.
#pragma once

#include "compiler/Compiler.h"
#include "compiler/Files.h"
#include "swf/Dump.h"
#include "tests/fuzz/InsideText.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace velkaro::fuzz {

// Units as open tabs, by file name.
class Tabs : public OpenSources {
  public:
    explicit Tabs(std::map<std::string, std::string> units) : texts(std::move(units)) {}
    std::map<std::string, std::string> texts;
    std::unique_ptr<TSourceProvider> FindSource(const std::string& name) const override {
        auto it = texts.find(name);
        if (it == texts.end()) return nullptr;
        return std::make_unique<TStringProvider>(name, it->second);
    }
};

[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "compile fuzz: %s\n", what.c_str());
    std::abort();
}

// Compiles text as the main source fileName with the tabs and options given, and checks the
// outcome.
inline void CompileAndCheck(const std::string& fileName, const std::string& text, const Tabs& tabs,
                            CompileOptions options) {
    options.Sources = &tabs;
    try {
        const CompileResult result = CompileText(fileName, text, false, options);
        if (!result.Movie.empty()) {
            const std::vector<std::string> faults = swf::VerifyMovie(result.Movie);
            if (!faults.empty()) Fail("the verifier rejects the movie: " + faults.front());
        }
    } catch (const CompilerException& e) {
        std::string source;
        if (e.FileName == fileName) {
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
}

} // namespace velkaro::fuzz
