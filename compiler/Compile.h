// The compile entry: what the editor and the command line call, and what they get back. The
// sources come through a provider (a file, the editor's lines, one text); a compile error comes
// back as a CompilerException with its notes, a unit checked on its own as UnitChecked, and a
// failure that is not about the text as a GeneralError. Nothing else of the compiler is needed
// to call it.
#pragma once

#include "compiler/Files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

class OpenSources;
struct WordSite;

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
    // While the error is inside the compiler: the word it was raised at, when it may be a word
    // the writer meant otherwise. The compile entry chooses the notes about it once the error
    // is caught, and clears this.
    std::shared_ptr<const WordSite> Word;
};

// A unit given to the compiler on its own: its interface compiled without an error (at the
// IMPLEMENTATION keyword; nothing of it is a movie).
class UnitChecked : public CompilerException {
  public:
    UnitChecked(int line, int column, std::string fileName)
        : CompilerException(line, column, std::move(fileName), "Unit is ok") {}
};

// A failure that is not about the source text (a file that cannot be opened or written). The
// note, when there is one, says why in plain words ("it is a folder").
class GeneralError : public std::runtime_error {
  public:
    explicit GeneralError(const std::string& message, std::string note = std::string())
        : std::runtime_error(message), Note(std::move(note)) {}
    std::string Note;
};

// How a source's bytes are taken: as UTF-8 when the whole text is valid UTF-8 (strictly: no
// overlong forms, no surrogates, nothing above U+10FFFF; a byte-order mark is UTF-8 too), else
// as Windows-1252, the code page sources of this language were written in. The editor opens
// files by the same rule, so the compiler reads the characters the editor shows.
enum class SourceEncoding : uint8_t { Utf8, Windows1252 };
bool IsUtf8(std::string_view text);
// The same check over a text given in pieces (a sequence may be cut between two).
class Utf8Check {
  public:
    void Feed(std::string_view bytes);
    bool Valid() const { return valid_ && pending_ == 0; } // of the pieces fed so far, whole
    bool Failed() const { return !valid_; }                // whatever comes next

  private:
    bool valid_ = true;
    int pending_ = 0;          // continuation bytes still to come
    unsigned char low_ = 0x80; // the range of the next one
    unsigned char high_ = 0xBF;
};
inline SourceEncoding EncodingOf(std::string_view text) {
    return IsUtf8(text) ? SourceEncoding::Utf8 : SourceEncoding::Windows1252;
}
// The character of a Windows-1252 byte. The five bytes the code page leaves undefined (81, 8D,
// 8F, 90, 9D) stand for the control characters of their value, so that every byte has a
// character and every such text comes back byte for byte.
char32_t Windows1252Character(unsigned char byte);
std::string Windows1252ToUtf8(std::string_view text);
// The Windows-1252 byte of a character, or none; and the bytes of a UTF-8 text, none when it is
// no UTF-8 or holds a character the code page lacks.
std::optional<unsigned char> Windows1252Byte(char32_t c);
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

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
    // The encoding of the whole text (see SourceEncoding), found when first asked (only a
    // double-quoted string with a non-ASCII byte asks); none when the provider cannot tell.
    std::optional<SourceEncoding> Encoding() {
        if (!encodingKnown_) {
            encoding_ = WholeTextEncoding();
            encodingKnown_ = true;
        }
        return encoding_;
    }
    std::string FileName; // shown in diagnostics; for the main file, the base of the movie's name
    // The whole text once more, for the notes after an error (they quote it and look further
    // on in it); empty when the provider cannot give it again.
    virtual std::string WholeText() { return std::string(); }

  protected:
    virtual std::optional<SourceEncoding> WholeTextEncoding() { return std::nullopt; }

  private:
    std::string block_;
    std::optional<SourceEncoding> encoding_;
    bool encodingKnown_ = false;
};

// A file on disk, read a block at a time (a large file is never held whole). Byte 26 (Ctrl-Z)
// also ends the text. A file with a NUL byte, or longer than MaxFileBytes, is refused.
class TFileProvider : public TSourceProvider {
  public:
    explicit TFileProvider(const std::string& fileName);
    bool EndOfText() override;
    char NextChar() override;
    std::string_view ReadBlock() override;
    std::string WholeText() override; // reads the file once more

  protected:
    std::optional<SourceEncoding> WholeTextEncoding() override; // reads the file once more

  private:
    static constexpr size_t BlockSize = 65536;
    void Fill(); // once the block is used up: the next one, or none at the end of the text
    [[noreturn]] void Refuse(const std::string& why) const; // "Cannot open file NAME"

    ReadingFile file_;
    std::unique_ptr<char[]> block_ = std::make_unique<char[]>(BlockSize);
    size_t position_ = 0; // the unread characters are block_[position_, size_)
    size_t size_ = 0;
    size_t read_ = 0;    // the bytes of text read so far
    bool ended_ = false; // the end of the file or a Ctrl-Z has been read
};

// The line list of the current editor tab: each line is delivered followed by CR LF.
class TStringsProvider : public TSourceProvider {
  public:
    TStringsProvider(std::string fileName, std::vector<std::string> lines);
    bool EndOfText() override;
    char NextChar() override;
    std::string_view ReadBlock() override;
    std::string WholeText() override;

  protected:
    std::optional<SourceEncoding> WholeTextEncoding() override;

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
    std::string WholeText() override { return text_; }

  protected:
    std::optional<SourceEncoding> WholeTextEncoding() override;

  private:
    std::string text_;
    size_t position_ = 0;
};

struct CompileOptions {
    std::vector<std::string> UnitFolders; // searched after the main source's folder
    std::string ExecutablePath;           // locates the units folder; empty: this process
    const OpenSources* Sources = nullptr; // the editor's tabs, when there is an editor
    std::string OutputPath;               // the movie file; empty: beside the main source
    bool CheckOnly = false; // stop after code generation and the checks of assembly: no movie
    // Build the movie with run-time checks: the first time a place reads undefined (a variable,
    // a field, a property, an array element) or calls what is no function, it traces
    // FILE:LINE:COL: warning: NAME is undefined (or: NAME is not a method of this object).
    // Without them every movie is what it always was.
    bool Checks = false;
    // Threads that compress the movie and its bitmaps (0: as many as the machine runs at once);
    // the movie is the same whatever their number.
    unsigned DeflateThreads = 0;
};

struct CompileResult {
    std::string Movie;       // the movie file's bytes (empty for a unit, or when only checking)
    std::string OutputFile;  // where the movie is written
    std::string ProgramName; // the name in the program header, as written
};

// Compiles the main file, given as the editor's lines; writes the movie when write is set.
// Raises CompilerException for compile errors (UnitChecked for a unit that compiled) and
// GeneralError for file failures.
CompileResult CompileMovie(const std::string& fileName, const std::vector<std::string>& lines,
                           bool write, const CompileOptions& options = {});
// The same over a text, or over the file on disk.
CompileResult CompileText(const std::string& fileName, std::string text, bool write,
                          const CompileOptions& options = {});
CompileResult CompileFile(const std::string& fileName, bool write,
                          const CompileOptions& options = {});

} // namespace velkaro
