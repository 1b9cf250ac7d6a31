// The character classes of source text, shared by the reader, the lexer and the directives.
// Only ASCII letters and digits count: bytes above 127 belong to no class.
#pragma once

namespace velkaro {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// A character that can start an identifier or a directive name.
constexpr bool IsWordStart(char c) {
    return IsLetter(c) || c == '_';
}
// A character that can continue an identifier.
constexpr bool IsWordChar(char c) {
    return IsWordStart(c) || IsDigit(c);
}
constexpr char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// For every byte: its upper case when it can continue an identifier, else 0. One look-up
// tells the lexer both whether a word goes on and what it adds to the word's value.
inline constexpr auto WordUpper = [] {
    struct {
        char Of[256] = {};
    } table;
    for (int c = 0; c < 256; ++c)
        if (IsWordChar(static_cast<char>(c))) table.Of[c] = Upper(static_cast<char>(c));
    return table;
}();

} // namespace velkaro
