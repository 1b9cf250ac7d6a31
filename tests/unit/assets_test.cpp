// Embedded bitmaps, JPEG images and fonts: the bitmap reader's tags, byte for byte; the asset
// directives in programs and units, their ids, exports, file location and errors; the dump of
// the new tags; and a movie that attaches its bitmaps and image at run time, played in Ruffle.
#include "compiler/Bitmap.h"
#include "compiler/Compiler.h"
#include "swf/Dump.h"
#include "swf/Movie.h"

#include "tests/unit/AssetFolder.h"
#include "tests/unit/Bytes.h"
#include "tests/unit/PlayerBatch.h"
#include "tests/unit/Png.h"
#include "tests/unit/TagMovie.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace velkaro {
namespace {

namespace fs = std::filesystem;
using test::AssetFolder;
using test::Bytes;
using test::Compiled;
using test::CompileIn;
using test::Hex;
using test::Tabs;
using test::Tag;
using test::TagsOf;
using test::U16;
using test::U32;
using test::Uncompressed;

// ---- fixtures written here, independently of the product ----

// A Windows bitmap: the file header, an information header of `headerSize` bytes (the fields
// past the first 40 hold the blue-green-red-alpha channel masks, then zeros), the colour
// table (four bytes a colour), then the rows as stored.
struct BmpFile {
    // The defaults describe a file of one 32-bit pixel without rows; a fixture sets what differs.
    std::int32_t width = 1;
    // A negative height means that the rows are stored top row first.
    std::int32_t height = 1;
    std::uint16_t bits = 32;
    // Four bytes a colour: blue, green, red and an unused one.
    std::string palette;
    std::string rows;
    // 40, 108 and 124 are used here; only the longer two have room for the channel masks.
    std::uint32_t headerSize = 40;
    std::uint32_t compression = 0;
    // 0 stands for the full table, 256 colours at 8 bits.
    std::uint32_t coloursUsed = 0;

