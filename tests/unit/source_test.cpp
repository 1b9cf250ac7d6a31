// The source reader: positions over every line-end form, the literal readers, number
// conversion.
#include "compiler/Source.h"

#include <gtest/gtest.h>

using namespace velkaro;

namespace {

TSource Over(const std::string& text) {
    return TSource(std::make_unique<TStringProvider>("t.pas", text));
}

struct Position {
    char look;
    int line, column;
};

// Reads the whole text, recording the look-ahead and its position after each step.
std::vector<Position> Walk(const std::string& text) {
    TSource s = Over(text);
    // The first entry is taken before any ReadChar, because a new TSource already holds its first
    // character as look-ahead. Entry i therefore describes character i of the text, and the last
    // entry is the end marker.
    std::vector<Position> seen{{s.LookAhead, s.Line, s.Column}};
    while (s.LookAhead != EndMarker) {
        s.ReadChar();
        seen.push_back({s.LookAhead, s.Line, s.Column});
    }
    return seen;
}

TEST(Source, PositionsOverLineEnds) {
    auto crlf = Walk("AB\r\nC");
    EXPECT_EQ(crlf[0].look, 'A');
    EXPECT_EQ(crlf[0].line, 1);
    EXPECT_EQ(crlf[0].column, 1);
    EXPECT_EQ(crlf[2].look, '\r');
    EXPECT_EQ(crlf[2].line, 1);
    EXPECT_EQ(crlf[2].column, 3);
    EXPECT_EQ(crlf[3].look, '\n');
    EXPECT_EQ(crlf[3].line, 2);
    EXPECT_EQ(crlf[3].column, 0);
    EXPECT_EQ(crlf[4].look, 'C');
    EXPECT_EQ(crlf[4].line, 2);
    EXPECT_EQ(crlf[4].column, 1);

    auto cr = Walk("AB\rC");
    EXPECT_EQ(cr[3].look, 'C');
    EXPECT_EQ(cr[3].line, 2);
    EXPECT_EQ(cr[3].column, 1);

    auto lf = Walk("AB\nC");
    EXPECT_EQ(lf[2].look, '\n');
    EXPECT_EQ(lf[2].line, 2);
    EXPECT_EQ(lf[2].column, 0);
    EXPECT_EQ(lf[3].look, 'C');
    EXPECT_EQ(lf[3].column, 1);
}

TEST(Source, EditorLinesAreJoinedByCrLf) {
    TSource s(std::make_unique<TStringsProvider>("t.pas", std::vector<std::string>{"END"}));
    std::string delivered;
    // ReadChar returns the look-ahead it steps past, so the loop collects the whole text. The last
    // line gets a line end too: three letters become five characters.
    while (s.LookAhead != EndMarker)
        delivered += s.ReadChar();
    EXPECT_EQ(delivered, "END\r\n");
    try {
        s.ReadChar();
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Unexpected end of file");
        EXPECT_EQ(e.Line, 2);
        EXPECT_EQ(e.Column, 1);
    }
    // With no lines there is no line end either, and building the source does not throw.
    TSource empty(std::make_unique<TStringsProvider>("t.pas", std::vector<std::string>{}));
    EXPECT_EQ(empty.LookAhead, EndMarker);
    EXPECT_EQ(empty.Line, 1);
    EXPECT_EQ(empty.Column, 1);
}

TEST(Source, ProvidersFailPastTheEnd) {
    TStringProvider text("t.pas", "a");
    EXPECT_EQ(text.NextChar(), 'a');
    EXPECT_TRUE(text.EndOfText());
    // The provider itself throws GeneralError at its end, where TSource throws a CompilerException
    // with line and column.
    EXPECT_THROW(text.NextChar(), GeneralError);
    TStringsProvider lines("t.pas", {"", "x"});
    std::string got;
    while (!lines.EndOfText())
        got += lines.NextChar();
    EXPECT_EQ(got, "\r\nx\r\n");
    EXPECT_THROW(TFileProvider("/nonexistent/velkaro.pas"), GeneralError);
}

struct LiteralCase {
    std::string text;
    std::string value; // expected value, or the error message when error is set
    bool error = false;
    // Compared on errors alone. The default is the column where the literal starts; 'ab with no
    // closing quote fails at 4, just behind its three characters.
    int column = 1;
};

class Literal : public testing::TestWithParam<LiteralCase> {};

TEST_P(Literal, Reads) {
    const auto& c = GetParam();
    TSource s = Over(c.text);
    try {
        std::string value = c.text[0] == '#' ? s.AsciiChar() : s.StringConst();
        ASSERT_FALSE(c.error) << "expected " << c.value;
        EXPECT_EQ(value, c.value);
    } catch (const CompilerException& e) {
        ASSERT_TRUE(c.error) << e.what();
        EXPECT_EQ(e.what(), c.value);
        EXPECT_EQ(e.Column, c.column);
    }
}

// A doubled quote inside a string yields one quote. Decimal and hex codes both stop at 255, so
// #256 and #$100 overflow. The zero byte needs the counted constructor, since "\0" alone would
// build an empty string.
INSTANTIATE_TEST_SUITE_P(Cases, Literal,
                         testing::Values(LiteralCase{"'it''s'", "it's"}, LiteralCase{"''", ""},
                                         LiteralCase{"'ab\r\ncd'", "Open string", true},
                                         LiteralCase{"'ab\ncd'", "Open string", true},
                                         LiteralCase{"'ab", "Unexpected end of file", true, 4},
                                         LiteralCase{"#65", "A"}, LiteralCase{"#$41", "A"},
                                         LiteralCase{"#$ff", "\xff"},
                                         LiteralCase{"#0", std::string(1, '\0')},
                                         LiteralCase{"#255", "\xff"},
                                         LiteralCase{"#256", "Byte overflow", true},
                                         LiteralCase{"#$100", "Byte overflow", true},
                                         LiteralCase{"#$4G", "Invalid number", true},
                                         LiteralCase{"# ", "Invalid number", true},
                                         LiteralCase{"#$", "Invalid number", true}));

struct NumberCase {
    std::string text;
    int64_t value; // expected; or -999 with message
    std::string error;
};

TEST(Source, StrToIntAndBitsCount) {
    TSource s = Over("x");
    // Decimal input ends at 2147483647, while hex is taken as a 32-bit pattern: $80000000 becomes
    // -2147483648 and $FFFFFFFF becomes -1. A sign is not accepted.
    const NumberCase cases[] = {
        {"0", 0, ""},
        {"2147483647", 2147483647, ""},
        {"2147483648", 0, "Invalid number"},
        {"$80000000", -2147483648LL, ""},
        {"$FFFFFFFF", -1, ""},
        {"$ff", 255, ""},
        {"$", 0, "Invalid number"},
        {"", 0, "Invalid number"},
        {"$123456789", 0, "Invalid number"},
        {"12a", 0, "Invalid number"},
        {"-1", 0, "Invalid number"},
    };
    for (const auto& c : cases) {
        try {
            EXPECT_EQ(s.StrToInt(c.text), c.value) << c.text;
            // Catches a row that should have thrown but returned a value. A row that throws
            // unexpectedly fails in the handler, where its message is compared with an empty
            // string.
            EXPECT_TRUE(c.error.empty()) << c.text;
        } catch (const CompilerException& e) {
            EXPECT_EQ(e.what(), c.error) << c.text;
        }
    }
    // The result is the smallest of 8, 16 or 32 bits that fits, so 256 needs 16. Leading zeros
    // count as well: ten digits give 32 though the value is 1.
    const std::pair<std::string, int> bits[] = {
        {"7", 8},      {"255", 8},         {"256", 16},       {"65535", 16},
        {"65536", 32}, {"4294967295", 32}, {"$FF", 8},        {"$FFF", 16},
        {"$FFFF", 16}, {"$FFFFF", 32},     {"$FFFFFFFF", 32}, {"0000000001", 32}};
    for (const auto& [text, n] : bits)
        EXPECT_EQ(s.BitsCount(text), n) << text;
    for (std::string text : {"4294967296", "99999999999", ""}) {
        try {
            s.BitsCount(text);
            ADD_FAILURE() << text;
        } catch (const CompilerException& e) {
            EXPECT_STREQ(e.what(), text.empty() ? "Invalid number" : "Cardinal overflow");
        }
    }
}

} // namespace
