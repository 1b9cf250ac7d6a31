// Character input with line and column tracking, and the compile error it raises.
#pragma once

#include "compiler/Files.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

// A remark that follows a compile error: what the compiler knows about the cause and what to
// write instead, at a position of its own (often that of the error).
struct Note {
    int Line = 0;
    int Column = 0;
    std::string FileName;
    std::string Text;
    bool operator==(const Note&) const = default;
};

// A compile error: message, position of the offending token and the file it is in, and the
// notes that explain it (shown after the message, never part of it).
class CompilerException : public std::runtime_error {
  public:
    CompilerException(int line, int column, std::string fileName, const std::string& message,
                      std::vector<Note> notes = {})
        : std::runtime_error(message), Line(line), Column(column), FileName(std::move(fileName)),
          Notes(std::move(notes)) {}
    int Line;
    int Column;
    std::string FileName;
    std::vector<Note> Notes;
};

// A failure that is not about the source text (a file that cannot be opened or written). The
// note, when there is one, says why in plain words ("it is a folder").
class GeneralError : public std::runtime_error {
  public:
    explicit GeneralError(const std::string& message, std::string note = std::string())
        : std::runtime_error(message), Note(std::move(note)) {}
    std::string Note;
};

// Where a source's characters come from: one at a time, or in blocks (the reader's way).
class TSourceProvider {
  public:
    explicit TSourceProvider(std::string fileName) : FileName(std::move(fileName)) {}
    virtual ~TSourceProvider() = default;
    virtual bool EndOfText() = 0;
    virtual char NextChar() = 0;
    // The next characters, as many as come at once; empty at the end of the text. The block
    // stays valid until the next call. By default it gathers NextChar's characters.
    virtual std::string_view ReadBlock();
    std::string FileName; // shown in diagnostics; for the main file, the base of the movie's name

  private:
    std::string block_;
};

// A file on disk, read a block at a time (a large file is never held whole). Byte 26 (Ctrl-Z)
// also ends the text.
class TFileProvider : public TSourceProvider {
  public:
    explicit TFileProvider(const std::string& fileName);
    bool EndOfText() override;
    char NextChar() override;
    std::string_view ReadBlock() override;

  private:
    static constexpr size_t BlockSize = 65536;
    void Fill(); // once the block is used up: the next one, or none at the end of the text

    ReadingFile file_;
    std::unique_ptr<char[]> block_ = std::make_unique<char[]>(BlockSize);
    size_t position_ = 0; // the unread characters are block_[position_, size_)
    size_t size_ = 0;
    bool ended_ = false; // the end of the file or a Ctrl-Z has been read
};

// The line list of the current editor tab: each line is delivered followed by CR LF.
class TStringsProvider : public TSourceProvider {
  public:
    TStringsProvider(std::string fileName, std::vector<std::string> lines);
    bool EndOfText() override;
    char NextChar() override;
    std::string_view ReadBlock() override;

  private:
    std::vector<std::string> lines_;
    size_t lineIndex_ = 0;
    std::string current_;
    size_t position_ = 0; // 0-based index into current_
};

// One text (another open tab).
class TStringProvider : public TSourceProvider {
  public:
    TStringProvider(std::string fileName, std::string text);
    bool EndOfText() override;
    char NextChar() override;
    std::string_view ReadBlock() override;

  private:
    std::string text_;
    size_t position_ = 0;
};

constexpr char EndMarker = 27; // the look-ahead once the text is exhausted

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
    // Raises the compile error at the current token, with the notes ErrorNotes finds for it.
    [[noreturn]] void Error(const std::string& message) const;
    // Raises it with these notes (a site that knows more than the current token tells).
    [[noreturn]] void Error(const std::string& message, std::vector<Note> notes) const;
    // A note at the current token.
    Note NoteHere(std::string text) const;

    std::string StringConst();
    std::string AsciiChar();
    int32_t StrToInt(std::string_view text) const;
    int BitsCount(std::string_view digits) const;

    const std::string& FileName() const { return provider_->FileName; }
    TSourceProvider& Provider() { return *provider_; }

    int Line = 1;         // line of the look-ahead, from 1
    int Column = 0;       // column of the look-ahead, from 1; 0 while it is a LF
    std::string RawText;  // characters consumed since the current token began
    char Previous = 0;    // the character most recently consumed
    char LookAhead = ' '; // next character, EndMarker at the end
    std::string Value;    // value text of the current token
    int TokenLine = 1;    // where the current token starts: errors are reported here
    int TokenColumn = 1;

  protected:
    // The notes a plain Error(message) carries; the compiler looks at its current token.
    virtual std::vector<Note> ErrorNotes(const std::string& message) const;
    // Called when an error (the end of the text included) is about to stop the compilation.
    virtual void Stopping() const {}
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
};

} // namespace velkaro