    std::string Bytes() const {
        // Offset and sizes are taken from the strings as they are, so a fixture is consistent
        // until a test damages it.
        const std::uint32_t offset = 14 + headerSize + static_cast<std::uint32_t>(palette.size());
        // Tests patch these fields by their place in the file: header size at 14, width 18, height
        // 22, bits 28, compression 30, colours used 46, and the masks from 54. The offset of the
        // rows is at 10.
        std::string info = U32(headerSize) + U32(static_cast<std::uint32_t>(width)) +
                           U32(static_cast<std::uint32_t>(height)) + U16(1) + U16(bits) +
                           U32(compression) + U32(static_cast<std::uint32_t>(rows.size())) +
                           U32(2835) + U32(2835) + U32(coloursUsed) + U32(0);
        if (headerSize > 40)
            info += U32(0x00FF0000) + U32(0x0000FF00) + U32(0x000000FF) + U32(0xFF000000);
        // Zeros fill the rest of a longer header, so the colour table starts exactly where the
        // offset above assumes.
        info.resize(headerSize, '\0');
        return "BM" + U32(offset + static_cast<std::uint32_t>(rows.size())) + U32(0) + U32(offset) +
               info + palette + rows;
    }
};

// The 3 x 2 colour-mapped bitmap with two colours: #332211 and #665544.
BmpFile EightBit(std::uint32_t headerSize = 40) {
    // The longer headers must give the same image, so the header size is the caller's choice and
    // all else stays fixed.
    BmpFile f;
    f.width = 3;
    f.height = 2;
    f.bits = 8;
    f.palette = Bytes("11 22 33 00  44 55 66 00");
    f.rows = Bytes("01 00 01 00  00 01 00 00"); // bottom row first, each padded to 4 bytes
    f.headerSize = headerSize;
    f.coloursUsed = 2;
    return f;
}
// Its image: the colour table as red, green, blue, then the rows top row first.
const char* const EightBitImage = "33 22 11 66 55 44  00 01 00 00  01 00 01 00";

// A 2 x 2 32-bit bitmap, stored bottom row first as blue, green, red, alpha.
BmpFile ThirtyTwoBit() {
    // The four pixels cover the cases of premultiplying. At alpha 80 the colours FF, 40 and 80
    // become 80, 20 and 40. At alpha FE the colours 3, 2 and 1 come to just under themselves, so
    // cutting off instead of rounding would show as 2, 1 and 0.
    BmpFile f;
    f.width = 2;
    f.height = 2;
    f.rows = Bytes("10 20 30 00  10 20 30 FF   80 40 FF 80  01 02 03 FE");
    return f;
}
// Top row first, alpha then premultiplied red, green, blue: alpha 0 becomes four zeros,
// alpha FF keeps its colours, the others are rounded to nearest.
const char* const ThirtyTwoBitPixels = "80 80 20 40  FE 03 02 01  00 00 00 00  FF 30 20 10";

// A baseline JPEG of one colour, width and height multiples of 8: full-resolution YCbCr,
// quantisation 1 and only DC coefficients, with small Huffman tables of our own.
std::string SolidJpeg(int width, int height, int red, int green, int blue) {
    auto channel = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
    // Luma and the two colour differences of the one colour. The differences are centred on 128,
    // and all three are clamped to a byte.
    const int levels[3] = {
        channel(0.299 * red + 0.587 * green + 0.114 * blue),
        channel(128 - 0.168736 * red - 0.331264 * green + 0.5 * blue),
        channel(128 + 0.5 * red - 0.418688 * green - 0.081312 * blue),
    };
    auto be16 = [](int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
    // A segment's length counts its own two bytes, but not the marker.
    auto segment = [&](int marker, const std::string& payload) {
        return std::string{'\xFF', static_cast<char>(marker)} +
               be16(static_cast<int>(payload.size()) + 2) + payload;
    };
    std::string out = Bytes("FF D8");
    // Table 0 with 64 divisors of 1, so coefficients are stored exactly.
    out += segment(0xDB, std::string(1, '\0') + std::string(64, '\x01'));
    // Eight bits a sample, height before width, then three components, each sampled 1 x 1 with
    // quantisation table 0.
    out += segment(0xC0, Bytes("08") + be16(height) + be16(width) +
                             Bytes("03 01 11 00 02 11 00 03 11 00"));
    // DC: categories 0 to 11, each a 4-bit code equal to the category. AC: end-of-block is "0".
    out += segment(0xC4, Bytes("00 00 00 00 0C") + std::string(12, '\0') +
                             Bytes("00 01 02 03 04 05 06 07 08 09 0A 0B"));
    // One AC code, a single 0 bit, for the symbol 00, which ends the block.
    out += segment(0xC4, Bytes("10 01") + std::string(15, '\0') + Bytes("00"));
    // All three components use DC table 0 and AC table 0, in one scan over the full range of
    // coefficients.
    out += segment(0xDA, Bytes("03 01 00 02 00 03 00 00 3F 00"));
    std::string entropy;
    int bitCount = 0;
    std::uint32_t bitBuffer = 0;
    // Collects bits with the highest first and writes out each full byte.
    auto put = [&](std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            bitBuffer = bitBuffer << 1 | (value >> i & 1);
            if (++bitCount == 8) {
                entropy += static_cast<char>(bitBuffer);
                // In the coded data a byte FF would start a marker, so a zero byte is put after
                // it.
                if ((bitBuffer & 0xFF) == 0xFF) entropy += '\0';
                bitCount = 0;
                bitBuffer = 0;
            }
        }
    };
    // Each component's DC value is coded as the difference from its previous block. With one
    // colour throughout, only the first block has a difference other than 0.
    int previous[3] = {0, 0, 0};
    for (int block = 0; block < (width / 8) * (height / 8); ++block)
        for (int c = 0; c < 3; ++c) {
            // The DC coefficient of a flat 8 x 8 block is 8 times its level, after levels are
            // shifted down by 128. Differences stay within 2040 either way, so category 11 is
            // enough.
            const int dc = 8 * (levels[c] - 128);
            const int diff = dc - previous[c];
            previous[c] = dc;
            int category = 0;
            // The category is the number of bits in the absolute difference: 880 needs 10.
            while ((std::abs(diff) >> category) != 0)
                ++category;
            put(static_cast<std::uint32_t>(category), 4);
            // A negative difference is stored with 2^category - 1 added: -880 in category 10 is
            // written as 143. Category 0 has no further bits.
            if (category > 0)
                put(static_cast<std::uint32_t>(diff > 0 ? diff : diff + (1 << category) - 1),
                    category);
            put(0, 1); // end of block
        }
    // Fills the last byte with ones, as the end marker has to start on a byte boundary.
    while (bitCount != 0)
        put(1, 1);
    return out + entropy + Bytes("FF D9");
}

// A bitmap tag split after its fixed fields: `fields` bytes of header and fields, then the
// zlib stream, uncompressed.
struct SplitTag {
    // The two tag code bytes, the four length bytes and the fields, as they stand in the tag.
    std::string head;
    // What the zlib stream inflates to: for colour-mapped tags the colour table comes first, then
    // the rows.
    std::string pixels;
};
SplitTag Split(const std::string& tag, std::size_t fields) {
    // These tags use the long header, two bytes of code and four of length, and the length leaves
    // those six out. A wrong length is reported here, so callers need not compare it.
    EXPECT_EQ(Hex(tag.substr(2, 4)), Hex(U32(static_cast<std::uint32_t>(tag.size() - 6))));
    return {tag.substr(0, fields), Uncompressed(std::string_view(tag).substr(fields))};
}

// ---- the bitmap reader ----

// The tag code and fields of a bitmap tag, leaving out the length (checked by Split).
std::string CodeAndFields(const SplitTag& tag) {
    // Bytes 2 to 5 are the length, which depends on how well the pixels compress.
    return Hex(tag.head.substr(0, 2)) + " | " + Hex(tag.head.substr(6));
}

TEST(BitmapReader, EightBitColourMapped) {
    for (std::uint32_t header : {40u, 108u, 124u}) {
        // 14 is 6 of header, 2 of id, 1 of format, 2 of width, 2 of height and 1 for the number of
        // colours less one. Tag code 20 in long form is 20 * 64 + 3F, stored as 3F 05.
        const SplitTag tag = Split(BitmapDefinitionTag(1, EightBit(header).Bytes()), 14);
        EXPECT_EQ(CodeAndFields(tag), "3F 05 | 01 00 03 03 00 02 00 01") << header;
        EXPECT_EQ(Hex(tag.pixels), Hex(Bytes(EightBitImage))) << header;
    }
}

TEST(BitmapReader, EightBitTopRowFirstAndFullTable) {
    BmpFile f = EightBit();
    f.height = -2;
    f.rows = Bytes("00 01 00 00  01 00 01 00");
    EXPECT_EQ(Hex(Split(BitmapDefinitionTag(7, f.Bytes()), 14).pixels), Hex(Bytes(EightBitImage)));
    // No colour count: all 256 colours are read, and the colour byte says 255.
    f.coloursUsed = 0;
    // The table grows by 254 filler colours, and the fixture moves its rows offset along with it.
    f.palette.resize(256 * 4, '\x07');
    const SplitTag tag = Split(BitmapDefinitionTag(7, f.Bytes()), 14);
    EXPECT_EQ(CodeAndFields(tag), "3F 05 | 07 00 03 03 00 02 00 FF");
    // 256 colours of three bytes, then two rows of 3 pixels padded to 4.
    EXPECT_EQ(tag.pixels.size(), 256u * 3 + 8);
}

TEST(BitmapReader, ThirtyTwoBitPremultiplied) {
    // The same picture in three forms: bottom row first, top row first, and with explicit masks.
    // All must give the same tag.
    BmpFile topFirst = ThirtyTwoBit();
    topFirst.height = -2;
    topFirst.rows = Bytes("80 40 FF 80  01 02 03 FE   10 20 30 00  10 20 30 FF");
    BmpFile masked = ThirtyTwoBit();
    masked.headerSize = 124;
    masked.compression = 3; // channel masks, the usual ones
    for (const BmpFile& f : {ThirtyTwoBit(), topFirst, masked}) {
        // One byte less than for 8 bits, since format 5 has no colour count.
        const SplitTag tag = Split(BitmapDefinitionTag(2, f.Bytes()), 13);
        EXPECT_EQ(CodeAndFields(tag), "3F 09 | 02 00 05 02 00 02 00");
        EXPECT_EQ(Hex(tag.pixels), Hex(Bytes(ThirtyTwoBitPixels)));
    }
}

// A damaged file and the message expected for it.
struct BadBitmap {
    const char* name;
    std::string file;
    // Ends with a blank, because the compiler puts the file name after it, as the directive tests
    // show.
    const char* message;
};

// Overwrites bytes in place and keeps the file's length, so that a single field changes.
std::string Patched(std::string file, std::size_t at, const std::string& bytes) {
    file.replace(at, bytes.size(), bytes);
    return file;
}

std::vector<BadBitmap> BadBitmaps() {
    const std::string good8 = EightBit().Bytes();
    const std::string good32 = ThirtyTwoBit().Bytes();
    // Changes a copy of the fixture before it is turned into bytes, for changes that also move the
    // layout.
    auto with = [](BmpFile f, auto change) {
        change(f);
        return f.Bytes();
    };
    // Each case spoils one thing in a good file. 53 bytes is one short of the two headers, 14 +
    // 40. A rows offset of 0xFFFFFFF0 plus the 16 row bytes would wrap to 0 in 32 bits, and the
    // lowest height has no positive counterpart there. The 4096 x 4096 case passes the size check
    // and must then fail for its absent rows.
    return {
        {"empty", "", "Not a valid bitmap file "},
        {"not BM", "BA" + good32.substr(2), "Not a valid bitmap file "},
        {"signature only", "BM", "Truncated bitmap file "},
        {"header cut", good32.substr(0, 53), "Truncated bitmap file "},
        {"core header", Patched(good32, 14, U32(12)), "Not a valid bitmap file "},
        {"24 bits", Patched(good32, 28, U16(24)), "Not a 8 or 32 bits bitmap "},
        {"1 bit", Patched(good8, 28, U16(1)), "Not a 8 or 32 bits bitmap "},
        {"run-length", Patched(good8, 30, U32(1)), "Compressed bitmap not supported "},
        {"masks on 8 bits", Patched(good8, 30, U32(3)), "Compressed bitmap not supported "},
        {"other masks",
         with(ThirtyTwoBit(),
              [](BmpFile& f) {
                  // The longer header makes room for the masks, the first of which is then
                  // replaced at 54 by one that does not cover a whole byte.
                  f.headerSize = 108;
                  f.compression = 3;
              })
             .replace(54, 4, U32(0x0000F800)),
         "Compressed bitmap not supported "},
        {"257 colours", Patched(good8, 46, U32(257)), "Too many colours in bitmap "},
        {"colour table cut", good8.substr(0, 14 + 40 + 6), "Truncated bitmap file "},
        {"rows cut", good8.substr(0, good8.size() - 1), "Truncated bitmap file "},
        {"32-bit rows cut", good32.substr(0, good32.size() - 1), "Truncated bitmap file "},
        {"rows beyond the end", Patched(good32, 10, U32(0xFFFFFFF0)), "Truncated bitmap file "},
        {"width 0", Patched(good32, 18, U32(0)), "Not a valid bitmap file "},
        {"negative width", Patched(good32, 18, U32(0xFFFFFFFD)), "Not a valid bitmap file "},
        {"height 0", Patched(good32, 22, U32(0)), "Not a valid bitmap file "},
        {"width 65536", Patched(good32, 18, U32(65536)), "Bitmap too large "},
        {"lowest height", Patched(good32, 22, U32(0x80000000)), "Bitmap too large "},
        {"8192 x 8192", Patched(Patched(good32, 18, U32(8192)), 22, U32(8192)),
         "Bitmap too large "},
        // The largest picture allowed, announced by a file without its rows.
        {"4096 x 4096 without rows", Patched(Patched(good32, 18, U32(4096)), 22, U32(4096)),
         "Truncated bitmap file "},
    };
}

TEST(BitmapReader, RefusesWhatItCannotEmbed) {
    for (const BadBitmap& c : BadBitmaps()) {
        try {
            BitmapDefinitionTag(1, c.file);
            // Reports and goes on, so one accepted file does not hide the cases after it.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const BitmapError& e) {
            EXPECT_STREQ(e.what(), c.message) << c.name;
        }
    }
}

// ---- directives in programs ----

TEST(AssetDirectives, IdsExportsAndTagOrder) {
    AssetFolder folder;
    folder.Write("a.bmp", EightBit().Bytes());
    folder.Write("b.bmp", ThirtyTwoBit().Bytes());
    const Compiled c = CompileIn(folder, "program P;\n"
                                         "{$BITMAP One 'a.bmp'} {$bitmap Two 'b.bmp'}\n"
                                         "(* fonts *){$FONT Three 'Arial' 12 'abc'}\n"
                                         "begin end.");
    ASSERT_EQ(c.message, "");
    const std::vector<Tag> tags = TagsOf(c.movie);
    ASSERT_EQ(tags.size(), 9u);
    // File attributes, background, the two bitmaps, the font and the exports come before the
    // program's actions, the shown frame and the end tag, so the assets are defined before code
    // can ask for them.
    const int codes[] = {69, 9, 20, 36, 75, 56, 12, 1, 0};
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(tags[i].code, codes[i]) << i;
    // Tag data starts after the header, so there are 8 bytes of fields here where the whole tag
    // has 14.
    EXPECT_EQ(Hex(tags[2].data.substr(0, 8)), Hex(Bytes("01 00 03 03 00 02 00 01")));
    EXPECT_EQ(Hex(Uncompressed(std::string_view(tags[2].data).substr(8))),
              Hex(Bytes(EightBitImage)));
    EXPECT_EQ(Hex(tags[3].data.substr(0, 7)), Hex(Bytes("02 00 05 02 00 02 00")));
    EXPECT_EQ(Hex(Uncompressed(std::string_view(tags[3].data).substr(7))),
              Hex(Bytes(ThirtyTwoBitPixels)));

    // The whole font and export tags, headers included, from the uncompressed body.
    const std::string body = Uncompressed(std::string_view(c.movie).substr(8));
    // The length is 12: id 2, flags 1, language 1, name length 1, "Arial" 5, glyph count 2.
    // Neither the size 12 nor the characters 'abc' of the directive appear in the tag.
    EXPECT_NE(body.find(Bytes("FF 12 0C 00 00 00  03 00 04 01 05 41 72 69 61 6C 00 00")),
              std::string::npos);
    // The length 16 (hex) is 22: a two-byte count, then for each export its id, its name and a
    // closing zero, 6 + 6 + 8.
    EXPECT_NE(body.find(Bytes("3F 0E 16 00 00 00  03 00  01 00 4F 6E 65 00  02 00 54 77 6F 00"
                              "  03 00 54 68 72 65 65 00")),
              std::string::npos);
}

TEST(AssetDirectives, JpegEmbeddedByteForByte) {
    AssetFolder folder;
    // Two bytes after the end marker show that the file is copied whole, not trimmed to the image.
    const std::string jpeg = SolidJpeg(8, 8, 10, 20, 30) + std::string("\x00\xFF", 2);
    folder.Write("photo.jpg", jpeg);
    const Compiled c = CompileIn(folder, "program P; {$JPEG Photo 'photo.jpg'} begin end.");
    ASSERT_EQ(c.message, "");
    const std::vector<Tag> tags = TagsOf(c.movie);
    ASSERT_GE(tags.size(), 4u);
    EXPECT_EQ(tags[2].code, 21);
    EXPECT_EQ(Hex(tags[2].data), Hex(Bytes("01 00") + jpeg));
    EXPECT_EQ(tags[3].code, 56);
    EXPECT_EQ(Hex(tags[3].data), Hex(Bytes("01 00 01 00 50 68 6F 74 6F 00")));
    // Players from version 8 on take a PNG or GIF file in the same tag; the check accepts them.
    folder.Write("dot.png", std::string("\x89PNG\r\n\x1A\n", 8) + "rest");
    // Both files are a signature followed by plain text, so they are accepted on their first bytes
    // alone.
    folder.Write("dot.gif", "GIF89a rest");
    EXPECT_EQ(
        CompileIn(folder, "program P; {$JPEG A 'dot.png'}{$JPEG B 'dot.gif'} begin end.").message,
        "");
}

TEST(AssetDirectives, NoAssetsNoExportAssets) {
    AssetFolder folder;
    for (const Tag& t : TagsOf(CompileIn(folder, "program P; begin end.").movie))
        EXPECT_NE(t.code, 56);
}

// A name is looked for in the current folder first, then in the main source's folder.
TEST(AssetDirectives, FileLocation) {
    AssetFolder folder;
    folder.Write("pics/only-beside-source.bmp", EightBit().Bytes());
    // The two files called both.bmp differ in depth, so the tag code tells which was taken: 20 for
    // the one beside the source, 36 for the one in the current folder.
    folder.Write("both.bmp", EightBit().Bytes());
    folder.Write("both.bmp", ThirtyTwoBit().Bytes(), true);
    const Compiled c = CompileIn(folder, "program P; {$BITMAP A 'pics/only-beside-source.bmp'}"
                                         "{$BITMAP B 'both.bmp'} begin end.");
    ASSERT_EQ(c.message, "");
    const std::vector<Tag> tags = TagsOf(c.movie);
    EXPECT_EQ(tags[2].code, 20);
    EXPECT_EQ(tags[3].code, 36); // the current folder's file
    // An absolute path has to be used as it is, without either folder put before it.
    const std::string absolute = (folder.Root() / "src" / "pics" / "only-beside-source.bmp");
    EXPECT_EQ(CompileIn(folder, "program P; {$BITMAP A '" + absolute + "'} begin end.").message,
              "");
}

TEST(AssetDirectives, DirectiveInAUnitAddsToTheMovie) {
    AssetFolder folder;
    folder.Write("a.bmp", EightBit().Bytes());
    Tabs tabs;
    // One directive stands before the interface part and one inside it; both must count. Ids
    // follow the order of reading: the unit is read at the uses clause, so it takes 1 and 2, and
    // the program's own font, which comes later, gets 3.
    tabs.texts["Art.pas"] = "unit Art; {$FONT Sans 'Verdana' 10 ''}\ninterface\n"
                            "{$BITMAP Logo 'a.bmp'}{$BACKGROUND $123456} implementation end.";
    const Compiled c =
        CompileIn(folder, "program P; uses Art; {$FONT Mono 'Courier' 9 'x'} begin end.", &tabs);
    ASSERT_EQ(c.message, "");
    const std::vector<Tag> tags = TagsOf(c.movie);
    EXPECT_EQ(Hex(tags[1].data), "12 34 56"); // a setting made in a unit holds for the movie
    EXPECT_EQ(tags[2].code, 75);
    EXPECT_EQ(Hex(tags[2].data.substr(0, 2)), "01 00");
    EXPECT_EQ(tags[3].code, 20);
    EXPECT_EQ(Hex(tags[3].data.substr(0, 2)), "02 00");
    EXPECT_EQ(tags[4].code, 75);
    EXPECT_EQ(Hex(tags[4].data), Hex(Bytes("03 00 04 01 07") + "Courier" + Bytes("00 00")));
    EXPECT_EQ(Hex(tags[5].data), Hex(Bytes("03 00  01 00") + "Sans" + Bytes("00 02 00") + "Logo" +
                                     Bytes("00 03 00") + "Mono" + Bytes("00")));
}

// A directive that must fail, and where the error is reported.
struct DirectiveError {
    std::string text; // after "program P;\n"
    std::string message;
    int line, column;
};

TEST(AssetDirectives, ErrorsAndTheirPositions) {
    AssetFolder folder;
    folder.Write("a.bmp", EightBit().Bytes());
    folder.Write("rgb.bmp", Patched(ThirtyTwoBit().Bytes(), 28, U16(24)));
    // 60 bytes end in the middle of the colour table, which starts at 54.
    folder.Write("cut.bmp", EightBit().Bytes().substr(0, 60));
    // A directory with a bitmap's name exists but cannot be read as a file, and must give the same
    // error as a missing one.
    fs::create_directories(folder.Root() / "src" / "folder.bmp");
    const std::string longName(256, 'n');
    // A syntax error points at the offending token. A file error points at the token after the
    // file name, since that is read before the file is: in the missing.bmp case the name ends at
    // 27 and the brace at 28 is reported. With an extra x, a missing file is reported before the
    // x, while a good file lets the x be refused.
    const DirectiveError cases[] = {
        {"{$BITMAP 'a.bmp'}", "Unexpected token", 2, 10},
        {"{$BITMAP begin 'a.bmp'}", "Unexpected token", 2, 10},
        {"const K = 1; L = 2;\n{$BITMAP K 'a.bmp'}", "Unexpected token", 3, 10},
        {"{$BITMAP Logo}", "Unexpected token", 2, 14},
        {"{$BITMAP Logo a.bmp}", "Unexpected token", 2, 15},
        {"{$BITMAP Logo, 'a.bmp'}", "Unexpected token", 2, 14},
        {"{$BITMAP Logo 'a.bmp' extra}", "Unexpected token", 2, 23},
        {"{$BITMAP Logo 'missing.bmp'}", "Not a valid bitmap file missing.bmp", 2, 28},
        {"{$BITMAP Logo 'folder.bmp'}", "Not a valid bitmap file folder.bmp", 2, 27},
        {"{$bitmap Logo\n  'rgb.bmp'  }", "Not a 8 or 32 bits bitmap rgb.bmp", 3, 14},
        {"{$BITMAP Logo 'cut.bmp'}", "Truncated bitmap file cut.bmp", 2, 24},
        {"{$BITMAP Logo 'a.bmp' x}", "Unexpected token", 2, 23},
        {"{$BITMAP Logo 'missing.bmp' x}", "Not a valid bitmap file missing.bmp", 2, 29},
        {"{$JPEG Photo 'missing.jpg'}", "Can't open file missing.jpg", 2, 27},
        {"{$JPEG Photo 'folder.bmp'}", "Can't open file folder.bmp", 2, 26},
        {"{$JPEG Photo 'a.bmp'}", "Not a JPEG, PNG or GIF file a.bmp", 2, 21},
        {"{$JPEG 'x.jpg'}", "Unexpected token", 2, 8},
        {"{$FONT F 'Arial' 'abc'}", "Unexpected token", 2, 18},
        {"{$FONT F 'Arial' 12}", "Unexpected token", 2, 20},
        {"{$FONT F 'Arial' -12 'a'}", "Unexpected token", 2, 18},
        {"{$FONT F 'Arial' 2147483648 'a'}", "Invalid number", 2, 18},
        {"{$FONT F '" + longName + "' 12 ''}", "Font name too long", 2, 274},
        {"{$FONT F 'Arial' 12 'a'", "Unexpected token", 2, 25},
        {"{$BITMAP Logo 'a.bmp'\n", "Unexpected token", 3, 2},
    };
    for (const auto& c : cases) {
        // The rest of the program follows on the same line. For a directive that is never closed,
        // the word "begin" is therefore the unexpected token.
        const Compiled r = CompileIn(folder, "program P;\n" + c.text + " begin end.");
        EXPECT_EQ(r.message, c.message) << c.text;
        EXPECT_EQ(r.line, c.line) << c.text;
        EXPECT_EQ(r.column, c.column) << c.text;
    }
}

TEST(AssetDirectives, ErrorInAUnitNamesTheUnit) {
    AssetFolder folder;
    Tabs tabs;
    // The position is counted in the unit's own text: the closing brace is at column 26 of its
    // third line. The unit has no end, but the error in the directive comes first.
    tabs.texts["Art.pas"] = "unit Art;\ninterface\n  {$JPEG Photo 'none.jpg'}\nimplementation";
    const Compiled c = CompileIn(folder, "program P; uses Art; begin end.", &tabs);
    EXPECT_EQ(c.message, "Can't open file none.jpg");
    EXPECT_EQ(c.file, "Art.pas");
    EXPECT_EQ(c.line, 3);
    EXPECT_EQ(c.column, 26);
}

TEST(AssetDirectives, NestedDirectivesAreBounded) {
    AssetFolder folder;
    std::string text = "program P;\n";
    // Each directive opens among the arguments of the one before and none is closed. The compiler
    // must stop with an error instead of descending 2000 levels.
    for (int i = 0; i < 2000; ++i)
        text += "{$BITMAP a ";
    EXPECT_EQ(CompileIn(folder, text).message, "Nesting too deep");
    // A directive among the arguments is carried out like any other.
    folder.Write("a.bmp", EightBit().Bytes());
    const Compiled c =
        CompileIn(folder, "program P; {$BITMAP a {$FRAME_RATE 12} 'a.bmp'} begin end.");
    ASSERT_EQ(c.message, "");
    // The body starts with the frame rectangle, then the frame rate as a fraction byte and a whole
    // byte. Byte 10 is the whole part, set by the inner directive.
    EXPECT_EQ(Uncompressed(std::string_view(c.movie).substr(8))[10], 12);
}

// ---- the dump of the new tags ----

TEST(AssetDump, ListsTheAssets) {
    AssetFolder folder;
    folder.Write("a.bmp", EightBit().Bytes());
    folder.Write("b.bmp", ThirtyTwoBit().Bytes());
    folder.Write("p.jpg", SolidJpeg(8, 8, 1, 2, 3));
    const Compiled c =
        CompileIn(folder, "program P; {$BITMAP One 'a.bmp'}{$BITMAP Two 'b.bmp'}"
                          "{$JPEG Three 'p.jpg'}{$FONT Four 'Arial' 1 ''} begin end.");
    ASSERT_EQ(c.message, "");
    const swf::MovieReport report = swf::DumpMovie(c.movie);
    EXPECT_TRUE(report.faults.empty());
    // Lengths of the image tags are left open, since they depend on the compression or on the JPEG
    // file; the font's is fixed at 12.
    for (const char* line : {
             " tag 20 DefineBitsLossless, length ",
             "  id 1\n  format 3, 3 x 2, 2 colours\n",
             " tag 36 DefineBitsLossless2, length ",
             "  id 2\n  format 5, 2 x 2\n",
             " tag 21 DefineBitsJPEG2, length ",
             "  id 3\n  ",
             " bytes of JPEG\n",
             " tag 75 DefineFont3, length 12\n",
             "  id 4\n  font \"Arial\", flags 0x04, language 1, 0 glyphs\n",
             "  4 exports\n",
             "  id 3 \"Three\"\n",
         })
        EXPECT_NE(report.listing.find(line), std::string::npos) << line << "\n" << report.listing;
}

// Tags with one fault each, and a part of the message expected for it.
struct DumpFaultCase {
    const char* name;
    std::string tags; // between FileAttributes and End
    const char* fault;
};

TEST(AssetDump, ReportsFaults) {
    // Writes the long header whatever the size, so the length always agrees with the data and only
    // the contents are at fault.
    auto longTag = [](int code, const std::string& data) {
        return U16(static_cast<std::uint32_t>(code) << 6 | 0x3F) +
               U32(static_cast<std::uint32_t>(data.size())) + data;
    };
    // The second font announces a name of 9 bytes and has 2. The third has a complete name "A" and
    // a glyph count of 0, with one byte left over.
    const DumpFaultCase cases[] = {
        {"not an image", longTag(21, Bytes("02 00") + "text"),
         "the image data does not start with a JPEG start-of-image marker"},
        {"font name cut", longTag(75, Bytes("03 00 04 01 09 41 72")),
         "the font's fields overrun the tag"},
        {"bytes after the glyph count", longTag(75, Bytes("03 00 04 01 01 41 00 00 00")),
         "1 bytes follow the font's glyph count of 0"},
    };
    for (const auto& c : cases) {
        // 44 11 is tag 69 with a short length of 4, the file attributes; 00 00 is the end tag.
        const std::string movie =
            test::TagMovie(Bytes("44 11 00 00 00 00") + c.tags + Bytes("00 00"));
        std::string faults;
        // The movie has no frame or code, so other faults may be listed too. The expected one is
        // searched for among them all.
        for (const std::string& f : swf::VerifyMovie(movie))
            faults += f + "\n";
        EXPECT_NE(faults.find(c.fault), std::string::npos) << c.name << ":\n" << faults;
    }
}

// ---- played in Ruffle ----

const char* const PicturesUnit = R"(unit Pictures;
interface
type
  TBitmapData = external class(flash.display.BitmapData)
    property width: Integer;
    property height: Integer;
  end;
  TClip = external class(MovieClip)
    constructor Create(parent: TClip; name: String; depth: Integer)
      as parent.createEmptyMovieClip;
    property X: Double as _x;
    procedure attachBitmap(bitmap: TBitmapData; depth: Integer);
  end;
function LoadBitmap(id: String): TBitmapData; external flash.display.BitmapData.loadBitmap;
implementation
end.
)";

