// The deflate encoder against zlib: byte-exact streams for known inputs, identical output to
// zlib's compress2 at level 9 on a range of sizes and kinds of data, and round trips.
#include "swf/DeflateEncoder.h"
#include "swf/DeflatePipeline.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace velkaro::swf {
namespace {

std::string ZlibCompress(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                             reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    EXPECT_EQ(rc, Z_OK);
    out.resize(size);
    return out;
}

// Decodes with zlib; false when zlib rejects the stream.
bool ZlibUncompress(const std::string& stream, std::size_t expectedSize, std::string& out) {
    uLongf size = expectedSize;
    out.assign(expectedSize + 1, '\0'); // one spare byte: a longer result is caught by its size
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                              reinterpret_cast<const Bytef*>(stream.data()), stream.size());
    out.resize(size);
    return rc == Z_OK;
}

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// ---- Sample data ------------------------------------------------------------------------------

// Text-like data: words from a small vocabulary, so matches of every length and distance occur.
std::string Patterned(std::size_t size, unsigned seed = 1) {
    static const char* const words[] = {
        "frame ",     "movie ", "sprite ", "bitmap ",    "the ",          "a ",
        "var ",       "begin ", "end; ",   "procedure ", "x := x + 1;\n", "trace('hello');\n",
        "0123456789", "\t",     "\n"};
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size)
        out += words[random() % std::size(words)];
    out.resize(size);
    return out;
}

std::string RandomBytes(std::size_t size, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

// Something like a movie body: a constant pool, then actions that push pool indexes, registers
// and numbers, call methods and define functions, with the recurring shapes of compiled code.
std::string MovieLike(std::size_t size, unsigned seed = 3) {
    static const char* const names[] = {"_root",
                                        "trace",
                                        "createEmptyMovieClip",
                                        "lineStyle",
                                        "moveTo",
                                        "lineTo",
                                        "onEnterFrame",
                                        "Math",
                                        "random",
                                        "TSprite",
                                        "prototype",
                                        "x",
                                        "y",
                                        "width",
                                        "height"};
    std::mt19937 random(seed);
    std::string out = "\x88";
    std::string pool;
    for (const char* name : names)
        pool += std::string(name) + '\0';
    out += static_cast<char>((pool.size() + 2) & 0xFF);
    out += static_cast<char>((pool.size() + 2) >> 8);
    out += static_cast<char>(std::size(names));
    out += '\0';
    out += pool;
    while (out.size() < size) {
        switch (random() % 6) {
        case 0: // push a pool constant, get the variable
            out +=
                std::string("\x96\x02\x00\x08", 4) + static_cast<char>(random() % std::size(names));
            out += '\x1C';
            break;
        case 1: // push a register and an integer
            out += std::string("\x96\x07\x00\x04", 4) + static_cast<char>(1 + random() % 4);
            out += '\x07';
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>(random() % 3 == 0 ? random() : 0);
            break;
        case 2: out += std::string("\x52\x17", 2); break; // call method, pop
        case 3: out += std::string("\x47\x4E\x4F", 3); break;
        case 4: // a function definition header with a name from the pool
            out += std::string("\x8E\x10\x00", 3) + names[random() % std::size(names)] + '\0';
            out += std::string("\x01\x00\x03\x2A\x00", 5);
            break;
        default: // a branch with a small offset
            out += std::string("\x9D\x02\x00", 3) + static_cast<char>(random() % 40) + '\0';
            break;
        }
    }
    out.resize(size);
    return out;
}

// 32-bit pixels in gradients with a little noise, as in an embedded bitmap.
std::string Bitmap(int width, int height) {
    std::mt19937 random(11);
    std::string out;
    out.reserve(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            out += '\xFF';
            out += static_cast<char>(x);
            out += static_cast<char>(y);
            out += static_cast<char>((x + y) / 2 + (random() % 4 == 0 ? 1 : 0));
        }
    return out;
}

// A block of random bytes repeated at a distance just above and just below the largest one a
// match may reach.
// Bytes drawn from a small alphabet: hash chains far longer than the search budget, matches of
// every length, each found somewhere along a long walk.
std::string SmallAlphabet(std::size_t size, unsigned letters) {
    std::mt19937 random(9);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>('a' + random() % letters);
    return out;
}

std::string FarRepeats() {
    const std::string chunk = RandomBytes(600, 5);
    std::string out = chunk + RandomBytes(32506 - 600 + 1, 6) + chunk;
    out += RandomBytes(32506 - 600 - 3, 8) + chunk;
    // A repeat at exactly the longest distance a match may have, after a run of literals.
    out += RandomBytes(32506 - 600, 10) + chunk;
    return out;
}

// Repeats of a random block at distances around the longest one, each behind newer positions
// that share the block's hash chain but not its first bytes (the first letter with its bit 5
// flipped leaves the hash alone): the block is then not the newest of its chain when found.
std::string FarRepeatsBehindCollisions() {
    const std::string chunk = RandomBytes(600, 12);
    std::string collision = chunk.substr(0, 3);
    collision[0] = static_cast<char>(collision[0] ^ 0x20);
    std::string out;
    unsigned seed = 13;
    for (const std::size_t distance : {32504u, 32505u, 32506u, 32507u}) {
        const std::size_t start = out.size();
        out += chunk;
        while (out.size() + 400 < start + distance) {
            out += RandomBytes(300, seed++);
            out += collision;
        }
        out += RandomBytes(start + distance - out.size(), seed++);
        out += chunk;
        out += RandomBytes(1000, seed++);
    }
    return out;
}

// A random prefix, then a period of 253 bytes repeated: the 258-byte matches fall so that one
// ends a few bytes before the end of the data the window holds, just before it slides; the
// repeat 253 bytes on must still find the positions inserted then.
std::string PeriodicAcrossTheSlide() {
    std::string out = RandomBytes(2, 14);
    const std::string period = RandomBytes(253, 15);
    while (out.size() < 90000)
        out += period;
    return out;
}

// Stretches that repeat with periods of 1 to 12 bytes (some whose 3-byte strings collide within
// the period), text and random bytes, mixed: long matches whose positions go into the chains a
// period at a time, and chunk borders of the threaded encoder falling inside them.
std::string MixedRuns(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size) {
        switch (random() % 4) {
        case 0: {
            std::string unit;
            for (unsigned i = 1 + random() % 12; i > 0; --i)
                unit += static_cast<char>('a' + random() % 3);
            for (std::size_t i = random() % 5000; i > 0; --i)
                out += unit[i % unit.size()];
            break;
        }
        case 1: out += Patterned(random() % 3000, random()); break;
        case 2: out += RandomBytes(random() % 500, random()); break;
        default: out.append(random() % 2000, static_cast<char>(random())); break;
        }
    }
    out.resize(size);
    return out;
}

