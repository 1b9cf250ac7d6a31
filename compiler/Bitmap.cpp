// Reads a Windows bitmap file: the 14-byte file header, an information header of at least 40
// bytes, the colour table of an 8-bit file, and the pixel rows. Every field is checked against
// the file's length before it is read, and the picture's size against the movie format's 16-bit
// fields and MaxBitmapPixels before anything is allocated for it.
#include "compiler/Bitmap.h"

#include "swf/Actions.h"
#include "swf/Deflate.h"
#include "swf/Movie.h"

namespace velkaro {

namespace {

constexpr std::size_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;     // the smallest information header read here
constexpr std::uint32_t Uncompressed = 0;        // compression field: plain rows
constexpr std::uint32_t ChannelMasks = 3;        // compression field: rows with channel masks
constexpr std::uint32_t MaxColours = 256;        // colours of an 8-bit colour table
constexpr std::uint64_t MaxSide = 0xFFFF;        // the tag's width and height are u16
constexpr std::size_t PixelDataOffsetField = 10; // u32
constexpr std::size_t HeaderSizeField = 14;      // u32
constexpr std::size_t WidthField = 18;           // s32
constexpr std::size_t HeightField = 22;          // s32, negative: top row first
constexpr std::size_t BitsField = 28;            // u16
constexpr std::size_t CompressionField = 30;     // u32
constexpr std::size_t ColoursUsedField = 46;     // u32, 0: all 256
constexpr std::size_t MasksField = 54;           // u32 red, green, blue (and alpha) masks

const char* const NotValid = "Not a valid bitmap file ";
const char* const WrongDepth = "Not a 8 or 32 bits bitmap ";
const char* const Compressed = "Compressed bitmap not supported ";
const char* const TooManyColours = "Too many colours in bitmap ";
const char* const Truncated = "Truncated bitmap file ";
const char* const TooLarge = "Bitmap too large ";

// Little-endian fields of the file; `Need` refuses a range beyond its end.
class BitmapFile {
  public:
    explicit BitmapFile(std::string_view bytes) : bytes_(bytes) {}

    void Need(std::uint64_t end) const {
        if (end > bytes_.size()) throw BitmapError(Truncated);
    }
    std::uint32_t U8(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    std::uint32_t U16(std::size_t at) const {
        Need(at + 2);
        return U8(at) | U8(at + 1) << 8;
    }
    std::uint32_t U32(std::size_t at) const {
        Need(at + 4);
        return U8(at) | U8(at + 1) << 8 | U8(at + 2) << 16 | U8(at + 3) << 24;
    }
    std::int32_t S32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    std::string_view Bytes(std::uint64_t at, std::uint64_t count) const {
        Need(at + count);
        return bytes_.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(count));
    }

