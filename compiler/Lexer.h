// The lexer: turns a source's characters into tokens, one token of look-ahead, with
// reserved words that depend on the parser context and words classified by symbol lookup.
#pragma once

#include "compiler/Source.h"
#include "compiler/Tokens.h"

#include <cstdint>

namespace velkaro {

class Compilation;
class TSymbol;
class TClass;
struct ErrorCause;
enum class SymbolKind : uint8_t;

// The block a statement stands in: the keyword that opened it and where (none outside any).
struct TBlock {
    Token Opener = Token::Identifier;
    TokenPlace At;
};

class TParser : public TSource {
  public:
    TParser(Compilation& compilation, std::unique_ptr<TSourceProvider> provider);

    virtual void NextToken();
    void ReadToken();
    bool SkipToken(Token t);
    void DropToken(Token t);
    void DropIdent(const std::string& word);
    std::string GetIdent();
    int32_t GetInteger();

    // Symbol lookups over the current token's value text.
    bool FindSymbol(TSymbol* list);
    bool CheckScope(TSymbol* owner);
    TSymbol* SkipName(TSymbol* list);
    TSymbol* InheritedSymbol(TClass* cls);
    TSymbol* SkipMember(TClass* cls);

    // Sets the keyword context for the lifetime of the guard, then restores the previous one.
    class ContextGuard {
      public:
        ContextGuard(TParser& parser, uint8_t context) : parser_(parser), saved_(parser.Context) {
            parser.Context = context;
        }
        ~ContextGuard() { parser_.Context = saved_; }
        ContextGuard(const ContextGuard&) = delete;
        ContextGuard& operator=(const ContextGuard&) = delete;

      private:
        TParser& parser_;
        uint8_t saved_;
    };

    Token Current = Token::Identifier;
    uint8_t Context = 0;
    Compilation& C;

    // The token before the current one and whether the current one follows it without a gap,
    // for the notes that explain an error by what was written just before it. PreviousValue is
    // kept only when that token was a word naming nothing (Identifier): the notes read no other.
    Token PreviousToken = Token::Identifier;
    std::string PreviousValue;
    int PreviousLine = 0;
    int PreviousColumn = 0;
    bool Touching = false;

    // Raises the compile error at the current token, which may be a word the writer meant
    // otherwise (an unknown or misspelt name, a word of another Pascal, an exponent): the word
    // goes with the error, and the notes about it are chosen once the error is caught. The
    // notes given stand when none is found about the word.
    [[noreturn]] void WordError(const std::string& message) const;
    [[noreturn]] void WordError(const std::string& message, std::vector<Note> notes) const;
    // A word error whose place knows more of its cause (Notes.h, ErrorCause).
    [[noreturn]] void Fault(const std::string& message, const ErrorCause& cause) const;
    // "Unexpected token": the current token is not the one required.
    [[noreturn, gnu::cold]] void Unexpected(Token expected) const;

    // The block the statements being read stand in, for the notes about a missing END.
    TBlock Block;
    // Set when a call that takes no member is followed by '.': that place and the routine.
    TokenPlace ResultDot;
    const TSymbol* ResultOf = nullptr;

    // Opens a block (BEGIN, REPEAT, CASE ...) at the current token while it lives.
    class BlockGuard {
      public:
        explicit BlockGuard(TParser& parser) : parser_(parser), saved_(parser.Block) {
            parser.Block = {parser.Current, parser.Here()};
        }
        ~BlockGuard() { parser_.Block = saved_; }
        BlockGuard(const BlockGuard&) = delete;
        BlockGuard& operator=(const BlockGuard&) = delete;

      private:
        TParser& parser_;
        TBlock saved_;
    };

  protected:
    void Stopping() const override;
    std::shared_ptr<const WordSite> EndOfTextSite() const override;

  private:
    [[noreturn, gnu::cold]] void UnknownSymbol(char c) const;
    void SkipComments();
    void KeepPreviousValue();
    void WordToken();
    void NumberToken();
    void HexaToken();
    void StringToken();
    void UTF8Token();
    std::string InUtf8(const std::string& text);
    void RefuseNullCharacter();
    void SymbolToken();
    void ResolveWord(uint64_t key); // key: NameKey(Value)
    bool CheckScope(TSymbol* owner, uint64_t key);
    void SetSymbolKind(TSymbol* symbol);
    void SetSymbolKind(SymbolKind kind);
    bool Found(TSymbol* symbol);
    TSymbol* SkipOwnMember(TClass* cls);
    TSymbol* AncestorMember(TClass* cls, TClass* lacking);
};

} // namespace velkaro
