// Fuzz target: the bitmap reader over arbitrary file contents. Each input either is refused with
// one of the reader's messages, or gives a DefineBitsLossless or DefineBitsLossless2 tag whose
// length, fields and zlib stream agree, and which the movie check finds sound. The reader must
// never read outside the input (AddressSanitizer watches) nor allocate beyond what it announces.
#include "compiler/Bitmap.h"
#include "swf/Dump.h"
#include "swf/Movie.h"
#include "tests/unit/TagMovie.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Aborting is what makes the fuzzer count the input as a crash and keep it.
[[noreturn]] void Fail(const char* what, std::size_t size) {
    std::fprintf(stderr, "bitmap_fuzz: %s (input of %zu bytes)\n", what, size);
    std::abort();
}

// Reads a little-endian number of up to four bytes, highest byte first: 3F 09 gives 0x093F. The
// index is not checked, so callers must first know that the tag is long enough.
std::uint32_t Field(std::string_view tag, std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(tag[at + static_cast<std::size_t>(i)]);
    return value;
}

void CheckTag(const std::string& tag, std::size_t size) {
    // Long tag header (6), character id (2), format (1), width and height (2 each): every fixed
    // field read below lies within these 13 bytes.
    if (tag.size() < 13) Fail("tag too short", size);
    const std::uint32_t header = Field(tag, 0, 2);
    const int code = static_cast<int>(header >> 6);
    // Low six bits all set mark the long form, where a 32-bit length follows and leaves out the
    // six header bytes.
    if ((header & 0x3F) != 0x3F || Field(tag, 2, 4) != tag.size() - 6)
        Fail("tag header does not give the tag's length", size);
    if (Field(tag, 6, 2) != 1) Fail("wrong character id", size);
    // Held in 64 bits because 65535 x 65535 x 4 would overflow 32.
    const std::uint64_t width = Field(tag, 9, 2), height = Field(tag, 11, 2);
    if (width == 0 || height == 0) Fail("empty picture accepted", size);
    std::uint64_t expected = 0;
    std::size_t stream = 0;
    if (code == velkaro::swf::tag::DefineBitsLossless2 && tag[8] == 5) {
        expected = width * height * 4;
        stream = 13;
    } else if (code == velkaro::swf::tag::DefineBitsLossless && tag[8] == 3 && tag.size() > 13) {
        // The palette size is stored less one, and rows are padded to four bytes: 256 colours at 5
        // x 2 pixels give 768 + 8 x 2 = 784 bytes.
        const std::uint64_t colours = static_cast<std::uint8_t>(tag[13]) + 1u;
        expected = colours * 3 + ((width + 3) & ~std::uint64_t{3}) * height;
        stream = 14;
    } else {
        Fail("neither an 8-bit DefineBitsLossless nor a 32-bit DefineBitsLossless2", size);
    }
    // Checked before the buffer is allocated; 768 is a full palette of 256 three-byte colours.
    if (expected > velkaro::MaxBitmapPixels * 4 + 768) Fail("picture beyond the bound", size);
    // The spare byte lets a stream one byte too long show up in length; a longer one makes
    // uncompress fail.
    std::string pixels(static_cast<std::size_t>(expected) + 1, '\0');
    uLongf length = pixels.size();
    if (uncompress(reinterpret_cast<Bytef*>(pixels.data()), &length,
                   reinterpret_cast<const Bytef*>(tag.data() + stream),
                   tag.size() - stream) != Z_OK ||
        length != expected)
        Fail("zlib stream does not give the announced pixels", size);
    if (code == velkaro::swf::tag::DefineBitsLossless2)
        for (std::size_t i = 0; i < pixels.size() - 1; i += 4) {
            // Alpha comes first in each pixel, so alpha 0 allows only zero colours.
            const auto alpha = static_cast<std::uint8_t>(pixels[i]);
            for (std::size_t c = 1; c < 4; ++c)
                if (static_cast<std::uint8_t>(pixels[i + c]) > alpha)
                    Fail("a colour above its alpha is not premultiplied", size);
        }
    // The explicit length 4 keeps the zero bytes inside the export entry, which names character 1.
    const std::string movie =
        velkaro::test::TagMovie(velkaro::swf::FileAttributesTag(0) + tag +
                                velkaro::swf::ExportAssetsTag(1, std::string("\x01\x00P\x00", 4)) +
                                velkaro::swf::ShowFrameTag() + velkaro::swf::EndTag());
    if (!velkaro::swf::VerifyMovie(movie).empty()) Fail("the movie check finds a fault", size);
}

// Matches whole messages, trailing space included, so a message reworded in the reader must be
// changed here too.
bool KnownMessage(std::string_view message) {
    for (std::string_view known :
         {"Not a valid bitmap file ", "Not a 8 or 32 bits bitmap ",
          "Compressed bitmap not supported ", "Too many colours in bitmap ",
          "Truncated bitmap file ", "Bitmap too large "})
        if (message == known) return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file(reinterpret_cast<const char*>(data), size);
    std::string tag;
    try {
        // CheckTag and the export entry both rely on id 1. An exception of another type is not
        // caught and ends the run.
        tag = velkaro::BitmapDefinitionTag(1, file);
    } catch (const velkaro::BitmapError& e) {
        if (!KnownMessage(e.what())) Fail("unknown message", size);
        return 0;
    }
    CheckTag(tag, size);
    return 0;
}
