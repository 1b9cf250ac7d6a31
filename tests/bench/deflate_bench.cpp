// Our deflate encoder against zlib's compress2 at level 9 on the same inputs: synthetic movie
// code, bitmap pixels, text and random bytes, and the movie bodies of the generated programs.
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
#include <vector>

namespace {

// The buffer starts at zlib's worst-case size for this input. `size` goes in as the room available
// and comes back as the bytes written, which is why the string is cut to it afterwards.
std::string ZlibCompress(const std::string& data) {
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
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
    // The fixed seed makes the same bytes on every run, so timings and sizes can be compared
    // between runs.
    std::mt19937 random(3);
    // With the 19 names above this makes 139, few enough for a pool index to fit the single byte
    // that the pushes below give it.
    for (int i = 0; i < 120; ++i)
        names.push_back("TUser" + std::to_string(i) + "_Method");
    std::string out = "\x88";
    std::string pool;
    for (const std::string& name : names)
        pool += name + '\0';
    // The record's length is little-endian and counts the two bytes of the name count as well as
    // the names. The names take 1970 bytes with their zeros, so the length is 1972 (0x07B4),
    // written as B4 07, and the count 139 follows as 8B 00.
    out += static_cast<char>((pool.size() + 2) & 0xFF);
    out += static_cast<char>((pool.size() + 2) >> 8);
    out += static_cast<char>(names.size() & 0xFF);
    out += static_cast<char>(names.size() >> 8);
    out += pool;
    while (out.size() < size) {
        switch (random() % 7) {
        case 0:
            // The explicit lengths of these literals are needed because they hold zero bytes, at
            // which a plain C string would end. The record length 2 covers the type byte and the
            // index.
            out += std::string("\x96\x02\x00\x08", 4) + static_cast<char>(random() % names.size());
            out += '\x1C';
            break;
        case 1:
            out += std::string("\x96\x07\x00\x04", 4) + static_cast<char>(1 + random() % 6);
            out += '\x07';
            // Two bytes in three are zero on average, so these numbers compress better than the
            // fully random eight bytes of case 5.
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
            out += std::string("\x9D\x02\x00", 3) + static_cast<char>(random() % 200) + '\0';
            break;
        }
    }
    // The last piece usually runs past the wanted size, so the body is cut to exactly `size`
    // bytes, perhaps in the middle of a record.
    out.resize(size);
    return out;
}

// Four bytes per pixel, alpha first and always opaque. Two channels follow x and y, and the last
// is a diagonal ramp with 1 added to about a quarter of the pixels, so that neighbouring rows are
// similar but not plain repeats. 256 by 256 pixels give 262144 bytes.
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
        // Squaring makes small indexes frequent, and the next line counts them from the end of the
        // table, so the last words are the common ones. With 88 words, r = 100 gives index 0,
        // "else"; r = 500 gives 22, "sprite"; r = 999 gives 87, "the". The index therefore stays
        // inside the table.
        const unsigned index = (r * r / 1000) * std::size(words) / 1000; // skewed to the front
        std::string word = words[std::size(words) - 1 - index];
        // Changes the copy, not the table; the arithmetic relies on every word starting with a
        // lower-case letter.
        if (wordsInSentence == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
        out += word;
        // The limit is drawn anew after each word and lies between 6 and 17, so a sentence has at
        // least 7 words and ends at the 18th at the latest.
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

// Input that deflate can hardly shorten, the opposite extreme to the text; the fixed seed keeps it
// the same on every run.
std::string RandomBytes(std::size_t size) {
    std::mt19937 random(7);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

struct Input {
    std::string name;
    std::string data;
};

// Built once, on the first call, which also compiles the generated programs to get their bodies.
// The benchmarks keep pointers to the elements, so the list must not grow or shrink after
// registration.
std::vector<Input>& Inputs() {
    static std::vector<Input> inputs = [] {
        std::vector<Input> list = {
            {"movie-code-200KB", SyntheticMovieBody(200 * 1024)},
            {"bitmap-256x256x32", BitmapPixels(256, 256)},
            {"text-1MB", Text(1 << 20)},
            {"random-1MB", RandomBytes(1 << 20)},
        };
        // Very large programs are left out, which also saves compiling them while the list is
        // built.
        for (const BenchProgram& program : BenchPrograms())
            if (program.text.size() < 8'000'000)
                list.push_back({"body-" + program.name, MovieBody(program)});
        return list;
    }();
    return inputs;
}

// Times ours and zlib's alternately, so that both meet the same load on the machine; the time
// of the benchmark is ours, and the counters give zlib's best time and the ratio of the bests.
void Deflate(benchmark::State& state, const Input* input) {
    using Clock = std::chrono::steady_clock;
    // The comparison is made once, outside the timed loop. On a difference the benchmark ends
    // before any timing, since times for different output would not be comparable.
    const std::string ours = velkaro::swf::CompressString(input->data);
    if (ours != ZlibCompress(input->data)) {
        state.SkipWithError("the stream differs from zlib's");
        return;
    }
    // Larger than any real time, so the first iteration replaces both values.
    double bestOurs = 1e300;
    double bestZlib = 1e300;
    for (auto _ : state) {
        auto start = Clock::now();
        std::string out = velkaro::swf::CompressString(input->data);
        const std::chrono::duration<double> oursTime = Clock::now() - start;
        benchmark::DoNotOptimize(out);
        start = Clock::now();
        out = ZlibCompress(input->data);
        const std::chrono::duration<double> zlibTime = Clock::now() - start;
        benchmark::DoNotOptimize(out);
        // Registration with UseManualTime makes this the time that the library reports and uses to
        // choose the number of iterations; zlib's run is left out of it.
        state.SetIterationTime(oursTime.count());
        bestOurs = std::min(bestOurs, oursTime.count());
        bestZlib = std::min(bestZlib, zlibTime.count());
    }
    state.counters["bytes_in"] = static_cast<double>(input->data.size());
    state.counters["bytes_out"] = static_cast<double>(ours.size());
    state.counters["best_ms"] = bestOurs * 1000;
    state.counters["zlib_best_ms"] = bestZlib * 1000;
    // Below 1 means that ours is faster: best times of 3 ms against 4 ms give 0.75.
    state.counters["ratio"] = bestOurs / bestZlib;
}

} // namespace

void RegisterDeflateBenchmarks() {
    for (const Input& input : Inputs())
        benchmark::RegisterBenchmark(("deflate/" + input.name).c_str(), Deflate, &input)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
}
