// Token codes and the keyword set of each parser context.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace velkaro {

enum class Token : uint8_t {
    // keywords
    PROGRAM = 0,
    USES,
    IN,
    UNIT,
    INTERFACE,
    IMPLEMENTATION,
    VAR,
    TYPE,
    CONST,
    BEGIN,
    END,
    PROCEDURE,
    FUNCTION,
    EXTERNAL,
    CLASS,
    CONSTRUCTOR,
    AS,
    PROPERTY,
    NIL,
    DIV,
    MOD,
    TRUE,
    FALSE,
    IF,
    THEN,
    FOR,
    TO,
    DOWNTO,
    DO,
    ARRAY,
    OF,
    OBJECT,
    INHERITED,
    SELF,
    CASE,
    ELSE,
    REPEAT,
    UNTIL,
    WHILE,
    OR,
    AND,
    XOR,
    NOT,
    SHL,
    SHRI,
    SHR,
    EXIT,
    INTTOSTR,
    FLOATTOSTR,
    TRUNC,
    SORT,
    COPY,
    LENGTH,
    ORD,
    CHR,
    INC,
    DEC,
    TRACE,
    BOOLTOSTR,
    HIGH,
    LOW,
    ABS,
    // words that name a symbol (LastSymbol holds it)
    TypeName = 62,
    VariableName,
    ParameterName,
    PropertyName,
    MethodName,
    ClassName = 68,
    ConstantName,
    // punctuation and literals
    Equal = 70,
    Greater,
    Less,
    GreaterEqual,
    LessEqual,
    NotEqual,
    Plus,
    Minus,
    Star,
    Slash,
    DotDot,
    Assign,
    Comma,
    Colon,
    Semicolon,
    Dot,
    LParen,
    RParen,
    LBracket,
    RBracket,
    String = 90,
    Number = 91,
    Identifier = 93,
    LineComment,
    LBrace,
    RBrace,
    LParenStar = 97,
    Directive = 99,
    ShiftLeft = 100,
    ShiftRight,
    ShiftRightUnsigned,
    // Only a query's text holds it: the place the query asks about (compiler/QueryProbe.h).
    QueryMark = 103,
};

// A word: one that names nothing (Identifier) or one that names a symbol.
constexpr bool IsWordToken(Token t) {
    return t == Token::Identifier || (t >= Token::TypeName && t <= Token::ConstantName);
}

constexpr int KeywordContexts = 8;

// The keyword contexts the parsing routines set.
namespace Context {
constexpr uint8_t Header = 0;        // program and unit headers, declaration parts
constexpr uint8_t Declaration = 2;   // type declarations, the type of a constant
constexpr uint8_t Type = 3;          // the type after ':'
constexpr uint8_t ClassBody = 4;     // external and user class bodies
constexpr uint8_t Parameters = 5;    // parameter lists and definition headings
constexpr uint8_t Statements = 6;    // main block and routine bodies
constexpr uint8_t ConstantValue = 7; // the value of a constant
} // namespace Context

// The spelling of a keyword token (empty for other tokens).
std::string_view KeywordText(Token t);

// The keywords of a context (context 0 also takes those of context 1).
std::span<const Token> KeywordSet(int context);

// The keyword token that a word (upper-cased) is in the context, or Token::Identifier when it is
// none there.
Token MatchKeyword(std::string_view word, int context);

} // namespace velkaro
