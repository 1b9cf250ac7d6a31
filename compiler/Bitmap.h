// Windows bitmap files turned into the movie's lossless bitmap definitions: 8-bit colour-mapped
// files become DefineBitsLossless, 32-bit files DefineBitsLossless2.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velkaro {

// A bitmap file that cannot be embedded. The message is the first part of the compile error;
// the file name as the user wrote it follows it.
class BitmapError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Bitmaps whose pixel string would be larger than this many pixels are refused.
inline constexpr std::uint64_t MaxBitmapPixels = std::uint64_t{1} << 24;

// The complete definition tag (long header included) of the bitmap file `file` for the
// character `id`. Reads only inside `file`; throws BitmapError when the file is not an
// uncompressed 8-bit or 32-bit Windows bitmap that fits the movie format. The pixels are
// compressed on up to `threads` threads (0: as many as the machine runs at once).
std::string BitmapDefinitionTag(std::uint16_t id, std::string_view file, unsigned threads = 0);

} // namespace velkaro
