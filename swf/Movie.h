// The SWF container: tag headers, the fixed tags of every movie, the frame RECT, the compressed
// file, and the assembly of a whole single-frame movie from a compilation's pieces.
#pragma once

#include "swf/Actions.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velkaro::swf {

// Tag codes that movies written here contain.
namespace tag {
inline constexpr int End = 0;
inline constexpr int ShowFrame = 1;
inline constexpr int SetBackgroundColor = 9;
inline constexpr int DoAction = 12;
inline constexpr int DefineSound = 14;
inline constexpr int DefineBitsLossless = 20;
inline constexpr int DefineBitsJPEG2 = 21;
inline constexpr int DefineBitsLossless2 = 36;
inline constexpr int ExportAssets = 56;
inline constexpr int FileAttributes = 69;
inline constexpr int DefineFont3 = 75;
} // namespace tag

// The tag's standard SWF name ("DoAction"), or "Unknown".
std::string_view TagName(int code);

// Short tag header: the code and the length cut to its low 6 bits; the caller appends the data.
// Used only for tags whose data is fixed and short.
std::string ShortTag(int code, std::size_t length);
// Long tag header (length field 0x3F, then a u32 length) followed by the data.
std::string LongTag(int code, std::string_view data);

std::string FileAttributesTag(std::uint32_t flags);
std::string SetBackgroundColorTag(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
std::string ShowFrameTag();
std::string EndTag();
// ExportAssets with `count` entries, each a u16 character id, a name and a zero byte.
std::string ExportAssetsTag(int count, std::string_view entries);
// DoAction of the pool's ActionConstantPool record followed by `code` (which already ends with
// the end-of-actions byte); empties the pool.
std::string DoActionTag(ConstantPool& pool, std::string_view code);

// What the data of a DefineBitsJPEG2 tag (after its id) holds: "JPEG" (start-of-image marker,
// perhaps after an erroneous end-of-image one), "PNG" or "GIF" (which players of version 8 on
// take in the same tag), or none when it is none of them.
const char* ImageKind(std::string_view image);

// RECT record in twips. Fields are 14 bits wide when every |value| is below 8191 and 16 bits
// when the values fit 16 bits; larger values get the width they need, up to 31 bits. Throws
// EncodeError("Frame too large") for a value that needs more than 31 bits.
std::string EncodeRect(std::int32_t xmin, std::int32_t xmax, std::int32_t ymin, std::int32_t ymax);

// The settings a compilation writes into its movie; directives in the source change them.
struct MovieSettings {
    std::uint8_t SwfVersion = 9;
    std::uint16_t FrameWidth = 800;           // pixels
    std::uint16_t FrameHeight = 600;          // pixels
    std::uint8_t FrameRate = 32;              // frames per second
    std::uint32_t BackgroundColor = 0xFFFFFF; // 0xRRGGBB
};

// The start of a movie's body: the frame RECT (the settings' size, in pixels times 20), the
// frame rate and the frame count.
std::string FrameHeader(const MovieSettings& settings, std::uint16_t frameCount = 1);
// The single-frame movie's body before compression (everything after the 8-byte file header):
// the frame header, FileAttributes, SetBackgroundColor, the definition tags, ExportAssets (only
// when exportCount > 0), DoAction of the pool and the program code (its pieces one after the
// other) plus the end-of-actions byte, ShowFrame and End. Empties the pool.
// `codeAt`, when given, is where the program code starts in it.
std::string MovieBody(const MovieSettings& settings, std::string_view definitionTags,
                      int exportCount, std::string_view exportEntries, ConstantPool& pool,
                      std::span<const std::string_view> programCode, std::size_t* codeAt = nullptr);
// The same body of the units' code and then the program's, built in the memory of the program's
// code (`codeAt`: where the units' code starts).
std::string MovieBody(const MovieSettings& settings, std::string_view definitionTags,
                      int exportCount, std::string_view exportEntries, ConstantPool& pool,
                      std::string_view unitCode, std::string programCode,
                      std::size_t* codeAt = nullptr);
// The file: the "CWS" header and the compressed body, compressed on up to `threads` threads (0:
// as many as the machine runs at once).
std::string CompressMovieBody(const MovieSettings& settings, std::string_view body,
                              unsigned threads = 0);
// The file of a body compressed already (`stream`, the zlib stream of `body`).
std::string MovieFile(const MovieSettings& settings, std::string_view body,
                      std::string_view stream);
// What assembling a movie of these settings refuses (EncodeError), found without assembling it.
void CheckMovie(const MovieSettings& settings);

} // namespace velkaro::swf
