// The lexer: tokens, keyword contexts, comments, symbol classification.
#include "compiler/Compilation.h"
#include "compiler/Lexer.h"
#include "swf/Actions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

using namespace velkaro;
using T = Token;

namespace {

// Parallel lists: index n in each of them belongs to the same token.
struct Lexed {
    std::vector<Token> tokens;
    std::vector<std::string> values;
    std::vector<std::string> raws;
};

Lexed Lex(Compilation& c, const std::string& text, uint8_t context = 0) {
    // Two adjoining semicolons mark the end, so that the loop stops before the parser runs into
    // the end of the text, which can be an error. A single semicolon in the text is kept as a
    // token; a double one would cut the result short.
    TParser p(c, std::make_unique<TStringProvider>("t.pas", text + " ;;"));
    // Must be set before the first NextToken, as the context decides which words are keywords when
    // a word is read.
    p.Context = context;
    Lexed out;
    for (p.NextToken(); !(p.Current == T::Semicolon && p.LookAhead == ';'); p.NextToken()) {
        out.tokens.push_back(p.Current);
        out.values.push_back(p.Value);
        out.raws.push_back(p.RawText);
    }
    return out;
}

Lexed Lex(const std::string& text, uint8_t context = 0) {
    Compilation c({});
    return Lex(c, text, context);
}

struct TokenCase {
    std::string text;
    uint8_t context;
    std::vector<Token> tokens;
};

TEST(Lexer, TokenSequences) {
    // The context picks the keyword set, which is why to and class appear twice with different
    // results. There is no token for real numbers: 1.5 comes out as number, dot, number. String
    // parts and # codes that touch join into one token, while a blank starts a new one. {$ opens a
    // directive only when the dollar follows at once; { $x } is a plain comment.
    const TokenCase cases[] = {
        {"x:=1", 6, {T::Identifier, T::Assign, T::Number}},
        {"a..b", 6, {T::Identifier, T::DotDot, T::Identifier}},
        {"1..5", 6, {T::Number, T::DotDot, T::Number}},
        {"1.5", 6, {T::Number, T::Dot, T::Number}},
        {"<> >= >>> << >> > = <= <",
         6,
         {T::NotEqual, T::GreaterEqual, T::ShiftRightUnsigned, T::ShiftLeft, T::ShiftRight,
          T::Greater, T::Equal, T::LessEqual, T::Less}},
        {"( ) * + , - = [ ] / : .",
         6,
         {T::LParen, T::RParen, T::Star, T::Plus, T::Comma, T::Minus, T::Equal, T::LBracket,
          T::RBracket, T::Slash, T::Colon, T::Dot}},
        {"to", 6, {T::TO}},
        {"to", 3, {T::Identifier}},
        {"length", 6, {T::LENGTH}},
        {"length", 4, {T::Identifier}},
        {"class", 2, {T::CLASS}},
        {"class", 6, {T::Identifier}},
        {"begin VAR", 0, {T::BEGIN, T::VAR}},
        {"if", 0, {T::Identifier}},
        {"'a'#13#10'b' 'c'", 6, {T::String, T::String}},
        {"a{ comment }b", 6, {T::Identifier, T::Identifier}},
        {"a(* x * ) *)b", 6, {T::Identifier, T::Identifier}},
        {"a// rest of line\nb", 6, {T::Identifier, T::Identifier}},
        {"a{ $x }b", 6, {T::Identifier, T::Identifier}},
        {"{$", 6, {T::Directive}},
        {"}", 6, {T::RBrace}},
        {"$FF $ffffffff", 6, {T::Number, T::Number}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lex(c.text, c.context).tokens, c.tokens) << c.text;
}

TEST(Lexer, ValuesAndRawText) {
    // Value has words in upper case and strings without their quotes, doubled quotes reduced to
    // one; RawText keeps the source spelling. Numbers stay text, so 0042 keeps its zeros.
    auto l = Lex("Hello 'don''t' \"a\"\"b\" 'a'#13#10'b' $ff 0042 _x1");
    EXPECT_EQ(l.values,
              (std::vector<std::string>{"HELLO", "don't", "a\"b", "a\r\nb", "$FF", "0042", "_X1"}));
    EXPECT_EQ(l.raws[0], "Hello");
    EXPECT_EQ(l.raws[1], "'don''t'");
    std::string longWord(300, 'q');
    auto w = Lex(longWord);
    ASSERT_EQ(w.tokens.size(), 1u);
    EXPECT_EQ(w.values[0], std::string(300, 'Q'));
}

TEST(Lexer, DoubleQuotedStringsBecomeUtf8) {
    EXPECT_EQ(Lex("\"\xC3\xA9t\xC3\xA9\"").values[0], "\xC3\xA9t\xC3\xA9"); // UTF-8 stays
    EXPECT_EQ(Lex("\"\xE9t\xE9\"").values[0], "\xC3\xA9t\xC3\xA9");         // code page 1252
    EXPECT_EQ(Lex("\"\x80\"").values[0], "\xE2\x82\xAC");                   // the euro sign
    EXPECT_EQ(Lex("'\xE9'").values[0], "\xE9");                             // single quotes: bytes
}

// A source is UTF-8 or Windows-1252 as a whole: a double-quoted string in a Windows-1252 source
// is converted even where its own bytes would pass for UTF-8, as the editor shows them; and the
// same source read from a file, from lines or from a text gives the same value.
TEST(Lexer, TheWholeSourceDecidesItsEncoding) {
    const std::string latin = "\"\xC3\xA9\" { caf\xE9 } ;;";
    const std::string converted = "\xC3\x83\xC2\xA9"; // A-tilde, copyright sign
    char path[] = "/tmp/velkaro-lexer-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    std::ofstream(path, std::ios::binary) << latin;
    std::vector<std::unique_ptr<TSourceProvider>> providers;
    providers.push_back(std::make_unique<TStringProvider>("t.pas", latin));
    providers.push_back(
        std::make_unique<TStringsProvider>("t.pas", std::vector<std::string>{latin}));
    providers.push_back(std::make_unique<TFileProvider>(path));
    for (auto& provider : providers) {
        Compilation c({});
        TParser p(c, std::move(provider));
        p.NextToken();
        EXPECT_EQ(p.Value, converted);
    }
    std::remove(path);
    // A UTF-8 source keeps its bytes.
    EXPECT_EQ(Lex("\"\xC3\xA9\" { caf\xC3\xA9 }").values[0], "\xC3\xA9");
}

// The strict UTF-8 check, whole and in pieces, and the Windows-1252 characters, every byte one.
TEST(Encoding, Utf8IsCheckedStrictly) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xEF\xBB\xBF" "bom", true},
        {"\xF0\x9F\x98\x80", true},  // U+1F600
        {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
        {"\xE9", false},             // a Windows-1252 letter
        {"\xC3", false},             // cut short
        {"\xC0\xAF", false},         // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsUtf8(text), valid) << text;
    Utf8Check pieces;
    pieces.Feed("a\xF0\x9F");
    EXPECT_FALSE(pieces.Valid());
    EXPECT_FALSE(pieces.Failed());
    pieces.Feed("\x98\x80");
    EXPECT_TRUE(pieces.Valid());
    EXPECT_EQ(Windows1252ToUtf8("\x80\x81\x8A\x9F\xA0\xE9\xFF"),
              "\xE2\x82\xAC\xC2\x81\xC5\xA0\xC5\xB8\xC2\xA0\xC3\xA9\xC3\xBF");
}

struct ErrorCase {
    // A std::string and not a character pointer, because some rows hold a zero byte and pass an
    // explicit length to keep it.
    std::string text;
    std::string message;
    int line, column;
};

TEST(Lexer, Errors) {
    // $100000000 is 2^32, one more than $ffffffff, which TokenSequences accepts. An open string is
    // reported where it begins, but an open comment where the text ends: x { never closed has 16
    // characters, so column 17.
    const ErrorCase cases[] = {
        {"x $100000000", "Ordinal overflow", 1, 3},
        {"x\n  ?", "Unknown symbol ?", 2, 3},
        {"x \xE9", "Unknown symbol \xE9", 1, 3},
        {"x \"abc\ndef\"", "Open string", 1, 3},
        {"x { never closed", "Unexpected end of file", 1, 17},
        {"x (* never *", "Unexpected end of file", 1, 13},
        {"x // no line end", "Unexpected end of file", 1, 17},
        // a zero byte cannot stand in a movie's string, raw, as a code or in UTF-8 form
        {"x 'a'#0'b'", "Null character in string", 1, 3},
        {"x\n #$00", "Null character in string", 2, 2},
        {std::string("x  'a\0b'", 9), "Null character in string", 1, 4},
        {std::string("x \"\0\"", 5), "Null character in string", 1, 3},
    };
    for (const auto& c : cases) {
        Compilation comp({});
        TParser p(comp, std::make_unique<TStringProvider>("t.pas", c.text));
        p.Context = 6;
        try {
            for (int i = 0; i < 10; ++i)
                p.NextToken();
            ADD_FAILURE() << c.text;
        } catch (const CompilerException& e) {
            EXPECT_EQ(e.what(), c.message) << c.text;
            EXPECT_EQ(e.Line, c.line) << c.text;
            EXPECT_EQ(e.Column, c.column) << c.text;
        }
    }
}

TEST(Lexer, WordsAreClassifiedBySymbol) {
    Compilation c({});
    auto* v = c.New<TVariable>();
    // Names are entered in upper case, so Limit in the source finds LIMIT. New symbols go in front
    // of the built-in ones, which stay reachable through Next: integer and TObject are still
    // found.
    v->Name = "COUNT";
    v->Next = c.Symbols;
    c.Symbols = v;
    auto* k = c.New<TConstant>();
    k->Name = "LIMIT";
    k->ValueCode = swf::PushIntegerValue(7);
    k->Next = c.Symbols;
    c.Symbols = k;
    auto l = Lex(c, "count Limit integer TObject nothing", 6);
    EXPECT_EQ(l.tokens, (std::vector<Token>{T::VariableName, T::ConstantName, T::TypeName,
                                            T::TypeName, T::Identifier}));
    TParser p(c, std::make_unique<TStringProvider>("t.pas", "nothing"));
    p.NextToken();
    // A word that names no symbol must leave null here, so that a symbol found earlier can't be
    // taken for it.
    EXPECT_EQ(c.LastSymbol, nullptr);
}

TEST(Lexer, GetInteger) {
    Compilation c({});
    auto* k = c.New<TConstant>();
    k->Name = "K";
    k->ValueCode = swf::PushIntegerValue(-5);
    auto* s = c.New<TConstant>();
    s->Name = "S";
    // Code that pushes two values is not a single integer, so GetInteger must refuse this constant
    // although it starts with one.
    s->ValueCode = swf::PushIntegerValue(1) + swf::PushIntegerValue(2);
    k->Next = s;
    s->Next = c.Symbols;
    c.Symbols = k;
    TParser p(c, std::make_unique<TStringProvider>("t.pas", "12 $10 k s"));
    p.NextToken();
    // Each call returns the current value and moves on, so no NextToken stands between them; $10
    // is hexadecimal, 16.
    EXPECT_EQ(p.GetInteger(), 12);
    EXPECT_EQ(p.GetInteger(), 16);
    EXPECT_EQ(p.GetInteger(), -5);
    try {
        p.GetInteger();
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Integer expected");
        EXPECT_EQ(e.Column, 10);
    }
    TParser q(c, std::make_unique<TStringProvider>("t.pas", "-1"));
    q.NextToken();
    // The sign is a token of its own and is refused, though a constant such as K may be negative.
    EXPECT_THROW(q.GetInteger(), CompilerException);
}

TEST(Lexer, DropAndSkip) {
    Compilation c({});
    TParser p(c, std::make_unique<TStringProvider>("t.pas", "program Foo ; bar"));
    p.NextToken();
    // SkipToken leaves the token in place when it doesn't match, so the next call can still find
    // PROGRAM; DropToken and DropIdent throw instead.
    EXPECT_FALSE(p.SkipToken(T::UNIT));
    EXPECT_TRUE(p.SkipToken(T::PROGRAM));
    EXPECT_EQ(p.GetIdent(), "FOO");
    p.DropToken(T::Semicolon);
    try {
        p.DropIdent("BAZ");
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "BAZ expected");
        EXPECT_EQ(e.Column, 15);
    }
    try {
        p.DropToken(T::Semicolon);
        FAIL();
    } catch (const CompilerException& e) {
        EXPECT_STREQ(e.what(), "Unexpected token");
    }
}

// Gives its text a few characters at a time, each block in a buffer of its own, so that words,
// runs of blanks and line ends fall across block boundaries.
class TChunkProvider : public TSourceProvider {
  public:
    // size must be above 0, as an empty block means the end of the text.
    TChunkProvider(std::string text, size_t size)
        : TSourceProvider("t.pas"), text_(std::move(text)), size_(size) {}
    bool EndOfText() override { return position_ >= text_.size(); }
    char NextChar() override { return text_[position_++]; }
    std::string_view ReadBlock() override {
        const size_t n = std::min(size_, text_.size() - position_);
        // The new buffer is allocated before the old one is freed, so successive blocks never
        // share an address, and a view kept from an earlier block dangles. With 7 characters and
        // size 3 the blocks hold 3, 3 and 1.
        block_ = std::make_unique<std::string>(text_.substr(position_, n));
        position_ += n;
        return *block_;
    }

