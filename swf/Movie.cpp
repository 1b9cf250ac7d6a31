/*
 * Builds the bytes of a movie file from its settings, definition tags, exports, constant pool and
 * action code. The MovieBody overloads lay out the uncompressed body, frame header first and End
 * tag last, with one DoAction holding the pool and the code. CompressMovieBody deflates that body
 * and MovieFile puts the 8 header bytes before the stream. The pool is encoded when the body is
 * built, so it must by then hold every constant the code refers to.
 */
#include "swf/Movie.h"

#include "swf/Deflate.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velkaro::swf {

namespace {

constexpr int TwipsPerPixel = 20;

// Appends bit fields most significant bit first; the last byte is padded with zero bits.
class BitWriter {
  public:
    void Write(std::uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i) {
            if (used_ == 0) bytes_ += '\0';
            // The first bit of a byte goes to 0x80, the next to 0x40, and so on. When used_
            // returns to 0 the byte is full, and the next bit appends a new one.
            if ((value >> i) & 1u) bytes_.back() = static_cast<char>(bytes_.back() | 0x80 >> used_);
            used_ = (used_ + 1) % 8;
        }
    }
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
    int used_ = 0; // bits used in the last byte
};

// Width of the smallest two's-complement field that holds the value.
int SignedBitsNeeded(std::int32_t value) {
    // 64 bits keep the shifted bounds and their negation in range for every 32-bit value. With 14
    // bits the range is -8192 to 8191, so 8000 needs 14 bits and 11000 needs 15.
    const auto v = static_cast<std::int64_t>(value);
    int bits = 1;
    while (v < -(std::int64_t{1} << (bits - 1)) || v >= (std::int64_t{1} << (bits - 1)))
        ++bits;
    return bits;
}

// Picks one width for all four fields: 14 bits when every value lies strictly between -8191 and
// 8191, otherwise at least 16. A frame 400 pixels wide is 8000 twips and gets 14 bits; one of 550
// is 11000 twips and gets 16, though 15 would hold it.
int RectFieldBits(const std::array<std::int32_t, 4>& values) {
    const bool small = std::all_of(values.begin(), values.end(),
                                   [](std::int32_t v) { return v > -8191 && v < 8191; });
    if (small) return 14;
    int bits = 16;
    for (std::int32_t v : values)
        bits = std::max(bits, SignedBitsNeeded(v));
    // The width itself is written in 5 bits, so 31 is the most it can say. The first positive
    // value refused is 2^30 twips.
    if (bits > 31) throw EncodeError("Frame too large");
    return bits;
}

} // namespace

// The names of the SWF tags, for listings: those written here by their constants, the others that
// a movie may hold by their codes.
std::string_view TagName(int code) {
    static constexpr std::pair<int, std::string_view> names[] = {
        {tag::End, "End"},
        {tag::ShowFrame, "ShowFrame"},
        {2, "DefineShape"},
        {4, "PlaceObject"},
        {5, "RemoveObject"},
        {6, "DefineBits"},
        {7, "DefineButton"},
        {8, "JPEGTables"},
        {tag::SetBackgroundColor, "SetBackgroundColor"},
        {10, "DefineFont"},
        {11, "DefineText"},
        {tag::DoAction, "DoAction"},
        {13, "DefineFontInfo"},
        {tag::DefineSound, "DefineSound"},
        {15, "StartSound"},
        {17, "DefineButtonSound"},
        {18, "SoundStreamHead"},
        {19, "SoundStreamBlock"},
        {tag::DefineBitsLossless, "DefineBitsLossless"},
        {tag::DefineBitsJPEG2, "DefineBitsJPEG2"},
        {22, "DefineShape2"},
        {23, "DefineButtonCxform"},
        {24, "Protect"},
        {26, "PlaceObject2"},
        {28, "RemoveObject2"},
        {32, "DefineShape3"},
        {33, "DefineText2"},
        {34, "DefineButton2"},
        {35, "DefineBitsJPEG3"},
        {tag::DefineBitsLossless2, "DefineBitsLossless2"},
        {37, "DefineEditText"},
        {39, "DefineSprite"},
        {43, "FrameLabel"},
        {45, "SoundStreamHead2"},
        {46, "DefineMorphShape"},
        {48, "DefineFont2"},
        {tag::ExportAssets, "ExportAssets"},
        {57, "ImportAssets"},
        {58, "EnableDebugger"},
        {59, "DoInitAction"},
        {60, "DefineVideoStream"},
        {61, "VideoFrame"},
        {62, "DefineFontInfo2"},
        {64, "EnableDebugger2"},
        {65, "ScriptLimits"},
        {66, "SetTabIndex"},
        {tag::FileAttributes, "FileAttributes"},
        {70, "PlaceObject3"},
        {71, "ImportAssets2"},
        {73, "DefineFontAlignZones"},
        {74, "CSMTextSettings"},
        {tag::DefineFont3, "DefineFont3"},
        {76, "SymbolClass"},
        {77, "Metadata"},
        {78, "DefineScalingGrid"},
        {82, "DoABC"},
        {83, "DefineShape4"},
        {84, "DefineMorphShape2"},
        {86, "DefineSceneAndFrameLabelData"},
        {87, "DefineBinaryData"},
        {88, "DefineFontName"},
        {89, "StartSound2"},
        {90, "DefineBitsJPEG4"},
        {91, "DefineFont4"},
    };
    for (const auto& [c, name] : names)
        if (c == code) return name;
    return "Unknown";
}