// Bytes in which no pair of bytes comes twice within 64 KB (a de Bruijn sequence of byte pairs,
// repeated): no match anywhere, one literal per byte.
std::string NoRepeatedPairs(std::size_t size) {
    std::string period;
    for (int a = 0; a < 256; ++a) {
        period += static_cast<char>(a);
        for (int b = a + 1; b < 256; ++b) {
            period += static_cast<char>(a);
            period += static_cast<char>(b);
        }
    }
    std::string out;
    while (out.size() < size)
        out += period;
    out.resize(size);
    return out;
}

// ---- Tests ------------------------------------------------------------------------------------

struct ExactCase {
    const char* name;
    std::string input;
    std::string stream;
};

TEST(DeflateTest, KnownStreams) {
    const std::vector<ExactCase> cases = {
        {"empty", "", std::string("\x78\xDA\x03\x00\x00\x00\x00\x01", 8)},
        {"abc", "abc", std::string("\x78\xDA\x4B\x4C\x4A\x06\x00\x02\x4D\x01\x27", 11)},
        // one literal, then a match of 9 bytes at distance 1
        {"ten a", std::string(10, 'a'),
         std::string("\x78\xDA\x4B\x4C\x84\x01\x00\x14\xE1\x03\xCB", 11)},
    };
    for (const ExactCase& c : cases)
        EXPECT_EQ(Hex(CompressString(c.input)), Hex(c.stream)) << c.name;
}

struct OracleCase {
    const char* name;
    std::function<std::string()> make;
};

class DeflateOracleTest : public testing::TestWithParam<OracleCase> {};

// On one thread, and threaded with the input in a few chunks (as many as fit) whatever its size.
TEST_P(DeflateOracleTest, SameAsZlibAndRoundTrips) {
    const std::string input = GetParam().make();
    const std::string expected = ZlibCompress(input);
    const std::string stream = CompressString(input, 1);
    EXPECT_TRUE(stream == expected) << "differs from zlib level 9";
    for (const std::size_t chunks : {2u, 5u})
        EXPECT_TRUE(CompressInParallel(input, 3, chunks) == expected)
            << "threaded, " << chunks << " chunks: differs from zlib level 9";
    std::string back;
    ASSERT_TRUE(ZlibUncompress(stream, input.size(), back));
    EXPECT_TRUE(back == input);
}