  private:
    std::string text_;
    size_t size_;
    size_t position_ = 0;
    std::unique_ptr<std::string> block_;
};

struct Read {
    Token token;
    std::string value, raw;
    int line, column;
    bool operator==(const Read&) const = default;
};

std::vector<Read> ReadAll(std::unique_ptr<TSourceProvider> provider) {
    Compilation c({});
    // A name of 8 characters (found by its hash) and a shorter one (its own key), among enough
    // others for the names to be looked up by key.
    for (const char* name :
         {"WORLD_12", "ABC", "V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9", "V10"}) {
        auto* v = c.New<TVariable>();
        v->Name = name;
        v->Next = c.Symbols;
        c.Symbols = v;
    }
    TParser p(c, std::move(provider));
    p.Context = 6;
    std::vector<Read> out;
    for (p.NextToken(); p.Current != T::Semicolon; p.NextToken())
        out.push_back({p.Current, p.Value, p.RawText, p.TokenLine, p.TokenColumn});
    return out;
}

// Words and blanks read across block boundaries come out as from one block: the same tokens,
// texts and positions.
TEST(Lexer, BlockBoundariesChangeNothing) {
    const std::string text = "Hello  world_12 x\r\n   abc{c}d \n\r\tLongerWord12345 'st' 12 $1F"
                             " :=\r\r  y" +
                             std::string(70, 'w') + " end ;";
    const auto whole = ReadAll(std::make_unique<TStringProvider>("t.pas", text));
    ASSERT_EQ(whole.size(), 12u);
    EXPECT_EQ(whole[1].token, T::VariableName);
    EXPECT_EQ(whole[1].raw, "world_12");
    EXPECT_EQ(whole[3].token, T::VariableName);
    EXPECT_EQ(whole[3].line, 2);
    EXPECT_EQ(whole[3].column, 4);
    EXPECT_EQ(whole[5].value, "LONGERWORD12345");
    EXPECT_EQ(whole[5].line, 4);
    EXPECT_EQ(whole[5].column, 2);
    EXPECT_EQ(whole[10].value, "Y" + std::string(70, 'W'));
    EXPECT_EQ(whole[10].line, 6);
    EXPECT_EQ(whole[10].column, 3);
    EXPECT_EQ(whole[11].token, T::END);
    for (size_t size = 1; size <= 9; ++size)
        EXPECT_EQ(ReadAll(std::make_unique<TChunkProvider>(text, size)), whole)
            << "blocks of " << size;
}

// A file is read in blocks of 64 KiB: a word across the first boundary, text in a third block
// and a Ctrl-Z there that ends it all come out as from the whole text.
TEST(Lexer, FileBlocksChangeNothing) {
    // head is 65533 characters long, so Acr ends the first block and the rest of the word opens
    // the second. The 70000 blanks then push y past 131072, into the third.
    std::string head = "alpha beta" + std::string(65536 - 10 - 3, ' ');
    std::string text = head + "Across_The_Boundary  x\r\n" + std::string(70000, ' ') + "y z;";
    char path[] = "/tmp/velkaro-lexer-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the file is read.
    std::ofstream(path, std::ios::binary) << text + "\x1A ignored ;";
    const auto fromFile = ReadAll(std::make_unique<TFileProvider>(path));
    TFileProvider file(path);
    std::string joined;
    for (auto block = file.ReadBlock(); !block.empty(); block = file.ReadBlock())
        joined += block;
    // Removed before the checks, since a failing ASSERT returns at once and would leave the file
    // behind.
    std::remove(path);
    EXPECT_EQ(joined, text);
    const auto whole = ReadAll(std::make_unique<TStringProvider>("t.pas", text));
    ASSERT_EQ(whole.size(), 6u);
    EXPECT_EQ(whole[2].raw, "Across_The_Boundary");
    EXPECT_EQ(whole[5].value, "Z");
    EXPECT_EQ(fromFile, whole);
}

} // namespace

