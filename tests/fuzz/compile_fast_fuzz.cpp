// Fuzzes the whole compilation entry as compile_fuzz does (see CompileCheck.h), at the speed that
// millions of inputs need: the units it may use are the small set of SmallUnits.h, held in
// memory; none is read from disk.
#include "tests/fuzz/SmallUnits.h"

using namespace velkaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CompileOptions options;
    options.ExecutablePath = "/nonexistent-velkaro/velkaro"; // no run-time units on disk
    fuzz::CompileAndCheck("fuzz.pas", std::string(reinterpret_cast<const char*>(data), size),
                          fuzz::SmallUnits(), options);
    return 0;
}