const OracleCase kOracleCases[] = {
    {"Empty", [] { return std::string(); }},
    {"OneByte", [] { return std::string("\x00", 1); }},
    {"Abc", [] { return std::string("abc"); }},
    {"TenA", [] { return std::string(10, 'a'); }},
    {"Patterned258", [] { return Patterned(258); }},
    {"Patterned259", [] { return Patterned(259); }},
    {"Patterned32767", [] { return Patterned(32767); }},
    {"Patterned32768", [] { return Patterned(32768); }},
    {"Patterned65535", [] { return Patterned(65535); }},
    {"Patterned65536", [] { return Patterned(65536); }},
    {"Patterned65537", [] { return Patterned(65537); }},
    {"Patterned1MiB", [] { return Patterned(1 << 20); }},
    {"LongRun", [] { return std::string(300000, 'z'); }},
    {"RandomSmall", [] { return RandomBytes(1000); }},
    {"Random200K", [] { return RandomBytes(200000); }},
    {"FarRepeats", [] { return FarRepeats(); }},
    {"FarRepeatsBehindCollisions", [] { return FarRepeatsBehindCollisions(); }},
    {"PeriodicAcrossTheSlide", [] { return PeriodicAcrossTheSlide(); }},
    {"TwoLetters", [] { return SmallAlphabet(150000, 2); }},
    {"FourLetters", [] { return SmallAlphabet(150000, 4); }},
    {"MovieSmall", [] { return MovieLike(3000); }},
    {"Movie200K", [] { return MovieLike(200000); }},
    {"Bitmap16", [] { return Bitmap(16, 16); }},
    {"Bitmap256", [] { return Bitmap(256, 256); }},
    {"TextThenRandom", [] { return Patterned(50000) + RandomBytes(50000) + Patterned(50000, 2); }},
    // Stored blocks of 16383 literals each. The input's last byte goes out after the parse loop,
    // so the last block is full (no empty block after it), or holds that byte alone, or the one
    // before it is cut where the loop flushed it.
    {"LiteralsFullBlocks", [] { return NoRepeatedPairs(16383 * 40); }},
    {"LiteralsFullBlocksAndOne", [] { return NoRepeatedPairs(16383 * 40 + 1); }},
    {"LiteralsFullBlocksAndTwo", [] { return NoRepeatedPairs(16383 * 40 + 2); }},
    {"MixedRuns", [] { return MixedRuns(1500000, 16); }},
    {"MixedRunsOther", [] { return MixedRuns(700000, 17); }},
};

INSTANTIATE_TEST_SUITE_P(Inputs, DeflateOracleTest, testing::ValuesIn(kOracleCases),
                         [](const testing::TestParamInfo<OracleCase>& info) {
                             return std::string(info.param.name);
                         });

// The pipeline: the middle handed over in pieces of every size while chunks of it are parsed,
// then the whole input: zlib's stream, whatever the threads, the pieces and what surrounds the
// middle; and when the input does not hold the middle where it was said to, still the input's.
TEST(DeflateTest, PipelineGivesTheStreamOfTheWholeInput) {
    struct Case {
        const char* name;
        std::string head, middle, tail;
        unsigned threads;
    };
    const std::vector<Case> cases = {
        {"movie code", MovieLike(3000), MovieLike(3 << 20, 4), Patterned(500), 4},
        {"text, no head", "", Patterned(2500000, 3), "end", 3},
        {"runs", Patterned(70000), MixedRuns(2 << 20, 18), RandomBytes(100), 5},
        {"short middle", Patterned(100), Patterned(400000), "", 4},
        {"one thread", "head", MovieLike(2 << 20, 6), "tail", 1},
    };
    for (const Case& c : cases) {
        const std::string input = c.head + c.middle + c.tail;
        const std::string expected = ZlibCompress(input);
        std::mt19937 random(21);
        TDeflatePipeline pipeline(c.threads);
        for (std::size_t at = 0; at < c.middle.size();) {
            const std::size_t n = std::min<std::size_t>(c.middle.size() - at, random() % 200000);
            pipeline.Append(std::string_view(c.middle).substr(at, n));
            at += n;
        }
        EXPECT_TRUE(pipeline.Finish(input, c.head.size()) == expected) << c.name;
    }
    TDeflatePipeline elsewhere(4);
    const std::string middle = MovieLike(2 << 20, 7);
    elsewhere.Append(middle);
    std::string input = "xx" + middle;
    input[100000] = static_cast<char>(input[100000] ^ 1);
    EXPECT_TRUE(elsewhere.Finish(input, 2) == ZlibCompress(input)) << "a changed middle";
}

TEST(DeflateTest, IncompressibleInputUsesStoredBlocks) {
    const std::string input = RandomBytes(100000);
    const std::string stream = CompressString(input);
    // Block type 00 in the first block header, right after the two zlib header bytes.
    EXPECT_EQ((static_cast<unsigned char>(stream[2]) >> 1) & 3, 0u);
    // Stored blocks cost 5 bytes each beside the header and the trailer.
    EXPECT_LE(stream.size(), input.size() + 6 + 5 * (input.size() / 16383 + 1));
}

// A stream that hands out its input a few bytes at a time.
class TrickleStream final : public TCustomDeflateStream {
  public:
    TrickleStream(std::string input, std::size_t step) : input_(std::move(input)), step_(step) {}
    std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
        const std::size_t n = std::min({count, step_, input_.size() - position_});
        std::copy_n(input_.data() + position_, n, buffer);
        position_ += n;
        return n;
    }
    void Write(const std::uint8_t* buffer, std::size_t count) override {
        output.append(reinterpret_cast<const char*>(buffer), count);
    }
    std::string output;

  private:
    std::string input_;
    std::size_t step_;
    std::size_t position_ = 0;
};

TEST(DeflateTest, ShortReadsStillGiveAValidStream) {
    const std::string input = Patterned(150000) + RandomBytes(20000);
    TrickleStream stream(input, 7);
    TDeflateState state;
    state.Run(stream);
    std::string back;
    ASSERT_TRUE(ZlibUncompress(stream.output, input.size(), back));
    EXPECT_TRUE(back == input);
}

} // namespace
} // namespace velkaro::swf
