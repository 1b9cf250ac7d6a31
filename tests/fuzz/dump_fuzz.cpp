// Fuzzes the movie listing and its check with arbitrary bytes. Neither may crash, hang, leak or
// exceed its bounds; listing a movie finds exactly the faults that checking it finds. An
// uncompressed ("FWS") input is also checked compressed, so that mutations of the tags and
// actions reach the compressed path too. (It is compressed by zlib at its fastest: the movie
// writer's own encoder, fuzzed by deflate_fuzz, sets up tables for a whole movie each time, which
// would take most of this target's time.)
#include "swf/Dump.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <zlib.h>

using namespace velkaro::swf;

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "dump_fuzz: %s\n", what);
    std::abort();
}

void Check(std::string_view file) {
    const MovieReport report = DumpMovie(file);
    if (report.listing.size() > MaxListingBytes) Fail("the listing passes its bound");
    if (report.faults.size() > MaxFaults + 1) Fail("more faults than the bound");
    if (VerifyMovie(file) != report.faults) Fail("listing and checking find different faults");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    Check(file);
    if (file.starts_with("FWS") && size >= 8) {
        const std::string_view body = file.substr(8);
        uLongf length = compressBound(static_cast<uLong>(body.size()));
        std::string compressed = "CWS" + std::string(file.substr(3, 5));
        compressed.resize(8 + length);
        if (compress2(reinterpret_cast<Bytef*>(compressed.data() + 8), &length,
                      reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()),
                      Z_BEST_SPEED) != Z_OK)
            Fail("zlib cannot compress the body");
        compressed.resize(8 + length);
        Check(compressed);
    }
    return 0;
}
