// Fuzzes the whole compilation entry with the input as the main source, with two units in
// "open tabs" and the run-time units on disk (see CompileCheck.h for what is checked). Each
// input reads the units it uses from disk, and an unknown word has every unit looked through
// for a note, so this target is slow; compile_fast_fuzz covers the compiler at speed.
#include "tests/fuzz/CompileCheck.h"

using namespace velkaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Tabs tabs({
        {"U.pas", "unit U; interface uses V; implementation end."},
        {"V.pas", "unit V;\r\ninterface\r\nuses U;\r\nimplementation\r\nend."},
    });
    CompileOptions options;
    options.UnitFolders = {VELKARO_SOURCE_DIR "/units"};
    options.ExecutablePath = "/nonexistent-velkaro/velkaro";
    fuzz::CompileAndCheck("fuzz.pas", std::string(reinterpret_cast<const char*>(data), size), tabs,
                          options);
    return 0;
}
