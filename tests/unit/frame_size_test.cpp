// The stage size read from a movie's header, as the preview sizes its window by it.
#include "swf/FrameSize.h"
#include "tests/unit/Bytes.h"

#include <gtest/gtest.h>
#include <zlib.h>

using velkaro::swf::ReadFrameSize;
using velkaro::test::Bytes;

namespace {

// A 400 x 300 stage: 15-bit fields 0, 8000, 0, 6000 twips; then rate and frame count.
const std::string Rect400x300 = Bytes("78 00 03 E8 00 00 0B B8 00");
const std::string AfterRect = Bytes("00 20 01 00");

std::string Header(char signature, std::string_view body) {
    return std::string(1, signature) + "WS" + Bytes("09 20 00 00 00") + std::string(body);
}

std::string Zlib(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(data.data()), data.size());
    out.resize(size);
    return out;
}

TEST(FrameSize, ReadsUncompressedAndCompressedHeaders) {
    for (const std::string& movie :
         {Header('F', Rect400x300 + AfterRect), Header('C', Zlib(Rect400x300 + AfterRect))}) {
        const auto size = ReadFrameSize(movie);
        ASSERT_TRUE(size) << movie[0];
        EXPECT_EQ(size->Width, 400);
        EXPECT_EQ(size->Height, 300);
        EXPECT_EQ(size->Rate, 32.0);
    }
    // 8.8 fixed point, the fraction first: 12.5 frames per second; none after a cut header.
    EXPECT_EQ(ReadFrameSize(Header('F', Rect400x300 + Bytes("80 0C 01 00")))->Rate, 12.5);
    EXPECT_EQ(ReadFrameSize(Header('F', Rect400x300))->Rate, 0.0);
}

TEST(FrameSize, NoneForWhatIsNotAWholeHeader) {
    EXPECT_FALSE(ReadFrameSize(""));
    EXPECT_FALSE(ReadFrameSize("GIF89a\1\0\0\0\0\0"));
    EXPECT_FALSE(ReadFrameSize(Header('F', Rect400x300.substr(0, 5))));   // RECT cut short
    EXPECT_FALSE(ReadFrameSize(Header('C', Bytes("78 9C FF FF FF FF")))); // no deflate stream
    EXPECT_FALSE(ReadFrameSize(Header('Z', Rect400x300)));
}

} // namespace