// Traces the three sizes and puts the pictures at x 0, 40 and 80 on a green stage of 200 x 100.
// The pixel checks of the test depend on these places and on the green showing through.
const char* const PicturesProgram = R"(program Show;
uses Pictures;
{$FRAME_WIDTH 200} {$frame_height 100} {$BACKGROUND $00FF00} {$FRAME_RATE 12}
{$BITMAP Quads 'quads.bmp'}
{$BITMAP Stripes 'stripes.bmp'}
{$JPEG Photo 'photo.jpg'}
var
  quads, stripes, photo: TBitmapData;
  clip: TClip;
begin
  quads := LoadBitmap('Quads');
  stripes := LoadBitmap('Stripes');
  photo := LoadBitmap('Photo');
  trace(IntToStr(quads.width) + 'x' + IntToStr(quads.height));
  trace(IntToStr(stripes.width) + 'x' + IntToStr(stripes.height));
  trace(IntToStr(photo.width) + 'x' + IntToStr(photo.height));
  clip := TClip.Create(nil, 'quads', 1);
  clip.attachBitmap(quads, 1);
  clip := TClip.Create(nil, 'stripes', 2);
  clip.X := 40;
  clip.attachBitmap(stripes, 1);
  clip := TClip.Create(nil, 'photo', 3);
  clip.X := 80;
  clip.attachBitmap(photo, 1);