  private:
    std::string_view bytes_;
};

// The layout of the picture, read from the headers.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topRowFirst = false;
    std::uint32_t bits = 0;
    std::uint64_t pixelData = 0; // offset of the first stored row
};

// Rows with channel masks are plain 32-bit rows when the masks are those of blue, green, red,
// alpha bytes in that order (what image tools write with the larger information headers).
bool PlainMasks(const BitmapFile& file, std::uint32_t headerSize) {
    if (file.U32(MasksField) != 0x00FF0000 || file.U32(MasksField + 4) != 0x0000FF00 ||
        file.U32(MasksField + 8) != 0x000000FF)
        return false;
    if (headerSize < 56) return true; // no alpha mask in the header
    const std::uint32_t alpha = file.U32(MasksField + 12);
    return alpha == 0xFF000000 || alpha == 0;
}

Picture ReadHeaders(const BitmapFile& file) {
    file.Need(FileHeaderSize + InfoHeaderSize);
    Picture picture;
    const std::uint32_t headerSize = file.U32(HeaderSizeField);
    if (headerSize < InfoHeaderSize) throw BitmapError(NotValid);
    picture.bits = file.U16(BitsField);
    if (picture.bits != 8 && picture.bits != 32) throw BitmapError(WrongDepth);
    const std::uint32_t compression = file.U32(CompressionField);
    if (compression != Uncompressed &&
        !(compression == ChannelMasks && picture.bits == 32 && PlainMasks(file, headerSize)))
        throw BitmapError(Compressed);
    const std::int64_t width = file.S32(WidthField);
    const std::int64_t height = file.S32(HeightField);
    if (width <= 0 || height == 0) throw BitmapError(NotValid);
    picture.topRowFirst = height < 0;
    const std::uint64_t rows = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const auto columns = static_cast<std::uint64_t>(width);
    if (columns > MaxSide || rows > MaxSide || columns * rows > MaxBitmapPixels)
        throw BitmapError(TooLarge);
    picture.width = static_cast<std::uint32_t>(columns);
    picture.height = static_cast<std::uint32_t>(rows);
    picture.pixelData = file.U32(PixelDataOffsetField);
    return picture;
}

// The stored rows in top-to-bottom order, `rowBytes` each, given to `take` one at a time.
template <class Take>
void EachRowTopFirst(const BitmapFile& file, const Picture& picture, std::uint64_t rowBytes,
                     Take take) {
    file.Need(picture.pixelData + rowBytes * picture.height);
    for (std::uint32_t row = 0; row < picture.height; ++row) {
        const std::uint32_t stored = picture.topRowFirst ? row : picture.height - 1 - row;
        take(file.Bytes(picture.pixelData + rowBytes * stored, rowBytes));
    }
}

// A colour channel multiplied by alpha, rounded to nearest: the movie stores 32-bit bitmap
// colours premultiplied.
char Premultiplied(std::uint32_t channel, std::uint32_t alpha) {
    return static_cast<char>((channel * alpha + 127) / 255);
}

std::string Lossless2Tag(std::uint16_t id, const BitmapFile& file, const Picture& picture,
                         unsigned threads) {
    const std::uint64_t rowBytes = std::uint64_t{picture.width} * 4;
    std::string pixels;
    pixels.reserve(static_cast<std::size_t>(rowBytes * picture.height));
    EachRowTopFirst(file, picture, rowBytes, [&](std::string_view row) {
        for (std::size_t i = 0; i < row.size(); i += 4) {
            const auto blue = static_cast<std::uint8_t>(row[i]);
            const auto green = static_cast<std::uint8_t>(row[i + 1]);
            const auto red = static_cast<std::uint8_t>(row[i + 2]);
            const auto alpha = static_cast<std::uint8_t>(row[i + 3]);
            pixels += static_cast<char>(alpha);
            pixels += Premultiplied(red, alpha);
            pixels += Premultiplied(green, alpha);
            pixels += Premultiplied(blue, alpha);
        }
    });
    std::string data = swf::EncodeU16(id);
    data += '\x05';
    data += swf::EncodeU16(picture.width);
    data += swf::EncodeU16(picture.height);
    data += swf::CompressString(pixels, threads);
    return swf::LongTag(swf::tag::DefineBitsLossless2, data);
}

std::string LosslessTag(std::uint16_t id, const BitmapFile& file, const Picture& picture,
                        unsigned threads) {
    std::uint32_t colours = file.U32(ColoursUsedField);
    if (colours == 0) colours = MaxColours;
    if (colours > MaxColours) throw BitmapError(TooManyColours);
    const std::uint64_t table = FileHeaderSize + std::uint64_t{file.U32(HeaderSizeField)};
    const std::string_view entries = file.Bytes(table, std::uint64_t{colours} * 4);
    const std::uint64_t stride = (std::uint64_t{picture.width} + 3) & ~std::uint64_t{3};
    std::string image;
    image.reserve(static_cast<std::size_t>(colours * 3 + stride * picture.height));
    for (std::size_t i = 0; i < entries.size(); i += 4) {
        image += entries[i + 2]; // red
        image += entries[i + 1]; // green
        image += entries[i];     // blue
    }
    EachRowTopFirst(file, picture, stride, [&](std::string_view row) { image += row; });
    std::string data = swf::EncodeU16(id);
    data += '\x03';
    data += swf::EncodeU16(picture.width);
    data += swf::EncodeU16(picture.height);
    data += static_cast<char>(colours - 1);
    data += swf::CompressString(image, threads);
    return swf::LongTag(swf::tag::DefineBitsLossless, data);
}

} // namespace

std::string BitmapDefinitionTag(std::uint16_t id, std::string_view bytes, unsigned threads) {
    if (bytes.substr(0, 2) != "BM") throw BitmapError(NotValid);
    const BitmapFile file(bytes);
    const Picture picture = ReadHeaders(file);
    return picture.bits == 32 ? Lossless2Tag(id, file, picture, threads)
                              : LosslessTag(id, file, picture, threads);
}

} // namespace velkaro
