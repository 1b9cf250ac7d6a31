// Our deflate encoder against zlib's compress2 at level 9 on the same inputs: synthetic movie
// code, bitmap pixels (8 and 32 bits; ordinary, solid and mostly blank), text, a native binary,
// random bytes, zeros, and the movie bodies of the generated programs.
// An input on which the two streams differ is reported as an error.
#include "Programs.h"

#include "swf/Deflate.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Deflate compares this result with ours byte for byte, so the level 9 is part of the expected
// stream and not only a speed setting. The function is also timed, with its buffer allocation
// included.
std::string ZlibCompress(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    // On entry `size` is the room in `out`, by compressBound enough for the worst case. On return
    // it is the number of bytes written, which the resize then keeps.
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(data.data()), data.size(), 9);
    out.resize(size);
    return out;
}

// Compiled-code-like bytes: a constant pool, then pushes of pool indexes, registers and numbers,
// method calls, function headers and branches.
std::string SyntheticMovieBody(std::size_t size) {
    std::vector<std::string> names = {"_root",        "trace",        "createEmptyMovieClip",
                                      "lineStyle",    "moveTo",       "lineTo",
                                      "onEnterFrame", "Math",         "random",
                                      "prototype",    "_x",           "_y",
                                      "_width",       "_height",      "push",
                                      "length",       "attachBitmap", "BitmapData",
                                      "loadBitmap"};
    // A fixed seed gives the same bytes on each run, so results can be compared between runs. The
    // standard fixes the output of mt19937, while its distribution classes may differ between
    // libraries; plain remainders avoid that.
    std::mt19937 random(3);
    // These bring the list to 139 names, which still lets the pushes below hold an index in one
    // byte. More than 256 names would cut indexes off.
    for (int i = 0; i < 120; ++i)
        names.push_back("TUser" + std::to_string(i) + "_Method");
    std::string out = "\x88";
    std::string pool;
    for (const std::string& name : names)
        pool += name + '\0';
    // Low byte first. The 2 stands for the name count that follows and is part of the length: the
    // pool has 1970 bytes, so the length is 1972, or 0x07B4, written as B4 07.
    out += static_cast<char>((pool.size() + 2) & 0xFF);
    out += static_cast<char>((pool.size() + 2) >> 8);
    out += static_cast<char>(names.size() & 0xFF);
    out += static_cast<char>(names.size() >> 8);
    out += pool;
    // The bytes up to here number 1975, so a request for 300 bytes never enters this loop and
    // gives only the start of the pool, and one for 2000 bytes gets 25 bytes of instructions.
    while (out.size() < size) {
        switch (random() % 7) {
        case 0:
            // The explicit length is needed because the literal holds zero bytes, at which a plain
            // C string would end. The 02 00 is the length of what follows: 0x08 and the index.
            out += std::string("\x96\x02\x00\x08", 4) + static_cast<char>(random() % names.size());
            out += '\x1C';
            break;
        case 1:
            // The seven bytes counted are 0x04, the register number from 1 to 6, 0x07 and the four
            // bytes of the number.
            out += std::string("\x96\x07\x00\x04", 4) + static_cast<char>(1 + random() % 6);
            out += '\x07';
            // About two thirds of these bytes are zero, which makes the numbers more compressible
            // than those of case 5, where all eight bytes are random.
            for (int i = 0; i < 4; ++i)
                out += static_cast<char>(random() % 3 == 0 ? random() : 0);
            break;
        case 2: out += std::string("\x52\x17", 2); break;
        case 3: out += std::string("\x47\x4E\x4F", 3); break;
        case 4:
            out += std::string("\x8E\x10\x00", 3) + names[random() % names.size()] + '\0';
            out += std::string("\x02\x00\x04\x2A\x00\x01", 6) + "value" + '\0';
            break;
        case 5:
            out += std::string("\x96\x09\x00\x06", 4);
            for (int i = 0; i < 8; ++i)
                out += static_cast<char>(random());
            break;
        default:
            // The remainder of 7 leaves just the value 6 for this case, so it is as frequent as
            // each of the others.
            out += std::string("\x9D\x02\x00", 3) + static_cast<char>(random() % 200) + '\0';
            break;
        }
    }
    // The last instruction may have run past the requested size and is cut in the middle.
    out.resize(size);
    return out;
}

