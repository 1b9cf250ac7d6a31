// Fuzzes the compilation entry with directives and embedded files. The input is a program text,
// a zero byte, and the bytes of one file, which the program finds as 'a.bmp', 'a.jpg', 'a.mp3'
// and 'a.wav' beside itself. Every rejected input gives one compile error positioned inside the text, and
// every accepted one a movie that the verifier passes.
#include "compiler/Compiler.h"
#include "swf/Dump.h"
#include "tests/fuzz/InsideText.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace velkaro;

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "assets_fuzz: %s\n", what.c_str());
    std::abort();
}

// A folder of this process's own, made once.
const std::string& Folder() {
    static const std::string folder = [] {
        char name[] = "/tmp/velkaro-assets-fuzz-XXXXXX";
        if (!mkdtemp(name)) Fail("cannot make a temporary folder");
        return std::string(name);
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) Fail("cannot write " + path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t zero = input.find('\0');
    const std::string text = input.substr(0, zero);
    const std::string file = zero == std::string::npos ? std::string() : input.substr(zero + 1);
    for (const char* name : {"/a.bmp", "/a.jpg", "/a.mp3", "/a.wav"})
        WriteFile(Folder() + name, file);
    CompileOptions options;
    options.UnitFolders = {VELKARO_SOURCE_DIR "/units"};
    options.ExecutablePath = "/nonexistent-velkaro/velkaro";
    try {
        const CompileResult result = CompileText(Folder() + "/fuzz.pas", text, false, options);
        if (!result.Movie.empty()) {
            const std::vector<std::string> faults = swf::VerifyMovie(result.Movie);
            if (!faults.empty()) Fail("the verifier rejects the movie: " + faults.front());
        }
    } catch (const CompilerException& e) {
        if (e.FileName == Folder() + "/fuzz.pas" && !InsideText(text, e.Line, e.Column))
            Fail("error outside the text: " + std::to_string(e.Line) + ":" +
                 std::to_string(e.Column) + ": " + e.what());
    } catch (const GeneralError&) {
        // a unit named by the program that cannot be read
    }
    return 0;
}
