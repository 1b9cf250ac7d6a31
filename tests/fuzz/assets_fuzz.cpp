// Fuzzes the compilation entry with directives and embedded files. The input is a program text,
// a zero byte, and the bytes of one file, which the program finds as 'a.bmp', 'a.jpg', 'a.mp3'
// and 'a.wav' beside itself; the units it may use are the small in-memory set of SmallUnits.h.
// Every rejected input gives one compile error positioned inside the text, and every accepted one
// a movie that the verifier passes (CompileCheck.h).
#include "tests/fuzz/SmallUnits.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace velkaro;

namespace {

// A folder of this process's own in the temporary folder ($TMPDIR), made once and removed when
// the process ends.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder() {
        path = (std::filesystem::temp_directory_path() / "velkaro-assets-fuzz-XXXXXX").string();
        if (!mkdtemp(path.data())) fuzz::Fail("cannot make a temporary folder");
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& Folder() {
    static const TemporaryFolder folder;
    return folder.path;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) fuzz::Fail("cannot write " + path);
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
    options.ExecutablePath = "/nonexistent-velkaro/velkaro"; // no run-time units on disk
    fuzz::CompileAndCheck(Folder() + "/fuzz.pas", text, fuzz::SmallUnits(), options);
    return 0;
}
