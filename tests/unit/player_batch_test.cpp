/*
 * Tests how results come back from a movie player: one JSON line is parsed into a PlayedMovie, and
 * a batch of files gives one such result per file, in the order passed in. The parser tests need
 * no player. The batch test builds small movies byte by byte, writes them to a temporary folder
 * and skips itself when no player is available.
 */
#include "tests/unit/PlayerBatch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace velkaro::player {
namespace {

namespace fs = std::filesystem;

struct RecordCase {
    const char* name;
    const char* line;
    PlayedMovie expected;
};

// Expected texts are UTF-8. In UnicodeEscapes the pair D83D DE00 joins into one character, F0 9F
// 98 80; a surrogate without its partner becomes the replacement character EF BF BD, and the x
// after it is kept.
const RecordCase RecordCases[] = {
    {"Plain",
     R"({"movie":"a.swf","traces":["hello","two"],"errors":[]})",
     {"a.swf", {"hello", "two"}, {}}},
    {"Spaced",
     " { \"movie\" : \"a.swf\" , \"traces\" : [ ] , \"errors\" : [ \"boom\" ] } ",
     {"a.swf", {}, {"boom"}}},
    {"Escapes",
     R"({"movie":"d\\q\"s\/.swf","traces":["\t\n\r\b\f"],"errors":[]})",
     {"d\\q\"s/.swf", {"\t\n\r\b\f"}, {}}},
    {"UnicodeEscapes",
     R"({"movie":"m","traces":["\u0041\u00e9\u20ac\ud83d\ude00"],"errors":[]})",
     {"m", {"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}, {}}},
    {"LoneSurrogate",
     R"({"movie":"m","traces":["\ud800x"],"errors":[]})",
     {"m", {"\xEF\xBF\xBDx"}, {}}},
    {"RawUtf8",
     "{\"movie\":\"m\",\"traces\":[\"gr\xC3\xBC\xC3\x9F\"],\"errors\":[]}",
     {"m", {"gr\xC3\xBC\xC3\x9F"}, {}}},
    {"OtherMembersIgnored",
     R"({"warnings":["w"],"movie":"m","note":"x","traces":[],"errors":[]})",
     {"m", {}, {}}},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecordCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const RecordCase& c, std::ostream* out) {
    *out << c.name;
}

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, Parses) {
    EXPECT_EQ(ParsePlayerRecord(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(PlayerRecords, RecordTest, ::testing::ValuesIn(RecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerRecords, RejectsMalformedLines) {
    const char* const bad[] = {
        "",
        "[]",
        R"({"traces":[],"errors":[]})",
        R"({"movie":"m","traces":["a"],"errors":[])",
        R"({"movie":"m","traces":["a",],"errors":[]})",
        R"({"movie":"m","traces":[1],"errors":[]})",
        R"({"movie":"m" "traces":[]})",
        R"({"movie":"m\x"})",
        R"({"movie":"m\u12"})",
        "{\"movie\":\"a\nb\"}",
        R"({"movie":"m"} extra)",
    };
    for (const char* line : bad)
        EXPECT_THROW(ParsePlayerRecord(line), PlayerBatchError) << line;
}

// A one-frame version 9 movie (uncompressed) whose only script traces each line in order.
std::string TracingMovie(const std::vector<std::string>& lines) {
    auto u16 = [](std::uint32_t n) { return std::string{char(n & 0xFF), char(n >> 8 & 0xFF)}; };
    auto u32 = [&](std::uint32_t n) { return u16(n & 0xFFFF) + u16(n >> 16); };
    std::string code;
    for (const std::string& line : lines) {
        // The length counts the type byte 0, the text and its closing zero: hello gives 5 + 2 = 7.
        code += '\x96' + u16(static_cast<std::uint32_t>(line.size() + 2)) + '\0' + line + '\0';
        code += '\x26'; // Trace
    }
    code += '\0';
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    // 0x78 starts with the bits 01111, so the fields are 15 bits wide: 5 + 4 * 15 = 65 bits, 9
    // bytes.
    std::string body = std::string("\x78\x00\x07\xD0\x00\x00\x17\x70\x00", 9); // 800 x 600
    body += u16(32 << 8) + u16(1);                                             // 32 fps, 1 frame
    body += std::string("\x44\x11\x00\x00\x00\x00", 6);                        // FileAttributes 0
    body += std::string("\x43\x02\xFF\xFF\xFF", 5);                            // white background
    body += u16(12 << 6 | 0x3F) + u32(static_cast<std::uint32_t>(code.size())) + code;
    body += std::string("\x40\x00\x00\x00", 4); // ShowFrame, End
    return "FWS\x09" + u32(static_cast<std::uint32_t>(body.size() + 8)) + body;
}

TEST(PlayerBatch, PlaysMoviesInOrderWithTheirErrors) {
    std::string why;
    if (!PlayerAvailable(&why)) GTEST_SKIP() << why;
    // The process id keeps test runs at the same time out of each other's folder.
    const fs::path dir =
        fs::temp_directory_path() / ("velkaro-batch-test-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    // The empty file in the middle must give a result with errors of its own, without ending the
    // batch or shifting the third movie's result.
    const std::vector<std::string> movies = {
        write("hello.swf", TracingMovie({"hello"})),
        write("empty.swf", ""),
        write("two lines.swf", TracingMovie({"one", "two \"quoted\""})),
    };
    const std::vector<PlayedMovie> played = PlayMovies(movies, {.milliseconds = 3000});
    // Removed before the checks, since a failing ASSERT_EQ returns at once and would leave the
    // folder behind.
    fs::remove_all(dir);

    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0], (PlayedMovie{movies[0], {"hello"}, {}}));
    EXPECT_EQ(played[1].movie, movies[1]);
    EXPECT_TRUE(played[1].traces.empty());
    EXPECT_FALSE(played[1].errors.empty());
    EXPECT_EQ(played[2], (PlayedMovie{movies[2], {"one", "two \"quoted\""}, {}}));
}

} // namespace
} // namespace velkaro::player
