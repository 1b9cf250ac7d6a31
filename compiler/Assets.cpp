// Embedded assets: {$BITMAP name 'file'}, {$JPEG name 'file'}, {$SOUND name 'file'} and
// {$FONT name 'font' size 'characters'}. Each gets the next character id (shared by all kinds, in
// directive order, across units), appends its definition tag to the compilation's definition tags
// and an entry to its export entries, which the movie's ExportAssets tag names.
#include "compiler/Bitmap.h"
#include "compiler/Compiler.h"
#include "compiler/Sound.h"

#include "swf/Movie.h"

#include <filesystem>
#include <fstream>

namespace velkaro {

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t MaxBitmapFile = std::uint64_t{1} << 28;
constexpr std::uint64_t MaxSoundFile = std::uint64_t{1} << 28;
constexpr std::uint64_t MaxJpegFile = 0xFFFFFFFFull - 2; // the tag's u32 length holds the id too
constexpr std::size_t MaxFontName = 255;                 // the tag's name length is one byte
constexpr std::int32_t MaxCharacterId = 0xFFFF;

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

enum class ReadResult { Ok, CannotOpen, TooLarge };

// Reads a regular file whole, up to maxSize bytes; anything else (a folder, a device, a pipe)
// counts as not openable, so a name never makes the compiler wait or read without end.
ReadResult ReadAssetFile(const std::string& path, std::uint64_t maxSize, std::string& bytes) {
    if (!IsRegularFile(path)) return ReadResult::CannotOpen;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec) return ReadResult::CannotOpen;
    if (size > maxSize) return ReadResult::TooLarge;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadResult::CannotOpen;
    bytes.assign(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return in.bad() ? ReadResult::CannotOpen : ReadResult::Ok;
}

} // namespace

// BITMAP, JPEG, SOUND and FONT: the current token is the first argument, the export name.
void TCompiler::AssetSwitch(const std::string& name) {
    if (Current != Token::Identifier) WordError("Unexpected token");
    const std::string exportName = RawText;
    DropToken(Token::Identifier);
    const std::string fileName = Value;
    DropToken(Token::String);
    if (name == "BITMAP") {
        AddBitmapResource(exportName, fileName);
    } else if (name == "JPEG") {
        AddJPEGResource(exportName, fileName);
    } else if (name == "SOUND") {
        AddSoundResource(exportName, fileName);
    } else {
        if (Current != Token::Number) WordError("Unexpected token");
        const int32_t size = StrToInt(Value);
        DropToken(Token::Number);
        const std::string characters = Value;
        DropToken(Token::String);
        AddFontResource(exportName, fileName, size, characters);
    }
}

// A file named by a directive: as given, counted from the current folder, when it is there;
// else in the main source's folder.
std::string TCompiler::LocateAsset(const std::string& fileName) const {
    if (IsRegularFile(fileName)) return fileName;
    return C.SourcePath + fileName;
}

// The bytes of an asset file, at most `limit` of them; the errors name the file after their
// text. The file joins the compilation's sources: the movie is never written over it.
std::string TCompiler::AssetBytes(const std::string& fileName, std::size_t limit,
                                  const char* cannotOpen, const char* tooLarge) {
    std::string bytes;
    const std::string path = LocateAsset(fileName);
    switch (ReadAssetFile(path, limit, bytes)) {
    case ReadResult::CannotOpen: Error(cannotOpen + fileName);
    case ReadResult::TooLarge: Error(tooLarge + fileName);
    case ReadResult::Ok: break;
    }
    C.SourceFiles.push_back(path);
    return bytes;
}

// The next character id; ids are 16 bits wide, so the movie holds at most 65535 assets.
int32_t TCompiler::NextAssetId() {
    if (C.ExportCount >= MaxCharacterId) Error("Too many assets");
    C.ExportCount += 1;
    return C.ExportCount;
}

void TCompiler::AddExportEntry(int32_t id, const std::string& exportName) {
    C.ExportEntries += swf::EncodeU16(id);
    C.ExportEntries += exportName;
    C.ExportEntries += '\0';
}

void TCompiler::AddBitmapResource(const std::string& exportName, const std::string& fileName) {
    const int32_t id = NextAssetId();
    const std::string tag = ColorMap(id, fileName);
    AddExportEntry(id, exportName);
    C.DefinitionTags += tag;
}

// The definition tag of a bitmap file: DefineBitsLossless for 8-bit colour-mapped files,
// DefineBitsLossless2 for 32-bit ones.
std::string TCompiler::ColorMap(int32_t id, const std::string& fileName) {
    const std::string bytes =
        AssetBytes(fileName, MaxBitmapFile, "Not a valid bitmap file ", "Bitmap too large ");
    try {
        return BitmapDefinitionTag(static_cast<std::uint16_t>(id), bytes, C.DeflateThreads);
    } catch (const BitmapError& e) {
        Error(e.what() + fileName);
    }
}

void TCompiler::AddJPEGResource(const std::string& exportName, const std::string& fileName) {
    const int32_t id = NextAssetId();
    const std::string bytes =
        AssetBytes(fileName, MaxJpegFile, "Can't open file ", "JPEG file too large ");
    // Players take a JPEG, PNG or GIF file here; anything else would make a broken movie.
    if (!swf::ImageKind(bytes)) Error("Not a JPEG, PNG or GIF file " + fileName);
    C.DefinitionTags += swf::LongTag(swf::tag::DefineBitsJPEG2, swf::EncodeU16(id) + bytes);
    AddExportEntry(id, exportName);
}

// DefineSound of an MP3 or WAV file.
void TCompiler::AddSoundResource(const std::string& exportName, const std::string& fileName) {
    const int32_t id = NextAssetId();
    const std::string bytes =
        AssetBytes(fileName, MaxSoundFile, "Can't open file ", "Sound file too large ");
    std::string tag;
    try {
        tag = SoundDefinitionTag(static_cast<std::uint16_t>(id), bytes);
    } catch (const SoundError& e) {
        Error(e.Message(fileName));
    }
    C.DefinitionTags += tag;
    AddExportEntry(id, exportName);
}

// The size and the characters are read but not used: the font definition names a font that
// the player takes from the system, without glyphs.
void TCompiler::AddFontResource(const std::string& exportName, const std::string& fontName, int32_t,
                                const std::string&) {
    if (fontName.size() > MaxFontName) Error("Font name too long");
    NextAssetId();
    C.DefinitionTags += DefineFontTag(fontName);
    AddExportEntry(C.ExportCount, exportName);
}

// DefineFont3 for the character ExportCount: wide codes, language 1, the name, no glyphs.
std::string TCompiler::DefineFontTag(const std::string& fontName) const {
    std::string data = swf::EncodeU16(C.ExportCount);
    data += '\x04';
    data += '\x01';
    data += static_cast<char>(fontName.size());
    data += fontName;
    data += swf::EncodeU16(0);
    return swf::LongTag(swf::tag::DefineFont3, data);
}

} // namespace velkaro
