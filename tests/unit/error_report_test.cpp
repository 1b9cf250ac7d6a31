// The report of a compile error as the command line prints it: the source line shown as the
// terminal should show it and the caret under the error's character whatever comes before it
// (characters of several bytes, wide ones, tabs, a Windows-1252 file), and a runaway word cut
// in the message and its notes.
#include "compiler/Compiler.h"
#include "compiler/Diagnostics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace velkaro;

namespace {

namespace fs = std::filesystem;

std::string ReportOf(const std::string& source) {
    const fs::path file =
        fs::temp_directory_path() / ("velkaro-report-" + std::to_string(getpid()) + ".pas");
    std::ofstream(file, std::ios::binary) << source;
    std::string report;
    try {
        CompileFile(file.string(), false, CompileOptions());
        ADD_FAILURE() << "compiled";
    } catch (const CompilerException& e) {
        report = CompileErrorReport(e);
    }
    fs::remove(file);
    // the folder is left out, so that the expected reports can be written as they are
    const std::string folder = file.parent_path().string() + "/";
    for (size_t at = report.find(folder); at != std::string::npos; at = report.find(folder))
        report.erase(at, folder.size());
    const std::string name = file.filename().string();
    for (size_t at = report.find(name); at != std::string::npos; at = report.find(name))
        report.replace(at, name.size(), "p.pas");
    return report;
}

TEST(ErrorReport, CaretUnderTheCharacter) {
    struct Case {
        const char* name;
        std::string source;
        std::string report;
    };
    const Case cases[] = {
        {"two-byte characters",
         "program P;\nbegin\n  trace(\"h\xC3\xA9llo w\xC3\xB6rld\" + Frob);\nend.\n",
         "p.pas:3:27: error: Unexpected token Frob\n"
         "    trace(\"h\xC3\xA9llo w\xC3\xB6rld\" + Frob);\n"
         "                          ^\n"
         "p.pas:3:27: note: Frob is not declared\n"},
        // 日本 takes two columns a character, as a terminal shows them, and so does 😀
        {"wide characters",
         "program P;\nbegin\n  trace(\"\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80\" + Frob);\nend.\n",
         "p.pas:3:24: error: Unexpected token Frob\n"
         "    trace(\"\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80\" + Frob);\n"
         "                     ^\n"
         "p.pas:3:24: note: Frob is not declared\n"},
        {"a tab", "program P;\nbegin\n\ttrace('a' + Frob);\nend.\n",
         "p.pas:3:14: error: Unexpected token Frob\n"
         "  \ttrace('a' + Frob);\n"
         "  \t            ^\n"
         "p.pas:3:14: note: Frob is not declared\n"},
        // The file is Windows-1252 (E9 is no UTF-8): its line is shown in UTF-8, the column
        // stays the byte column of the file.
        {"a Windows-1252 file", "program P;\nbegin\n  trace('caf\xE9' + Frob);\nend.\n",
         "p.pas:3:18: error: Unexpected token Frob\n"
         "    trace('caf\xC3\xA9' + Frob);\n"
         "                   ^\n"
         "p.pas:3:18: note: Frob is not declared\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReportOf(c.source), c.report);
    }
}

TEST(ErrorReport, RunawayWordIsCut) {
    const std::string word(1 << 20, 'x');
    const std::string report = ReportOf("program P;\nbegin\n  " + word + ";\nend.\n");
    EXPECT_LT(report.size(), 1000u) << report.substr(0, 400);
    const std::string shown = std::string(100, 'x') + "...";
    EXPECT_NE(report.find("p.pas:3:3: error: Unexpected token " + shown + "\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("p.pas:3:3: note: " + shown + " is not declared\n"), std::string::npos)
        << report;
    // words of a usual length are left as they are
    EXPECT_EQ(ShortenedWords("Unexpected token Frob"), "Unexpected token Frob");
    EXPECT_EQ(ShortenedWords(std::string(100, 'y') + " z"), std::string(100, 'y') + " z");
}

} // namespace
