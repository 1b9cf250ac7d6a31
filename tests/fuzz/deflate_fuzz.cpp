// Fuzz target: the deflate encoder must give exactly zlib's level-9 stream for every input, on
// one thread and, for the spread inputs below (long enough for two chunks), threaded; and zlib
// must decode it back to the input.
//
// Each input is compressed as it is. An input whose first byte is 0xF0 or above is also
// spread into one of 65 536 to 81 856 bytes (by its second byte) made of copies of the rest and
// stretches of noise, so that the window slides and matches reach far back.
#include "swf/DeflateEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void Fail(const char* what, std::size_t size) {
    std::fprintf(stderr, "deflate_fuzz: %s (input of %zu bytes)\n", what, size);
    std::abort();
}

void Check(const std::string& input) {
    const std::string ours = velkaro::swf::CompressString(input, 1);

    uLongf size = compressBound(input.size());
    std::string theirs(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(theirs.data()), &size,
                  reinterpret_cast<const Bytef*>(input.data()), input.size(), 9) != Z_OK)
        Fail("zlib compress2 failed", input.size());
    theirs.resize(size);
    if (ours != theirs) Fail("stream differs from zlib compress2 level 9", input.size());
    // Its chunks and their joining, done here on this thread (starting threads would slow the
    // fuzzer several times over; the stream does not depend on how many run).
    if (input.size() >= 65536 && velkaro::swf::CompressInParallel(input, 1, 2) != theirs)
        Fail("threaded stream differs from zlib compress2 level 9", input.size());

    uLongf backSize = input.size() + 1;
    std::string back(backSize, '\0');
    if (uncompress(reinterpret_cast<Bytef*>(back.data()), &backSize,
                   reinterpret_cast<const Bytef*>(ours.data()), ours.size()) != Z_OK)
        Fail("zlib rejects the stream", input.size());
    back.resize(backSize);
    if (back != input) Fail("stream does not give the input back", input.size());
}

std::string Spread(const std::uint8_t* data, std::size_t size) {
    const std::size_t length = 65536 + std::size_t{data[1]} * 64;
    const std::uint8_t* tile = data + 2;
    const std::size_t tileSize = size - 2;
    std::uint32_t noise = 0x9E3779B9u ^ static_cast<std::uint32_t>(size);
    std::string out;
    out.reserve(length + 1024 + tileSize);
    for (std::size_t copy = 0; out.size() < length; ++copy) {
        const std::size_t start = out.size();
        out.append(reinterpret_cast<const char*>(tile), tileSize);
        // Every seventh copy is reversed; every eighth is followed by 1 KB of noise, which keeps
        // the hash chains of short tiles from growing long (and the fuzzer fast).
        if (copy % 7 == 6) std::reverse(out.begin() + static_cast<long>(start), out.end());
        if (copy % 8 == 7)
            for (int i = 0; i < 1024; ++i) {
                noise = noise * 1664525u + 1013904223u;
                out += static_cast<char>(noise >> 24);
            }
    }
    out.resize(length);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Check(std::string(reinterpret_cast<const char*>(data), size));
    if (size > 2 && data[0] >= 0xF0) Check(Spread(data, size));
    return 0;
}