end.
)";

// 20 x 20 in four squares: opaque red, blue 200 at half alpha, transparent (with colour bytes
// that must not show), opaque white. Stored bottom row first.
std::string Quads() {
    BmpFile f;
    f.width = 20;
    f.height = 20;
    // Counts y down so that the bottom row is written first. A row is 20 * 4 bytes, so it needs no
    // padding.
    for (int y = 19; y >= 0; --y)
        for (int x = 0; x < 20; ++x)
            f.rows += y < 10 ? (x < 10 ? Bytes("00 00 FF FF") : Bytes("C8 00 00 80"))
                             : (x < 10 ? Bytes("10 20 30 00") : Bytes("FF FF FF FF"));
    return f.Bytes();
}

// 8 x 4 colour-mapped: two rows of yellow above two rows of magenta.
std::string Stripes() {
    BmpFile f;
    f.width = 8;
    f.height = 4;
    f.bits = 8;
    f.palette = Bytes("00 FF FF 00  FF 00 FF 00");
    f.coloursUsed = 2;
    // The first 16 bytes are the two bottom rows, colour 1, magenta; the others are the top rows,
    // colour 0, yellow. Eight pixels a row need no padding.
    f.rows = std::string(16, '\x01') + std::string(16, '\x00');
    return f.Bytes();
}

