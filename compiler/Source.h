// Character input with line and column tracking, and the compile errors it raises.
#pragma once

#include "compiler/Compile.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

constexpr char EndMarker = 27; // the look-ahead once the text is exhausted

// Where a token starts.
struct TokenPlace {
    int Line = 0;
    int Column = 0;
    bool operator==(const TokenPlace&) const = default;
};

// Reads a provider one character at a time; raises every compile error.
class TSource {
  public:
    explicit TSource(std::unique_ptr<TSourceProvider> provider);
    virtual ~TSource() = default;
    TSource(const TSource&) = delete;
    TSource& operator=(const TSource&) = delete;

    // Consumes the look-ahead and loads the next character, keeping line and column of the new
    // look-ahead: CR LF, lone CR and lone LF each end one line.
    char ReadChar() {
        if (LookAhead == EndMarker) EndOfTextError();
        char result = LookAhead;
        RawText += result;
        Previous = result;
        LoadNext();
        return result;
    }
    bool AcceptChar(char c);
    // Raises the compile error at the current token, with the notes the site gives (a site
    // that knows the cause). Notes about the word at the error come from TParser::WordError.
    [[noreturn]] void Error(const std::string& message) const;
    [[noreturn]] void Error(const std::string& message, std::vector<Note> notes) const;
    // A note at the current token.
    Note NoteHere(std::string text) const;

    std::string StringConst(char quote = '\'');
    std::string AsciiChar();
    int32_t StrToInt(std::string_view text) const;
    int BitsCount(std::string_view digits) const;

    const std::string& FileName() const { return provider_->FileName; }
    // How many characters of the text have been read (the look-ahead among them).
    std::size_t TextRead() const { return blocksRead_ - static_cast<std::size_t>(end_ - next_); }
    TSourceProvider& Provider() { return *provider_; }

    int Line = 1;         // line of the look-ahead, from 1
    int Column = 0;       // column of the look-ahead, from 1; 0 while it is a LF
    std::string RawText;  // characters consumed since the current token began
    char Previous = 0;    // the character most recently consumed
    char LookAhead = ' '; // next character, EndMarker at the end
    std::string Value;    // value text of the current token
    int TokenLine = 1;    // where the current token starts: errors are reported here
    int TokenColumn = 1;
    TokenPlace Here() const { return {TokenLine, TokenColumn}; }

  protected:
    // Called when an error (the end of the text included) is about to stop the compilation.
    virtual void Stopping() const {}
    // What the notes step is told about the end of the text met inside a construct (the
    // parser knows the block it was in); none by default.
    virtual std::shared_ptr<const WordSite> EndOfTextSite() const { return nullptr; }
    // Called by the lexer when a token begins: clears its texts and records its position.
    void BeginToken() {
        RawText.clear();
        Value.clear();
        TokenLine = Line;
        TokenColumn = Column;
    }
    // Consumes the blanks (the characters up to the space) before a token as ReadChar would,
    // without keeping them in RawText (the token that follows clears it anyway).
    void SkipBlanks() {
        while (static_cast<unsigned char>(LookAhead) <= 32) {
            if (LookAhead == EndMarker) EndOfTextError();
            Previous = LookAhead;
            LoadNext();
        }
    }

    // The characters of the provider's current block from the look-ahead on (the look-ahead
    // first); empty at the end of the text. Valid until the block is used up.
    std::string_view Pending() const {
        if (!next_) return {};
        return {next_ - 1, static_cast<size_t>(end_ - next_) + 1};
    }
    // Consumes the first n characters of Pending() (n >= 1) as n ReadChar calls would, but
    // leaves RawText to the caller. None of them may end a line or be the end marker: the
    // lexer takes words this way.
    void Skip(size_t n) {
        next_ += n - 1;
        Previous = next_[-1];
        Column += static_cast<int>(n - 1);
        LoadNext();
    }

  private:
    [[noreturn]] void EndOfTextError() const;
    char NextBlock(); // the first character of the provider's next block, or EndMarker
    // Loads the look-ahead after Previous was consumed, keeping its line and column: CR LF,
    // lone CR and lone LF each end one line.
    void LoadNext() {
        LookAhead = next_ != end_ ? *next_++ : NextBlock();
        if (LookAhead == '\n') {
            ++Line;
            Column = 0;
        } else {
            if (Previous == '\r') {
                ++Line;
                Column = 0;
            }
            ++Column;
        }
    }

    std::unique_ptr<TSourceProvider> provider_;
    const char* next_ = nullptr; // the rest of the provider's current block
    const char* end_ = nullptr;
    std::size_t blocksRead_ = 0; // the characters of the blocks so far
};

} // namespace velkaro
