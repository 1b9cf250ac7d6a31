/*
 * Decides whether an upper-cased word is a keyword in a given parser context. The compiler builds
 * two tables ahead of time: a hash table from word to token code, and one 64-bit mask per context
 * with a bit for each keyword allowed there. MatchKeyword hashes the word to a single candidate,
 * then checks the context's bit and the full spelling, so a lookup compares at most one string.
 * Both tables rest on the token codes of keywords being their positions in Keywords.
 */
#include "compiler/Tokens.h"

#include <array>
#include <cstdint>

namespace velkaro {

namespace {

using T = Token;

// The order must be that of the Token enumerators from PROGRAM = 0 to ABS = 61, because a position
// here is cast straight to a Token. The masks have 64 bits, so codes above 63 would not fit.
constexpr std::array<std::string_view, 62> Keywords = {
    "PROGRAM",    "USES",     "IN",        "UNIT",        "INTERFACE", "IMPLEMENTATION",
    "VAR",        "TYPE",     "CONST",     "BEGIN",       "END",       "PROCEDURE",
    "FUNCTION",   "EXTERNAL", "CLASS",     "CONSTRUCTOR", "AS",        "PROPERTY",
    "NIL",        "DIV",      "MOD",       "TRUE",        "FALSE",     "IF",
    "THEN",       "FOR",      "TO",        "DOWNTO",      "DO",        "ARRAY",
    "OF",         "OBJECT",   "INHERITED", "SELF",        "CASE",      "ELSE",
    "REPEAT",     "UNTIL",    "WHILE",     "OR",          "AND",       "XOR",
    "NOT",        "SHL",      "SHRI",      "SHR",         "EXIT",      "INTTOSTR",
    "FLOATTOSTR", "TRUNC",    "SORT",      "COPY",        "LENGTH",    "ORD",
    "CHR",        "INC",      "DEC",       "TRACE",       "BOOLTOSTR", "HIGH",
    "LOW",        "ABS",
};

// Context 0: program and unit headers and declaration parts (also tries context 1's words).
constexpr Token Context0[] = {
    T::PROGRAM, T::UNIT, T::IN,    T::INTERFACE, T::IMPLEMENTATION, T::END,         T::USES,
    T::VAR,     T::TYPE, T::CONST, T::PROCEDURE, T::FUNCTION,       T::CONSTRUCTOR, T::BEGIN};
// Context 1: set by no routine.
constexpr Token Context1[] = {T::VAR,      T::TYPE,        T::CONST, T::PROCEDURE,
                              T::FUNCTION, T::CONSTRUCTOR, T::BEGIN};
// Context 2: type declarations and the type of a constant.
constexpr Token Context2[] = {T::PROCEDURE,   T::FUNCTION, T::ARRAY,         T::OF,    T::OBJECT,
                              T::EXTERNAL,    T::CLASS,    T::TYPE,          T::BEGIN, T::VAR,
                              T::CONSTRUCTOR, T::CONST,    T::IMPLEMENTATION};
// Context 3: the type after ':' of a variable, parameter, result or property.
constexpr Token Context3[] = {T::ARRAY,    T::OF,        T::AS,    T::EXTERNAL,
                              T::FUNCTION, T::PROCEDURE, T::OBJECT};
// Context 4: class bodies.
constexpr Token Context4[] = {T::PROCEDURE, T::FUNCTION, T::CONSTRUCTOR,
                              T::PROPERTY,  T::AS,       T::END};
// Context 5: parameter lists and headers of implementations.
constexpr Token Context5[] = {T::VAR,   T::CONST, T::EXTERNAL, T::AS,   T::OBJECT,
                              T::ARRAY, T::OF,    T::NIL,      T::TRUE, T::FALSE};
// Context 6: statements.
constexpr Token Context6[] = {
    T::IN,         T::BEGIN,     T::END,       T::NIL,   T::DIV,    T::MOD,    T::TRUE,
    T::FALSE,      T::IF,        T::THEN,      T::FOR,   T::TO,     T::DOWNTO, T::DO,
    T::OBJECT,     T::INHERITED, T::SELF,      T::COPY,  T::LENGTH, T::HIGH,   T::LOW,
    T::ABS,        T::ORD,       T::CHR,       T::INC,   T::DEC,    T::CASE,   T::OF,
    T::ELSE,       T::REPEAT,    T::UNTIL,     T::WHILE, T::OR,     T::AND,    T::XOR,
    T::NOT,        T::SHL,       T::SHRI,      T::SHR,   T::EXIT,   T::TRACE,  T::INTTOSTR,
    T::FLOATTOSTR, T::TRUNC,     T::BOOLTOSTR, T::SORT};
// Context 7: the value of a constant declaration.
constexpr Token Context7[] = {T::NIL,        T::DIV,   T::MOD,      T::TRUE, T::FALSE, T::LENGTH,
                              T::HIGH,       T::LOW,   T::ORD,      T::CHR,  T::OR,    T::AND,
                              T::XOR,        T::NOT,   T::SHL,      T::SHRI, T::SHR,   T::INTTOSTR,
                              T::FLOATTOSTR, T::TRUNC, T::BOOLTOSTR};

// The position in this array is the context number, so the order matters.
constexpr std::array<std::span<const Token>, KeywordContexts> Sets = {
    Context0, Context1, Context2, Context3, Context4, Context5, Context6, Context7};

// Context 0 also takes the words of context 1.
constexpr std::array<uint64_t, KeywordContexts> MakeMasks() {
    std::array<uint64_t, KeywordContexts> masks{};
    for (size_t context = 0; context < KeywordContexts; ++context)
        for (Token k : Sets[context])
            masks[context] |= uint64_t{1} << static_cast<int>(k);
    // A word added to Context1 alone is matched in context 0 through this line, while
    // KeywordSet(0) returns the Context0 list just as written.
    masks[0] |= masks[1];
    return masks;
}
constexpr std::array<uint64_t, KeywordContexts> Masks = MakeMasks();

// A perfect hash of the keywords: their length and first, second and last letters, multiplied
// by a factor found at compile time for which no two keywords share a slot.
constexpr int SlotBits = 9;
constexpr size_t Slots = size_t{1} << SlotBits;

// Needs at least two characters, which MatchKeyword checks first. "IF" gives 0x02494646: length 2,
// then I, F and again F as the last letter.
constexpr uint32_t Key(std::string_view w) {
    return (static_cast<uint32_t>(w.size()) << 24) | (static_cast<uint32_t>(w[0]) << 16) |
           (static_cast<uint32_t>(w[1]) << 8) | static_cast<uint32_t>(w.back());
}
constexpr size_t Slot(uint32_t key, uint32_t factor) {
    // The product wraps at 32 bits and its top 9 bits are the slot, 0 to 511.
    return static_cast<uint32_t>(key * factor) >> (32 - SlotBits);
}

constexpr uint32_t FindFactor() {
    // The step of 2 keeps the factor odd, so different keys keep different products and only their
    // top bits can clash. Two keywords with the same length and the same first, second and last
    // letters would clash under every factor, and the search could not succeed.
    for (uint32_t factor = 0x9E3779B1u;; factor += 2) {
        std::array<bool, Slots> taken{};
        bool clash = false;
        for (std::string_view w : Keywords) {
            size_t slot = Slot(Key(w), factor);
            clash = clash || taken[slot];
            taken[slot] = true;
        }
        if (!clash) return factor;
    }
}
constexpr uint32_t Factor = FindFactor();

// Slot -> keyword token code + 1; 0 for an empty slot.
constexpr std::array<uint8_t, Slots> MakeTable() {
    std::array<uint8_t, Slots> table{};
    // The added 1 keeps PROGRAM, whose code is 0, apart from an empty slot: it is stored as 1, and
    // ABS as 62.
    for (size_t k = 0; k < Keywords.size(); ++k)
        table[Slot(Key(Keywords[k]), Factor)] = static_cast<uint8_t>(k + 1);
    return table;
}
constexpr std::array<uint8_t, Slots> Table = MakeTable();

// A longer keyword needs this raised, or MatchKeyword turns it away before hashing.
constexpr size_t LongestKeyword = 14; // IMPLEMENTATION

} // namespace

// The context must be 0 to 7, as Masks is indexed without a range check. "IN" has code 2: context
// 6 has that bit set and yields Token::IN, while in context 4 the word is an Identifier.
Token MatchKeyword(std::string_view word, int context) {
    if (word.size() < 2 || word.size() > LongestKeyword) return Token::Identifier;
    const uint8_t entry = Table[Slot(Key(word), Factor)];
    if (entry == 0) return Token::Identifier;
    const size_t k = entry - 1u;
    // Other words can land on a keyword's slot, so the spelling has the last say; the cheaper bit
    // test comes first.
    if (!(Masks[static_cast<size_t>(context)] >> k & 1u) || Keywords[k] != word)
        return Token::Identifier;
    return static_cast<Token>(k);
}

std::string_view KeywordText(Token t) {
    auto i = static_cast<size_t>(t);
    return i < Keywords.size() ? Keywords[i] : std::string_view();
}

std::span<const Token> KeywordSet(int context) {
    // Unlike the lookup in MatchKeyword, at() throws std::out_of_range for a context outside 0 to
    // 7, a negative one included.
    return Sets.at(static_cast<size_t>(context));
}

} // namespace velkaro