// Four bytes per pixel: a constant, two ramps and their mean with noise. Pixel (10, 20) gives FF
// 0A 14 and then 0F, or 10 in about a quarter of the cases. Coordinates above 255 wrap around.
std::string BitmapPixels(int width, int height) {
    std::mt19937 random(11);
    std::string out;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            out += '\xFF';
            out += static_cast<char>(x);
            out += static_cast<char>(y);
            out += static_cast<char>((x + y) / 2 + (random() % 4 == 0 ? 1 : 0));
        }
    return out;
}

// Prose-like text: sentences of words drawn with a skewed distribution from a vocabulary.
std::string Text(std::size_t size) {
    static const char* const words[] = {"the",         "of",        "and",
                                        "to",          "in",        "a",
                                        "is",          "that",      "for",
                                        "it",          "as",        "was",
                                        "with",        "be",        "by",
                                        "on",          "not",       "he",
                                        "this",        "are",       "or",
                                        "his",         "from",      "at",
                                        "which",       "but",       "have",
                                        "an",          "had",       "they",
                                        "you",         "were",      "their",
                                        "one",         "all",       "we",
                                        "can",         "her",       "has",
                                        "there",       "been",      "if",
                                        "more",        "when",      "will",
                                        "would",       "who",       "so",
                                        "no",          "movie",     "frame",
                                        "player",      "compiler",  "program",
                                        "window",      "editor",    "source",
                                        "procedure",   "function",  "variable",
                                        "constant",    "class",     "method",
                                        "constructor", "bitmap",    "sprite",
                                        "stage",       "timeline",  "register",
                                        "stack",       "action",    "string",
                                        "number",      "integer",   "boolean",
                                        "array",       "record",    "pointer",
                                        "unit",        "interface", "implementation",
                                        "begin",       "end",       "while",
                                        "repeat",      "until",     "case",
                                        "else"};
    std::mt19937 random(5);
    std::string out;
    int wordsInSentence = 0;
    while (out.size() < size) {
        const unsigned r = random() % 1000;
        // Squaring favours small indexes: r = 500 gives 250 * 88 / 1000 = 22, so half of the draws
        // fall on 22 of the 88 words. The largest r, 999, gives 87, which keeps the subtraction
        // below in range.
        const unsigned index = (r * r / 1000) * std::size(words) / 1000; // skewed to the front
        // The index counts from the end of the table: 22 picks words[65], "sprite", and 87 picks
        // words[0], "the".
        std::string word = words[std::size(words) - 1 - index];
        // This arithmetic relies on every word of the table starting with a lower-case ASCII
        // letter.
        if (wordsInSentence == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        out += word;
        // The limit is drawn anew after each word and lies between 6 and 17, so a sentence has at
        // least 7 and at most 18 words.
        if (++wordsInSentence > 6 + static_cast<int>(random() % 12)) {
            out += random() % 5 == 0 ? ".\n" : ". ";
            wordsInSentence = 0;
        } else {
            out += random() % 9 == 0 ? ", " : " ";
        }
    }
    out.resize(size);
    return out;
}

// Nearly incompressible input, where an encoder gains nothing from matches or Huffman codes.
std::string RandomBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

// What an 8-bit colour-mapped bitmap gives deflate: the colour table (256 RGB entries), then one
// index per pixel, rows padded to 4 bytes. The picture is bands of a 64-colour ramp with some
// dithering.
std::string ColourMappedPixels(int width, int height) {
    std::mt19937 random(13);
    std::string out;
    for (int i = 0; i < 256; ++i) {
        out += static_cast<char>(i);
        out += static_cast<char>(255 - i);
        out += static_cast<char>(i * 7);
    }
    // Rounds up to a multiple of 4: 510 becomes 512, and 512 stays. The padding bytes are zero and
    // draw no random number.
    const int stride = (width + 3) & ~3;
    // The index moves on every 4 pixels across and every 8 rows down. At x = 100, y = 40 it is (25
    // + 5) % 64 = 30, or 31 in about one of eight cases.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < stride; ++x)
            out += static_cast<char>(x >= width ? 0 : (x / 4 + y / 8) % 64 + (random() % 8 == 0));
    return out;
}

// A bitmap of one colour: `pixel` (4 bytes for 32 bits, 1 for a colour index) repeated.
std::string SolidPixels(int width, int height, std::string_view pixel) {
    // `pixel` made from a literal ends at the first zero byte, so a colour with a zero byte must
    // be passed with an explicit length.
    std::string out;
    out.reserve(static_cast<std::size_t>(width) * height * pixel.size());
    for (int i = 0; i < width * height; ++i)
        out += pixel;
    return out;
}

// A mostly blank (transparent, index 0) bitmap with a few filled circles and a line of dots:
// about 5 % of the pixels set.
std::string MostlyBlankPixels(int width, int height, int bytesPerPixel) {
    std::string out(static_cast<std::size_t>(width) * height * bytesPerPixel, '\0');
    // There is no bounds check, so the shapes below must lie inside the picture. Their positions
    // and radii are fractions of its size for this reason.
    auto set = [&](int x, int y, unsigned colour) {
        char* p = &out[(static_cast<std::size_t>(y) * width + x) * bytesPerPixel];
        // An index bitmap keeps only the low byte of the colour.
        if (bytesPerPixel == 1) {
            *p = static_cast<char>(colour);
        } else {
            p[0] = '\xFF';
            p[1] = static_cast<char>(colour >> 16);
            p[2] = static_cast<char>(colour >> 8);
            p[3] = static_cast<char>(colour);
        }
    };
    // Centre x, centre y, radius and base colour.
    const int circles[][4] = {{width / 4, height / 3, width / 12, 0x3080C0},
                              {width * 2 / 3, height / 2, width / 10, 0xC04020},
                              {width / 2, height * 4 / 5, width / 16, 0x20A040}};
    // Each circle is scanned by its bounding square. The colour rises by 2 per column as one
    // integer, so it can carry into the next byte: 32 columns right of the first centre, 0x3080C0
    // becomes 0x308100.
    for (const auto& c : circles)
        for (int y = c[1] - c[2]; y <= c[1] + c[2]; ++y)
            for (int x = c[0] - c[2]; x <= c[0] + c[2]; ++x)
                if ((x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]) <= c[2] * c[2])
                    set(x, y, static_cast<unsigned>(c[3] + (x - c[0]) * 2));
    for (int x = 8; x < width - 8; x += 5)
        set(x, height / 8, 0x101010);
    return out;
}