// Packs the code above a 6-bit length: code 2 with 4 bytes of data gives 2 * 64 + 4 = 132. A
// length of 63 marks the long form, so the data must be shorter than that; the caller appends it.
std::string ShortTag(int code, std::size_t length) {
    return EncodeU16(static_cast<std::int64_t>(code) * 64 +
                     static_cast<std::int64_t>(length & 0x3F));
}

// The 63 in the length bits says that the real length follows in 32 bits. This form is used even
// for short data, which the format allows.
std::string LongTag(int code, std::string_view data) {
    std::string out = EncodeU16(static_cast<std::int64_t>(code) * 64 + 63);
    out += EncodeU32(static_cast<std::int64_t>(data.size()));
    out += data;
    return out;
}

std::string FileAttributesTag(std::uint32_t flags) {
    return ShortTag(tag::FileAttributes, 4) + EncodeU32(flags);
}

std::string SetBackgroundColorTag(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return ShortTag(tag::SetBackgroundColor, 3) + static_cast<char>(red) +
           static_cast<char>(green) + static_cast<char>(blue);
}

// Judges by the leading bytes alone. The second JPEG pattern is an end-of-image marker put before
// the start-of-image one, as some SWF files have it. The result is null when no signature matches,
// so test it before using it as a string.
const char* ImageKind(std::string_view image) {
    if (image.starts_with("\xFF\xD8") || image.starts_with("\xFF\xD9\xFF\xD8")) return "JPEG";
    if (image.starts_with("\x89PNG\r\n\x1A\n")) return "PNG";
    if (image.starts_with("GIF87a") || image.starts_with("GIF89a")) return "GIF";
    return nullptr;
}

std::string ShowFrameTag() {
    return ShortTag(tag::ShowFrame, 0);
}
std::string EndTag() {
    return ShortTag(tag::End, 0);
}

std::string ExportAssetsTag(int count, std::string_view entries) {
    return LongTag(tag::ExportAssets, EncodeU16(count) + std::string(entries));
}

// The pool action comes first because the code refers to its strings by index. No end-of-actions
// byte is added here, unlike in MovieBody.
std::string DoActionTag(ConstantPool& pool, std::string_view code) {
    return LongTag(tag::DoAction, pool.ConstantPoolAction() + std::string(code));
}

// Writes the field width, then xmin, xmax, ymin and ymax, all equally wide. A 550 by 400 pixel
// frame takes 5 + 4 * 16 = 69 bits, padded to 9 bytes.
std::string EncodeRect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax) {
    const std::array<std::int32_t, 4> values{xmin, xmax, ymin, ymax};
    const int bits = RectFieldBits(values);
    BitWriter writer;
    writer.Write(static_cast<std::uint32_t>(bits), 5);
    for (std::int32_t v : values)
        writer.Write(static_cast<std::uint32_t>(v), bits);
    return writer.Bytes();
}

std::string FrameHeader(const MovieSettings& settings, std::uint16_t frameCount) {
    std::string header =
        EncodeRect(0, settings.FrameWidth * TwipsPerPixel, 0, settings.FrameHeight * TwipsPerPixel);
    header += '\0'; // frame rate in 8.8 fixed point: no fraction
    header += static_cast<char>(settings.FrameRate);
    header += EncodeU16(frameCount);
    return header;
}

// The encoded RECT is thrown away: the call is made for the EncodeError that a frame too large
// raises, before any body is built.
void CheckMovie(const MovieSettings& settings) {
    EncodeRect(0, settings.FrameWidth * TwipsPerPixel, 0, settings.FrameHeight * TwipsPerPixel);
}