void ExpectColour(const test::PngImage& png, int x, int y, std::array<int, 3> expected,
                  int tolerance) {
    const std::array<int, 3> got = png.Pixel(x, y);
    // Each channel may differ by the tolerance, which leaves room for rounding in blending and in
    // JPEG decoding.
    for (int i = 0; i < 3; ++i)
        EXPECT_LE(std::abs(got[i] - expected[i]), tolerance)
            << "pixel " << x << "," << y << ": " << got[0] << " " << got[1] << " " << got[2];
}

TEST(AssetMovie, BitmapsAndImageAttachedAtRunTime) {
    std::string why;
    // Without a player on the machine the test is skipped, not failed.
    if (!player::PlayerAvailable(&why)) GTEST_SKIP() << why;
    AssetFolder folder;
    folder.Write("Pictures.pas", PicturesUnit);
    folder.Write("quads.bmp", Quads());
    folder.Write("stripes.bmp", Stripes());
    folder.Write("photo.jpg", SolidJpeg(16, 16, 30, 60, 200));
    const fs::path movie = folder.Root() / "show.swf";
    const fs::path shot = folder.Root() / "show.png";
    {
        // This call writes the movie file that the player loads.
        CompileOptions options;
        options.OutputPath = movie.string();
        CompileText(folder.Source(), PicturesProgram, true, options);
    }
    // The same program compiled in memory must pass the verifier before it is played.
    ASSERT_TRUE(
        swf::VerifyMovie(CompileText(folder.Source(), PicturesProgram, false).Movie).empty());
    // The WebGL renderer draws premultiplied colours as the movie format means them.
    const auto node = player::detail::FindOnPath("node");
    ASSERT_TRUE(node);
    std::string traces;
    // The player script prints the traces to standard output, captured here, and saves the picture
    // that is read below.
    const int status = player::detail::RunCapturingStdout(
        {node->string(), player::detail::PlayerScript().string(), "--renderer", "webgl",
         "--screenshot", shot.string(), "--ms", "3000", movie.string()},
        traces);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(traces, "20x20\n8x4\n16x16\n");
    std::ifstream in(shot, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::optional<test::PngImage> png = test::ReadPng(bytes);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->width, 200);
    EXPECT_EQ(png->height, 100);
    ExpectColour(*png, 5, 5, {255, 0, 0}, 1);
    // Blue 200 at alpha 128 over green: 100 of blue and half the green.
    ExpectColour(*png, 15, 5, {0, 127, 100}, 2);
    // The transparent square: the green stage must show, not the colour bytes 10 20 30 stored in
    // it.
    ExpectColour(*png, 5, 15, {0, 255, 0}, 1);
    ExpectColour(*png, 15, 15, {255, 255, 255}, 1);
    // The stripes start at x 40. Rows 0 and 1 are yellow, 2 and 3 magenta, so checking rows 0 to 3
    // would reveal a picture drawn upside down.
    ExpectColour(*png, 44, 0, {255, 255, 0}, 1);
    ExpectColour(*png, 47, 1, {255, 255, 0}, 1);
    ExpectColour(*png, 44, 2, {255, 0, 255}, 1);
    ExpectColour(*png, 47, 3, {255, 0, 255}, 1);
    // The middle of the 16 x 16 photo at x 80, with a wider tolerance because its colour went
    // through YCbCr and back.
    ExpectColour(*png, 88, 8, {30, 60, 200}, 4);
    // The last two points lie outside the three pictures, one of them in the far corner, and must
    // be plain background.
    ExpectColour(*png, 150, 50, {0, 255, 0}, 1);
    ExpectColour(*png, 199, 99, {0, 255, 0}, 1);
}

} // namespace
} // namespace velkaro
