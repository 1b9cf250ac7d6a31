// Where a word that names nothing at its use is declared further down its file: the source is
// read again with the lexer, and a small scan of the declaration parts finds the outer-level
// declarations (the language has no forward declarations, so moving one above is the cure).
#include "compiler/Compilation.h"
#include "compiler/Notes.h"

namespace velkaro {

namespace {

bool IsWord(Token t) {
    return t <= Token::ABS || IsWordToken(t);
}

bool After(TokenPlace place, TokenPlace than) {
    return place.Line > than.Line || (place.Line == than.Line && place.Column > than.Column);
}

// The scan's state: the declaration section it is in and what the next word may declare.
class DeclarationScan {
  public:
    DeclarationScan(const std::string& word, TokenPlace after) : word_(word), after_(after) {}

    // Takes the next token; answers the line of the declaration once it is found.
    int Take(const TParser& p) {
        const Token t = p.Current;
        int found = 0;
        if (t == Token::LParen && routineName_ && depth_ == 0) found = Punctuation(t);
        if (t == Token::LParen) ++parentheses_;
        if (parentheses_ > 0) { // parameter lists, argument lists, constant values
            if (t == Token::RParen) --parentheses_;
            previous_ = t;
            return found;
        }
        if (IsWord(t))
            found = Word(p);
        else if (depth_ == 0)
            found = Punctuation(t);
        previous_ = t;
        return found;
    }

    bool Ended() const { return ended_; }

  private:
    enum class Section : uint8_t { None, Var, Type, Const };

    int Word(const TParser& p) {
        const std::string& w = p.Value;
        if (depth_ > 0) {
            if (w == "BEGIN" || w == "CASE" || w == "RECORD" || w == "TRY") ++depth_;
            if (w == "END" && --depth_ == 0 && inRoutine_) inRoutine_ = false;
            return 0;
        }
        if (w == "IMPLEMENTATION") ended_ = true;
        if (w == "PROCEDURE" || w == "FUNCTION" || w == "CONSTRUCTOR") {
            // a procedure type (TEvent = procedure of object) declares no routine
            if (previous_ == Token::Equal || previous_ == Token::Colon) return 0;
            section_ = Section::None;
            heading_ = true;
            inRoutine_ = true;
            return 0;
        }
        if (heading_) {
            heading_ = false;
            routineName_ = true; // a routine unless a '.' follows (Class.Method)
            routineAt_ = p.Here();
            routineWord_ = w;
            return 0;
        }
        if (routineName_) routineName_ = false;
        if (w == "EXTERNAL" && inRoutine_ && section_ == Section::None) {
            inRoutine_ = false; // a routine without a body
            return 0;
        }
        if (w == "VAR" || w == "TYPE" || w == "CONST") {
            section_ = w == "VAR" ? Section::Var : w == "TYPE" ? Section::Type : Section::Const;
            name_ = true;
            return 0;
        }
        if (w == "BEGIN" || w == "CLASS" || w == "RECORD" || w == "CASE") {
            if (w == "BEGIN") section_ = Section::None;
            ++depth_;
            return 0;
        }
        if (name_ && section_ != Section::None) {
            name_ = false;
            if (!inRoutine_ && w == word_ && After(p.Here(), after_)) return p.TokenLine;
        }
        return 0;
    }

    // After a routine's name: '(' (counted before), ':' or ';' make it a routine of its own, a
    // '.' the definition of a method.
    int Punctuation(Token t) {
        if (routineName_) {
            routineName_ = false;
            if (t != Token::Dot && routineWord_ == word_ && After(routineAt_, after_))
                return routineAt_.Line;
        }
        if (t == Token::Semicolon || (t == Token::Comma && section_ == Section::Var))
            name_ = section_ != Section::None;
        return 0;
    }

    const std::string& word_;
    const TokenPlace after_;
    Token previous_ = Token::Semicolon;
    int depth_ = 0;       // BEGIN, CASE, CLASS ... up to their END
    int parentheses_ = 0; // inside ( )
    Section section_ = Section::None;
    bool name_ = false;        // the next word is a name the section declares
    bool heading_ = false;     // the next word names a routine (or a class, for a method)
    bool routineName_ = false; // the word before is a routine's name, unless '.' follows
    bool inRoutine_ = false;   // from a routine's heading to the end of its body
    bool ended_ = false;
    TokenPlace routineAt_;
    std::string routineWord_;
};

} // namespace

int DeclaredBelow(const std::vector<std::string>& lines, const std::string& upperWord,
                  TokenPlace after) {
    if (lines.empty()) return 0;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    CompileOptions options;
    Compilation scratch(options);
    try {
        TParser p(scratch, std::make_unique<TStringProvider>("", std::move(text)));
        DeclarationScan scan(upperWord, after);
        for (;;) {
            p.NextToken();
            if (p.Current == Token::Directive) { // its text is no token
                while (p.ReadChar() != '}') {
                }
                continue;
            }
            if (int line = scan.Take(p)) return line;
            if (scan.Ended()) return 0;
        }
    } catch (const std::exception&) {
        // the end of the text, or a token the lexer refuses: nothing further is declared
    }
    return 0;
}

} // namespace velkaro