// A native binary: this program's own executable (at most 1 MB of it).
std::string OwnExecutable() {
    // Stays empty where /proc/self/exe can't be opened, as on systems other than Linux; Inputs
    // then leaves this entry out. The bytes change with each build, so its figures compare only
    // within one build.
    std::string out;
    if (std::FILE* f = std::fopen("/proc/self/exe", "rb")) {
        out.resize(1 << 20);
        // fread returns the bytes it got, which trims the buffer when the executable is shorter
        // than 1 MB.
        out.resize(std::fread(out.data(), 1, out.size(), f));
        std::fclose(f);
    }
    return out;
}

// One benchmark case: `name` follows "deflate/" in the benchmark's name, and `data` is compressed
// as a whole.
struct Input {
    std::string name;
    std::string data;
};

// Built once, on the first call, and kept until the program ends. The registered benchmarks hold
// pointers to the elements, so the list must not grow or shrink afterwards.
std::vector<Input>& Inputs() {
    static std::vector<Input> inputs = [] {
        std::vector<Input> list = {
            {"movie-code-200KB", SyntheticMovieBody(200 * 1024)},
            // The bodies of small programs, where the trees and the set-up weigh most.
            {"movie-code-300B", SyntheticMovieBody(300)},
            {"movie-code-2KB", SyntheticMovieBody(2000)},
            {"movie-code-8KB", SyntheticMovieBody(8000)},
            {"text-1KB", Text(1000)},
            {"bitmap-256x256x32", BitmapPixels(256, 256)},
            {"text-1MB", Text(1 << 20)},
            {"random-1MB", RandomBytes(1 << 20)},
            {"zeros-1MB", std::string(1 << 20, '\0')},
            {"bitmap-512x512x8", ColourMappedPixels(512, 512)},
            {"bitmap-512x512x32-solid", SolidPixels(512, 512, "\xFF\x30\x80\xC0")},
            {"bitmap-512x512x8-solid", SolidPixels(512, 512, "\x07")},
            {"bitmap-512x512x32-mostly-blank", MostlyBlankPixels(512, 512, 4)},
            {"bitmap-512x512x8-mostly-blank", MostlyBlankPixels(512, 512, 1)},
        };
        if (std::string binary = OwnExecutable(); !binary.empty())
            list.push_back({"binary-own-executable", std::move(binary)});
        // Larger programs are left out by the length of their source, before the cost of compiling
        // them. Without the bench folder this adds nothing.
        for (const BenchProgram& program : BenchPrograms())
            if (program.text.size() < 8'000'000)
                list.push_back({"body-" + program.name, MovieBody(program)});
        return list;
    }();
    return inputs;
}

