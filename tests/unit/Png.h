// Reads the pixels of an 8-bit RGB or RGBA PNG without interlacing (what Chromium's screenshots
// are), for tests that check the colours of a played movie. zlib decodes the image data.
#pragma once

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::test {

// Turns a PNG held in memory into plain rows of colour bytes that a test can look up by
// coordinate. ReadPng checks the signature, walks the chunks to gather header fields and
// compressed data, inflates that data in one call and then undoes the row filters, with Paeth as
// one of the predictors. Unsupported formats and pixel data of the wrong size give an empty
// optional, so callers must test the result first.
struct PngImage {
    int width = 0;
    int height = 0;
    int channels = 0;               // 3 (RGB) or 4 (RGBA)
    std::vector<std::uint8_t> data; // rows top first, no filter bytes

    // No range check is made, so x and y must lie inside the image. Alpha is left out: in an RGBA
    // image 10 wide, (2, 1) starts at (10 + 2) * 4 = 48 and bytes 48 to 50 are returned.
    std::array<int, 3> Pixel(int x, int y) const {
        const std::size_t at = (static_cast<std::size_t>(y) * width + x) * channels;
        return {data[at], data[at + 1], data[at + 2]};
    }
};

namespace detail {

// Each char passes through uint8_t first, since a signed char of 0x80 or more would otherwise
// spread its sign bit over the higher bytes.
inline std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at])) << 24 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 1])) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + 2])) << 8 |
           static_cast<std::uint8_t>(bytes[at + 3]);
}

// Ties go to a, then b, as PNG requires: a=0, b=15, c=10 gives p=5 and distances 5, 10, 5, so a
// wins over c.
inline int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

} // namespace detail

// The image, or nothing when the bytes are not a PNG of that kind.
inline std::optional<PngImage> ReadPng(std::string_view bytes) {
    if (bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1A\n", 8)) return std::nullopt;
    PngImage image;
    std::string compressed;
    for (std::size_t pos = 8; pos + 12 <= bytes.size();) {
        const std::uint32_t length = detail::BigEndian32(bytes, pos);
        const std::string_view type = bytes.substr(pos + 4, 4);
        // The loop condition guarantees at least 12 bytes from pos (length, type and CRC), so this
        // subtraction cannot wrap.
        if (length > bytes.size() - pos - 12) return std::nullopt;
        const std::string_view chunk = bytes.substr(pos + 8, length);
        if (type == "IHDR") {
            if (length < 13 || chunk[8] != 8 || chunk[12] != 0) return std::nullopt;
            image.width = static_cast<int>(detail::BigEndian32(chunk, 0));
            image.height = static_cast<int>(detail::BigEndian32(chunk, 4));
            image.channels = chunk[9] == 2 ? 3 : chunk[9] == 6 ? 4 : 0;
        } else if (type == "IDAT") {
            // One zlib stream may be spread over several IDAT chunks, so they are joined before
            // inflating.
            compressed += chunk;
        }
        pos += 12 + length;
    }
    if (image.channels == 0 || image.width <= 0 || image.height <= 0) return std::nullopt;
    const std::size_t stride = static_cast<std::size_t>(image.width) * image.channels;
    std::vector<std::uint8_t> raw((stride + 1) * image.height);
    uLongf size = raw.size();
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                   compressed.size()) != Z_OK ||
        size != raw.size())
        return std::nullopt;
    image.data.resize(stride * image.height);
    const int bpp = image.channels;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t filter = raw[y * (stride + 1)];
        const std::uint8_t* in = &raw[y * (stride + 1) + 1];
        std::uint8_t* out = &image.data[y * stride];
        const std::uint8_t* up = y > 0 ? out - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            // Neighbours come from finished output, not from raw, which is why rows run downwards
            // and bytes left to right. Those outside the image count as 0.
            const int a = i >= static_cast<std::size_t>(bpp) ? out[i - bpp] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= static_cast<std::size_t>(bpp) ? up[i - bpp] : 0;
            int predicted = 0;
            switch (filter) {
            case 0: break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = detail::Paeth(a, b, c); break;
            default: return std::nullopt;
            }
            out[i] = static_cast<std::uint8_t>(in[i] + predicted);
        }
    }
    return image;
}

} // namespace velkaro::test
