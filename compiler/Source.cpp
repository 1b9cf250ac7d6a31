#include "compiler/Source.h"

#include "compiler/Characters.h"
#include "compiler/Files.h"

#include <charconv>
#include <cstring>

namespace velkaro {

// ---- providers ----

TFileProvider::TFileProvider(const std::string& fileName) : TSourceProvider(fileName) {
    std::string why;
    if (!file_.Open(fileName, why)) Refuse(why);
    if (file_.Size() > MaxFileBytes) Refuse(TooLargeProblem(MaxFileBytes));
    Fill();
}

void TFileProvider::Refuse(const std::string& why) const {
    throw GeneralError("Cannot open file " + FileName, FileName + ": " + why);
}

// A NUL byte is never in a text: a file that has one is refused, as is a file longer than
// MaxFileBytes (a device that never ends stops there).
void TFileProvider::Fill() {
    position_ = size_ = 0;
    if (ended_) return;
    std::string why;
    const long n = file_.Read(block_.get(), BlockSize, why);
    if (n < 0) Refuse(why);
    const auto* end =
        static_cast<const char*>(std::memchr(block_.get(), 26, static_cast<size_t>(n)));
    size_ = end ? static_cast<size_t>(end - block_.get()) : static_cast<size_t>(n);
    if (std::memchr(block_.get(), 0, size_)) Refuse("it is not a text file");
    read_ += size_;
    if (read_ > MaxFileBytes) Refuse(TooLargeProblem(MaxFileBytes));
    if (n == 0 || end) {
        ended_ = true;
        file_.Close();
    }
}

bool TFileProvider::EndOfText() {
    // Asking for the end may itself read the next block, which overwrites the one handed out
    // before.
    if (position_ == size_) Fill();
    return position_ == size_;
}

char TFileProvider::NextChar() {
    if (EndOfText()) throw GeneralError("Unexpected end of file");
    return block_[position_++];
}

// The file once more, a block at a time; none when it can no longer be read.
std::optional<SourceEncoding> TFileProvider::WholeTextEncoding() {
    ReadingFile again;
    std::string why;
    if (!again.Open(FileName, why)) return std::nullopt;
    auto block = std::make_unique<char[]>(BlockSize);
    Utf8Check check;
    for (;;) {
        const long n = again.Read(block.get(), BlockSize, why);
        if (n < 0) return std::nullopt;
        if (n == 0 || check.Failed()) break;
        check.Feed(std::string_view(block.get(), static_cast<size_t>(n)));
    }
    return check.Valid() ? SourceEncoding::Utf8 : SourceEncoding::Windows1252;
}

std::string TFileProvider::WholeText() {
    std::string text, why;
    if (!ReadWholeFile(FileName, text, why)) return std::string();
    return text;
}

std::string_view TSourceProvider::ReadBlock() {
    block_.clear();
    // The 4096 limit keeps a long text from being gathered in one piece; a provider that can hand
    // out its own storage overrides this and avoids the copy.
    while (block_.size() < 4096 && !EndOfText())
        block_ += NextChar();
    return block_;
}

std::string_view TFileProvider::ReadBlock() {
    if (position_ == size_) Fill();
    std::string_view block(block_.get() + position_, size_ - position_);
    // The whole remainder counts as consumed, so the next call refills the buffer that this view
    // points into.
    position_ = size_;
    return block;
}

TStringsProvider::TStringsProvider(std::string fileName, std::vector<std::string> lines)
    : TSourceProvider(std::move(fileName)), lines_(std::move(lines)) {
    if (!lines_.empty()) current_ = lines_[0] + "\r\n";
}

bool TStringsProvider::EndOfText() {
    // The text ends when the last line, including its CR LF, is used up. An empty list ends at
    // once, while a list with one empty line still delivers CR LF.
    return lines_.empty() || (lineIndex_ + 1 >= lines_.size() && position_ >= current_.size());
}

char TStringsProvider::NextChar() {
    while (position_ >= current_.size()) {
        // Adding 1 to the index, instead of subtracting 1 from the size, keeps the test right for
        // an empty list, where the subtraction would wrap around.
        if (lineIndex_ + 1 >= lines_.size()) throw GeneralError("Unexpected end of file");
        current_ = lines_[++lineIndex_] + "\r\n";
        position_ = 0;
    }
    return current_[position_++];
}

std::string_view TStringsProvider::ReadBlock() {
    while (position_ >= current_.size()) {
        if (lineIndex_ + 1 >= lines_.size()) return {};
        current_ = lines_[++lineIndex_] + "\r\n";
        position_ = 0;
    }
    std::string_view block(current_.data() + position_, current_.size() - position_);
    position_ = current_.size();
    return block;
}

std::optional<SourceEncoding> TStringsProvider::WholeTextEncoding() {
    Utf8Check check;
    for (const std::string& line : lines_) {
        check.Feed(line);
        check.Feed("\r\n");
    }
    return check.Valid() ? SourceEncoding::Utf8 : SourceEncoding::Windows1252;
}

std::string TStringsProvider::WholeText() {
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\r\n";
    return text;
}

TStringProvider::TStringProvider(std::string fileName, std::string text)
    : TSourceProvider(std::move(fileName)), text_(std::move(text)) {}

bool TStringProvider::EndOfText() {
    return position_ >= text_.size();
}

char TStringProvider::NextChar() {
    if (EndOfText()) throw GeneralError("Unexpected end of file");
    return text_[position_++];
}

std::string_view TStringProvider::ReadBlock() {
    // The whole text goes out as one block; the next call gives a view of length zero, which the
    // reader takes as the end.
    std::string_view block(text_.data() + position_, text_.size() - position_);
    position_ = text_.size();
    return block;
}

std::optional<SourceEncoding> TStringProvider::WholeTextEncoding() {
    return EncodingOf(text_);
}

// ---- the reader ----

TSource::TSource(std::unique_ptr<TSourceProvider> provider) : provider_(std::move(provider)) {
    // LookAhead starts as a blank that is not part of the text. Consuming it loads the first real
    // character and moves Column from 0 to 1, and the blank is then cleared from RawText.
    ReadChar();
    RawText.clear();
    TokenLine = Line;
    TokenColumn = Column;
}

void TSource::EndOfTextError() const {
    Stopping();
    // The end-of-text error is reported at the marker itself.
    CompilerException error(Line, Column, FileName(), "Unexpected end of file");
    error.Word = EndOfTextSite();
    throw error;
}

char TSource::NextBlock() {
    std::string_view block = provider_->ReadBlock();
    if (block.empty()) {
        next_ = end_ = nullptr;
        return EndMarker;
    }
    next_ = block.data() + 1;
    end_ = block.data() + block.size();
    blocksRead_ += block.size();
    return block[0];
}

bool TSource::AcceptChar(char c) {
    if (LookAhead != c) return false;
    ReadChar();
    return true;
}

// (One overload without notes: a call site of an error stays small, which keeps the parser's
// hot paths as they were compiled.)
void TSource::Error(const std::string& message) const {
    Error(message, {});
}

void TSource::Error(const std::string& message, std::vector<Note> notes) const {
    Stopping();
    throw CompilerException(TokenLine, TokenColumn, FileName(), message, std::move(notes));
}

Note TSource::NoteHere(std::string text) const {
    return Note{TokenLine, TokenColumn, FileName(), std::move(text)};
}

// 'text' with '' standing for one quote (or "text" with ""); the look-ahead is the opening quote.
std::string TSource::StringConst(char quote) {
    ReadChar();
    std::string value;
    for (;;) {
        char c = LookAhead;
        if (c == '\r' || c == '\n') Error("Open string");
        if (c == quote) {
            ReadChar();
            if (LookAhead != quote) return value;
            ReadChar();
            value += quote;
        } else {
            value += ReadChar();
        }
    }
}

// #n or #$hh: one character given by its code; the look-ahead is the '#'.
std::string TSource::AsciiChar() {
    ReadChar();
    std::string digits;
    if (LookAhead == '$') {
        // The first pass takes the '$' itself, so the limit of 3 allows two hex digits: #$0D gives
        // character 13. Letters beyond F are collected as well and left for StrToInt to reject.
        do {
            digits += ReadChar();
        } while (IsDigit(LookAhead) || IsLetter(LookAhead));
        if (digits.size() > 3) Error("Byte overflow");
    } else {
        while (IsDigit(LookAhead))
            digits += ReadChar();
        // 255 passes and 256 does not. Length counts too, so 0255 is refused, and a '#' without
        // digits fails inside BitsCount.
        if (BitsCount(digits) > 8) Error("Byte overflow");
    }
    return std::string(1, static_cast<char>(StrToInt(digits)));
}

// Decimal digits up to 2147483647, or '$' and 1 to 8 hex digits as a 32-bit pattern.
int32_t TSource::StrToInt(std::string_view text) const {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (!text.empty() && text[0] == '$') {
        ++first;
        uint32_t value = 0;
        // Eight hex digits fill 32 bits exactly, so the conversion cannot overflow; $FFFFFFFF
        // comes out as -1.
        if (last - first < 1 || last - first > 8) Error("Invalid number");
        auto [end, ec] = std::from_chars(first, last, value, 16);
        if (ec != std::errc() || end != last) Error("Invalid number");
        return static_cast<int32_t>(value);
    }
    int32_t value = 0;
    // from_chars would accept a leading minus for a signed value, so the first character must be a
    // digit.
    if (first == last || !IsDigit(*first)) Error("Invalid number");
    auto [end, ec] = std::from_chars(first, last, value, 10);
    // Comparing end with last rejects trailing characters, as in 12x, and ec reports a value above
    // 2147483647.
    if (ec != std::errc() || end != last) Error("Invalid number");
    return value;
}

// How many bits a digit string needs: 8, 16 or 32, judged by its length and by comparing it
// with the limits as text ('$' sorts below every digit, so "$FF" counts like a short number).
int TSource::BitsCount(std::string_view digits) const {
    switch (digits.size()) {
    case 0: Error("Invalid number");
    case 1:
    case 2: return 8;
    // Digit strings of equal length sort as text in the order of their values, so 255 needs 8 bits
    // and 300 needs 16.
    case 3: return digits <= "255" ? 8 : 16;
    case 4: return 16;
    case 5: return digits <= "65535" ? 16 : 32;
    case 6:
    case 7:
    case 8:
    case 9: return 32;
    case 10:
        // The limit here is the unsigned one: 3000000000 counts as 32 bits, although StrToInt
        // refuses it in decimal.
        if (digits <= "4294967295") return 32;
        Error("Cardinal overflow");
    default: Error("Cardinal overflow");
    }
}

} // namespace velkaro