// Times ours (with the machine's threads, and on one thread) and zlib's in turn, so that all
// three meet the same load on the machine; the time of the benchmark is ours, and the counters
// give the best times and their ratios to zlib's.
void Deflate(benchmark::State& state, const Input* input) {
    using Clock = std::chrono::steady_clock;
    const std::string expected = ZlibCompress(input->data);
    const std::string ours = velkaro::swf::CompressString(input->data);
    // Both the default and the single-thread stream are checked before any timing, so a fast but
    // different result never gets a time.
    if (ours != expected || velkaro::swf::CompressString(input->data, 1) != expected) {
        state.SkipWithError("the stream differs from zlib's");
        return;
    }
    // Larger than any real time, so the first measurement replaces it.
    double bestOurs = 1e300;
    double bestSingle = 1e300;
    double bestZlib = 1e300;
    // The clock stops before `out` is released, so freeing the result isn't counted. DoNotOptimize
    // keeps the compiler from dropping a compression whose result is otherwise unused.
    auto time = [&](auto&& compress, double& best) {
        const auto start = Clock::now();
        std::string out = compress();
        const std::chrono::duration<double> took = Clock::now() - start;
        benchmark::DoNotOptimize(out);
        best = std::min(best, took.count());
        return took.count();
    };
    for (auto _ : state) {
        // Only this time is reported to the library, which also chooses the number of iterations
        // by it. The two runs below add to the real duration but not to the reported time.
        state.SetIterationTime(
            time([&] { return velkaro::swf::CompressString(input->data); }, bestOurs));
        time([&] { return velkaro::swf::CompressString(input->data, 1); }, bestSingle);
        time([&] { return ZlibCompress(input->data); }, bestZlib);
    }
    state.counters["bytes_in"] = static_cast<double>(input->data.size());
    // The check above makes this the size of zlib's stream too.
    state.counters["bytes_out"] = static_cast<double>(ours.size());
    state.counters["best_ms"] = bestOurs * 1000;
    state.counters["single_ms"] = bestSingle * 1000;
    state.counters["zlib_best_ms"] = bestZlib * 1000;
    // Below 1 ours is faster: 2 ms against 8 ms gives 0.25. Using the best times reduces the
    // effect of other load on the machine.
    state.counters["ratio"] = bestOurs / bestZlib;
    state.counters["single_ratio"] = bestSingle / bestZlib;
}

} // namespace

// Must run before the benchmarks are started. It builds all the inputs, compiling the programs
// too, even when a filter later selects only a few.
void RegisterDeflateBenchmarks() {
    // A reference to the element itself is needed, since its address is passed on and used when
    // the benchmark runs, long after this loop. UseManualTime makes the library take the time set
    // in Deflate.
    for (const Input& input : Inputs())
        benchmark::RegisterBenchmark(("deflate/" + input.name).c_str(), Deflate, &input)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}
