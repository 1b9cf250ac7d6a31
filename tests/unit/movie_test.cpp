/*
 * Pins the exact bytes of an SWF movie from the inside out: the RECT of the frame, single tags,
 * the compressed file, and at last whole movies built by test::ProgramMovie. Expected bytes stand
 * as hex text. Code that pushes strings has to be built before its DoAction tag, because pushing
 * fills the ConstantPool and writing the tag empties it. Bodies are inflated before they are
 * compared, so past the zlib header the deflated bytes are not pinned.
 */
#include "swf/Movie.h"

#include "tests/unit/Bytes.h"
#include "tests/unit/MovieReader.h"
#include "tests/unit/TagMovie.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

namespace velkaro::swf {
namespace {

using test::Bytes;
using test::Hex;

using test::InflatedBody;

TEST(EncodeRect, FieldWidths) {
    struct Case {
        std::int32_t xmin, xmax, ymin, ymax;
        const char* bytes;
    };
    // The first 5 bits give the width, then four fields of that width follow, padded to a whole
    // byte: 0x80 is 10000 000, so the width is 16 and 5 + 4 * 16 = 69 bits take 9 bytes.
    const Case cases[] = {
        {0, 16000, 0, 12000, "80 00 01 F4 00 00 01 77 00"}, // 800 x 600, 16 bits
        {0, 8000, 0, 6000, "70 00 0F A0 00 00 BB 80"},      // 400 x 300, 14 bits
        {0, 8180, 0, 8180, "70 00 0F FA 00 00 FF A0"},      // 409 px: still 14 bits
        {0, 8200, 0, 8200, "80 00 01 00 40 00 01 00 40"},   // 410 px: 16 bits
        {-8191, 0, 0, 0, "87 00 08 00 00 00 00 00 00"},     // |8191| already takes 16
        // 1639 px (32780 twips) needs 17 bits, 65535 px 22 bits: widened, not cut
        {0, 32780, 0, 32780, "88 00 01 00 18 00 00 40 06 00"},
        {0, 65535 * 20, 0, 600 * 20, "B0 00 00 09 FF F6 00 00 00 01 77 00"},
    };
    for (const Case& c : cases)
        EXPECT_BYTES(EncodeRect(c.xmin, c.xmax, c.ymin, c.ymax), c.bytes) << c.xmax;
}

TEST(EncodeRect, ThirtyOneBitsAtMost) {
    // The 5-bit width holds at most 31, which is 30 bits of value and a sign. Without the cast, a
    // first byte of 0xF8 is negative where char is signed, and shifts to -1 instead of 31.
    EXPECT_EQ(static_cast<std::uint8_t>(EncodeRect(0, (1 << 30) - 1, 0, 0)[0]) >> 3, 31);
    EXPECT_EQ(static_cast<std::uint8_t>(EncodeRect(-(1 << 30), 0, 0, 0)[0]) >> 3, 31);
    EXPECT_THROW(EncodeRect(0, 1 << 30, 0, 0), EncodeError);
    EXPECT_THROW(EncodeRect(0, 0, INT32_MIN, 0), EncodeError);
}

TEST(Tags, Encodings) {
    ConstantPool pool;
    struct Case {
        std::string tag;
        const char* bytes;
    };
    // A tag header is code * 64 plus the length, low byte first: code 9 with length 67 keeps 67 &
    // 63 = 3, and 0x243 is written 43 02. A long tag has 3F in those 6 bits and a 32-bit length
    // after them.
    const Case cases[] = {
        {ShortTag(1, 0), "40 00"},
        {ShortTag(9, 67), "43 02"}, // a short header keeps only 6 bits of the length
        {LongTag(12, Bytes("01 02 03 04 05")), "3F 03 05 00 00 00 01 02 03 04 05"},
        {LongTag(20, ""), "3F 05 00 00 00 00"},
        {FileAttributesTag(0), "44 11 00 00 00 00"},
        {FileAttributesTag(0x08), "44 11 08 00 00 00"},
        {SetBackgroundColorTag(0xFF, 0xFF, 0xFF), "43 02 FF FF FF"},
        {SetBackgroundColorTag(0x33, 0x66, 0x99), "43 02 33 66 99"},
        {ShowFrameTag(), "40 00"},
        {EndTag(), "00 00"},
        {ExportAssetsTag(1, Bytes("01 00 69 00")), "3F 0E 06 00 00 00 01 00 01 00 69 00"},
        {DoActionTag(pool, Bytes("00")), "3F 03 01 00 00 00 00"},
    };
    for (const Case& c : cases)
        EXPECT_BYTES(c.tag, c.bytes);
}

TEST(Tags, DoActionPutsThePoolFirstAndEmptiesIt) {
    ConstantPool pool;
    const std::string code = PushStringValue(pool, "a") + Action::Trace + Action::End;
    // The length 0x0E is 14: 7 bytes of pool, 5 of push, the trace byte and the end byte.
    EXPECT_BYTES(DoActionTag(pool, code),
                 "3F 03 0E 00 00 00  88 04 00 01 00 61 00  96 02 00 08 00 26 00");
    EXPECT_EQ(pool.Count(), 0u);
}

TEST(CompressMovieBody, HeaderAndBody) {
    const MovieSettings defaults;
    const std::string tags(87, 'x'); // with the 13 bytes of RECT, rate and count: a 100-byte body
    const std::string file = CompressMovieBody(defaults, FrameHeader(defaults) + tags);
    // 0x6C is 108: the 8 bytes before the compressed data plus the 100-byte body, counted before
    // compression.
    EXPECT_BYTES(file.substr(0, 10), "43 57 53 09 6C 00 00 00 78 DA");
    EXPECT_EQ(InflatedBody(file), Bytes("80 00 01 F4 00 00 01 77 00  00 20  01 00") + tags);

    MovieSettings small;
    small.SwfVersion = 7;
    small.FrameWidth = 400;
    small.FrameHeight = 300;
    small.FrameRate = 12;
    const std::string other = CompressMovieBody(small, FrameHeader(small, 3));
    EXPECT_EQ(other[3], 7);
    EXPECT_EQ(InflatedBody(other), Bytes("70 00 0F A0 00 00 BB 80  00 0C  03 00"));
}

TEST(MovieBody, EmptyProgramWithDefaultSettings) {
    ConstantPool pool;
    const std::string file = test::ProgramMovie(pool, "");
    // 0x2B is 43: 8 + 13 for the frame header + 6 + 5 + 7 + 4 for the tags.
    EXPECT_BYTES(file.substr(0, 8), "43 57 53 09 2B 00 00 00");
    EXPECT_BYTES(InflatedBody(file), "80 00 01 F4 00 00 01 77 00  00 20  01 00"
                                     "  44 11 00 00 00 00"    // FileAttributes
                                     "  43 02 FF FF FF"       // white background
                                     "  3F 03 01 00 00 00 00" // DoAction: the end byte alone
                                     "  40 00  00 00");       // ShowFrame, End
}

TEST(MovieBody, TagOrderWithAssetsPoolAndSettings) {
    ConstantPool pool;
    // No Action::End here: ProgramMovie adds the end byte, while DoActionTag writes the code as
    // given.
    const std::string code = PushStringValue(pool, "hi") + Action::Trace;
    MovieSettings settings;
    settings.SwfVersion = 8;
    settings.FrameWidth = 400;
    settings.FrameHeight = 300;
    settings.FrameRate = 12;
    settings.BackgroundColor = 0x336699;
    const std::string definition = LongTag(tag::DefineBitsLossless, Bytes("01 00"));
    const std::string file =
        test::ProgramMovie(pool, code, settings, definition, 1, Bytes("01 00 62 00"));
    EXPECT_EQ(file[3], 8);
    EXPECT_BYTES(InflatedBody(file), "70 00 0F A0 00 00 BB 80  00 0C  01 00"
                                     "  44 11 00 00 00 00"
                                     "  43 02 33 66 99"
                                     "  3F 05 02 00 00 00 01 00"             // definition tag
                                     "  3F 0E 06 00 00 00 01 00 01 00 62 00" // ExportAssets
                                     "  3F 03 0F 00 00 00  88 05 00 01 00 68 69 00"
                                     "  96 02 00 08 00 26 00"
                                     "  40 00  00 00");
    EXPECT_EQ(pool.Count(), 0u);
}

} // namespace
} // namespace velkaro::swf