// The hashed keyword match gives what comparing with each word of the context's set gives, for
// every keyword in every context and for words that only look like keywords.
TEST(Lexer, KeywordMatchAgreesWithTheSets) {
    std::vector<std::string> words;
    // Relies on ABS being the last keyword in Token. Each keyword also gives near misses: TO gives
    // TOX, T and QO.
    for (int k = 0; k <= static_cast<int>(Token::ABS); ++k) {
        std::string w(KeywordText(static_cast<Token>(k)));
        words.push_back(w);
        words.push_back(w + "X");
        words.push_back(w.substr(0, w.size() - 1));
        words.push_back(std::string(1, 'Q') + w.substr(1));
    }
    for (const char* w : {"", "A", "X", "ENDS", "SHRII", "IMPLEMENTATIONS", "INTTOSTRX", "ORD_"})
        words.push_back(w);
    for (int context = 0; context < KeywordContexts; ++context)
        for (const std::string& w : words) {
            Token expected = Token::Identifier;
            // Context 0 stands for sets 0 and 1 together; each other context has just its own.
            for (int set : context == 0 ? std::vector<int>{0, 1} : std::vector<int>{context})
                for (Token k : KeywordSet(set))
                    if (w == KeywordText(k)) expected = k;
            EXPECT_EQ(MatchKeyword(w, context), expected) << w << " in context " << context;
        }
}
