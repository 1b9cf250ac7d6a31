/*
 * Reads the stage size and frame rate from the front of a movie file. ReadFrameSize checks the
 * signature, takes at most MaxHeaderBytes of the body, inflating them first for a compressed file,
 * and hands them to a BitReader, which keeps one bit position through the RECT. The rate is then
 * read from whole bytes.
 */
#include "swf/FrameSize.h"

#include "swf/Inflate.h"

#include <cstdint>
#include <string>

namespace velkaro::swf {

namespace {

// The widest RECT: a 5-bit field size and four 31-bit fields, 129 bits; the frame rate follows
// in two bytes.
constexpr std::size_t MaxRectBytes = 17;
constexpr std::size_t MaxHeaderBytes = MaxRectBytes + 2;

class BitReader {
  public:
    explicit BitReader(std::string_view bytes) : bytes_(bytes) {}
    // Unsigned and Signed do no bounds check of their own, so the caller asks here first for all
    // the bits it is about to read.
    bool Has(std::size_t bits) const { return position_ + bits <= bytes_.size() * 8; }
    std::uint32_t Unsigned(int bits) {
        std::uint32_t value = 0;
        for (int i = 0; i < bits; ++i, ++position_) {
            const auto byte = static_cast<unsigned char>(bytes_[position_ / 8]);
            value = value << 1 | (byte >> (7 - position_ % 8) & 1);
        }
        return value;
    }
    std::int32_t Signed(int bits) {
        if (bits == 0) return 0;
        std::uint32_t value = Unsigned(bits);
        // Copies the sign bit into all higher bits: the 5-bit field 11110 reads as 30 and becomes
        // -2. A width of 0 has returned already, since the shift by bits - 1 would then be
        // negative.
        if (value >> (bits - 1) & 1) value |= ~std::uint32_t{0} << (bits - 1);
        return static_cast<std::int32_t>(value);
    }

  private:
    std::string_view bytes_;
    std::size_t position_ = 0;
};

} // namespace

std::optional<FrameSize> ReadFrameSize(std::string_view file) {
    if (file.size() < 8 || file.substr(1, 2) != "WS") return std::nullopt;
    std::string body;
    // Inflating normally stops with an error at the 19-byte limit; the error is ignored because
    // the bytes decoded up to there are all that is needed.
    if (file[0] == 'C')
        body = ZlibInflate(file.substr(8), MaxHeaderBytes).data;
    else if (file[0] == 'F')
        body = std::string(file.substr(8, MaxHeaderBytes));
    else
        return std::nullopt;
    BitReader bits(body);
    if (!bits.Has(5)) return std::nullopt;
    const int nbits = static_cast<int>(bits.Unsigned(5));
    if (!bits.Has(4 * static_cast<std::size_t>(nbits))) return std::nullopt;
    const std::int64_t xmin = bits.Signed(nbits), xmax = bits.Signed(nbits);
    const std::int64_t ymin = bits.Signed(nbits), ymax = bits.Signed(nbits);
    FrameSize size{static_cast<int>((xmax - xmin) / 20), static_cast<int>((ymax - ymin) / 20)};
    // The rate is an 8.8 fixed-point number, its fraction first, at the byte after the RECT.
    const std::size_t rate = (5 + 4 * static_cast<std::size_t>(nbits) + 7) / 8;
    // Adding 7 rounds up to a whole byte: 14-bit fields take 61 bits, so the rate starts at byte
    // 8.
    if (rate + 2 <= body.size())
        size.Rate = static_cast<unsigned char>(body[rate + 1]) +
                    static_cast<unsigned char>(body[rate]) / 256.0;
    return size;
}

} // namespace velkaro::swf