namespace {

// What comes before a body's code: the headers and tags, the DoAction tag's header (for
// `codeSize` bytes of actions) and the pool.
std::string BodyBefore(const MovieSettings& settings, std::string_view definitionTags,
                       int exportCount, std::string_view exportEntries,
                       std::string_view poolAction, std::size_t codeSize, std::size_t reserve) {
    const std::uint32_t color = settings.BackgroundColor;
    std::string body = FrameHeader(settings);
    // The 64 covers the fixed parts: tag headers, attributes, colour, export count and the ending
    // come to 30 bytes. The caller passes in `reserve` what it will append itself, so the string
    // need not grow again.
    body.reserve(body.size() + 64 + definitionTags.size() + exportEntries.size() +
                 poolAction.size() + reserve);
    body += FileAttributesTag(0);
    // The colour is 0xRRGGBB, and each cast keeps the low byte: 0x336699 gives 33, 66, 99. Bits
    // above the 24 are dropped.
    body += SetBackgroundColorTag(static_cast<std::uint8_t>(color >> 16),
                                  static_cast<std::uint8_t>(color >> 8),
                                  static_cast<std::uint8_t>(color));
    // Definitions precede the exports, which name character ids that must already be defined, and
    // both precede the code.
    body += definitionTags;
    if (exportCount > 0) body += ExportAssetsTag(exportCount, exportEntries);
    // The long tag header is written by hand, since LongTag would need all the code in one string
    // first. `codeSize` must count the pool, the code and the end byte exactly, or a reader would
    // look for the next tag in the wrong place.
    body += EncodeU16(static_cast<std::int64_t>(tag::DoAction) * 64 + 63);
    body += EncodeU32(static_cast<std::int64_t>(codeSize));
    body += poolAction;
    return body;
}

// What comes after it: the end of the actions, ShowFrame and End.
void AppendBodyEnd(std::string& body) {
    body += static_cast<char>(Action::End);
    body += ShowFrameTag();
    body += EndTag();
}

} // namespace

// Every piece is appended once to the one body string, the program code straight into the
// DoAction tag, whose length is known before its data is written.
std::string MovieBody(const MovieSettings& settings, std::string_view definitionTags,
                      int exportCount, std::string_view exportEntries, ConstantPool& pool,
                      std::span<const std::string_view> programCode, std::size_t* codeAt) {
    const std::string poolAction = pool.ConstantPoolAction();
    std::size_t codeSize = poolAction.size() + 1; // and the end-of-actions byte
    for (std::string_view piece : programCode)
        codeSize += piece.size();
    std::string body = BodyBefore(settings, definitionTags, exportCount, exportEntries, poolAction,
                                  codeSize, codeSize - poolAction.size());
    // The offset of the first code byte after the pool, counted from the start of the body; in the
    // uncompressed file it lies 8 bytes further on.
    if (codeAt) *codeAt = body.size();
    for (std::string_view piece : programCode)
        body += piece;
    AppendBodyEnd(body);
    return body;
}

// The program code is moved up in its own memory and the rest written around it: no copy of it
// is made where its memory has room for the rest.
std::string MovieBody(const MovieSettings& settings, std::string_view definitionTags,
                      int exportCount, std::string_view exportEntries, ConstantPool& pool,
                      std::string_view unitCode, std::string programCode, std::size_t* codeAt) {
    const std::string poolAction = pool.ConstantPoolAction();
    // The same sum as in the other overload, with the unit code placed ahead of the program code.
    const std::size_t codeSize = poolAction.size() + unitCode.size() + programCode.size() + 1;
    std::string before = BodyBefore(settings, definitionTags, exportCount, exportEntries,
                                    poolAction, codeSize, unitCode.size());
    if (codeAt) *codeAt = before.size();
    before += unitCode;
    // Reserving first means the string is reallocated at most once, before the insert moves the
    // code up. The 8 leaves room for the 5 bytes of the ending: the end-of-actions byte and two
    // empty tags of 2 bytes each.
    programCode.reserve(before.size() + programCode.size() + 8);
    programCode.insert(0, before);
    AppendBodyEnd(programCode);
    return programCode;
}

std::string CompressMovieBody(const MovieSettings& settings, std::string_view body,
                              unsigned threads) {
    return MovieFile(settings, body, CompressString(body, threads));
}

std::string MovieFile(const MovieSettings& settings, std::string_view body,
                      std::string_view stream) {
    std::string out = "CWS";
    out += static_cast<char>(settings.SwfVersion);
    // The length is that of the uncompressed file, whose header is 3 signature bytes, the version
    // and this 4-byte field; hence the 8. `stream` must therefore be made from this same `body`.
    // With an empty stream the result is the header alone.
    out += EncodeU32(static_cast<std::int64_t>(body.size()) + 8);
    out += stream;
    return out;
}

} // namespace velkaro::swf
