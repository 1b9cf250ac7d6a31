/*
 * Decodes a zlib stream in one pass, appending to a string that also serves as the window for
 * back-references. ZlibInflate checks the two header bytes, lets Inflater run block by block, then
 * compares the Adler-32 trailer. Each compressed block builds a literal and a distance Huffman
 * code and hands both to the same decoding loop. A fault anywhere is thrown as InflateFault and
 * caught in ZlibInflate, which turns it into the result's error and keeps the bytes decoded so
 * far.
 */
#include "swf/Inflate.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velkaro::swf {

namespace {

constexpr int MaxCodeBits = 15;

// Holds a bare pointer, so the message must outlive the throw; the ones used here are string
// literals.
struct InflateFault {
    const char* message;
};

// Reads bits least significant first, as deflate packs them.
class BitReader {
  public:
    BitReader(std::string_view in, std::size_t pos) : in_(in), pos_(pos) {}

    // Loads a byte only when the buffered bits are too few, so fewer than 8 are left over after a
    // call. The largest request here is 13 bits, which keeps the 32-bit buffer from overflowing. A
    // count of 0 reads nothing and gives 0.
    unsigned Bits(int count) {
        while (available_ < count) {
            if (pos_ >= in_.size()) throw InflateFault{"stream ends early"};
            buffer_ |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in_[pos_++]))
                       << available_;
            available_ += 8;
        }
        const unsigned value = buffer_ & ((1u << count) - 1);
        buffer_ >>= count;
        available_ -= count;
        return value;
    }
    // Loses only the rest of the current byte, since Bits never holds a whole unread byte between
    // calls.
    void AlignToByte() {
        buffer_ = 0;
        available_ = 0;
    }
    // Bypasses the bit buffer, so AlignToByte must come first or leftover bits would be read
    // later, out of order.
    std::uint8_t Byte() {
        if (pos_ >= in_.size()) throw InflateFault{"stream ends early"};
        return static_cast<std::uint8_t>(in_[pos_++]);
    }
    // Position of the next whole byte (call after AlignToByte).
    std::size_t BytePosition() const { return pos_; }

  private:
    std::string_view in_;
    std::size_t pos_;
    std::uint32_t buffer_ = 0;
    int available_ = 0;
};

// A canonical Huffman code: how many codes there are of each length, and the symbols in code
// order.
struct Huffman {
    std::array<std::uint16_t, MaxCodeBits + 1> count{};
    std::vector<std::uint16_t> symbol;
};

// Sorts the symbols by code length, then by value. Lengths 2, 1, 3, 3 for symbols 0 to 3 give the
// symbol order 1, 0, 2, 3 and the codes 10, 0, 110, 111. A length of 0 means the symbol has no
// code.
Huffman BuildHuffman(const std::uint8_t* lengths, int n) {
    Huffman h;
    for (int s = 0; s < n; ++s)
        ++h.count[lengths[s]];
    // Counts the codes still free at each length. Below zero there are more symbols than codes;
    // above zero at the end is accepted, and an unassigned code fails only if DecodeSymbol meets
    // it.
    int left = 1;
    for (int len = 1; len <= MaxCodeBits; ++len) {
        left = left * 2 - h.count[len];
        if (left < 0) throw InflateFault{"over-subscribed Huffman code"};
    }
    std::array<std::uint16_t, MaxCodeBits + 2> offsets{};
    for (int len = 1; len <= MaxCodeBits; ++len)
        offsets[len + 1] = offsets[len] + h.count[len];
    h.symbol.resize(static_cast<std::size_t>(n));
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) h.symbol[offsets[lengths[s]]++] = static_cast<std::uint16_t>(s);
    return h;
}

// Walks the lengths one bit at a time: `first` is the first code of the current length and `index`
// the place of its symbol. With the lengths 2, 1, 3, 3, the bit 1 is no 1-bit code, so first
// becomes 2 and index 1; the next bit 0 makes code 2, which gives symbol[1], symbol 0.
int DecodeSymbol(BitReader& in, const Huffman& h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= MaxCodeBits; ++len) {
        code |= static_cast<int>(in.Bits(1));
        const int count = h.count[len];
        if (code - count < first) return h.symbol[static_cast<std::size_t>(index + code - first)];
        index += count;
        first = (first + count) << 1;
        code <<= 1;
    }
    throw InflateFault{"invalid Huffman code"};
}

// Indexed by symbol minus 257; the extra bits are added to the base. Symbol 266 has base 13 and
// one extra bit, so it means a length of 13 or 14.
constexpr std::array<std::uint16_t, 29> LengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                   15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                   67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> LengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by the distance symbol itself: symbol 10 has base 33 and four extra bits, covering 33 to
// 48.
constexpr std::array<std::uint16_t, 30> DistanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<std::uint8_t, 30> DistanceExtra{0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                     4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                     9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
  public:
    Inflater(BitReader& in, std::string& out, std::size_t maxOutput)
        : in_(in), out_(out), maxOutput_(maxOutput) {}

    void Run() {
        bool last = false;
        while (!last) {
            last = in_.Bits(1) == 1;
            switch (in_.Bits(2)) {
            case 0: StoredBlock(); break;
            case 1: FixedBlock(); break;
            case 2: DynamicBlock(); break;
            default: throw InflateFault{"invalid block type"};
            }
        }
        // The trailer starts on a whole byte, which ZlibInflate reads with Byte.
        in_.AlignToByte();
    }

  private:
    void Put(char c) {
        // Tested before appending, so exactly maxOutput bytes may be produced and they stay in the
        // output when the next one fails.
        if (out_.size() >= maxOutput_) throw InflateFault{InflateTooLong.data()};
        out_ += c;
    }

    void StoredBlock() {
        in_.AlignToByte();
        unsigned len = in_.Byte();
        len |= static_cast<unsigned>(in_.Byte()) << 8;
        unsigned nlen = in_.Byte();
        nlen |= static_cast<unsigned>(in_.Byte()) << 8;
        // The second length is the complement of the first: a length of 5 is followed by 0xFFFA.
        if ((len ^ 0xFFFFu) != nlen) throw InflateFault{"stored block length mismatch"};
        for (unsigned i = 0; i < len; ++i)
            Put(static_cast<char>(in_.Byte()));
    }

    // Symbols 286 and 287 get codes because the set needs them to be complete, but Codes rejects
    // them as lengths. Only 30 of the 32 five-bit distance codes are assigned.
    void FixedBlock() {
        std::array<std::uint8_t, 288 + 30> lengths{};
        for (int s = 0; s < 288; ++s)
            lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
        for (int s = 0; s < 30; ++s)
            lengths[288 + s] = 5;
        Codes(BuildHuffman(lengths.data(), 288), BuildHuffman(lengths.data() + 288, 30));
    }

    void DynamicBlock() {
        const int literalCount = static_cast<int>(in_.Bits(5)) + 257;
        const int distanceCount = static_cast<int>(in_.Bits(5)) + 1;
        const int lengthCodeCount = static_cast<int>(in_.Bits(4)) + 4;
        if (literalCount > 286 || distanceCount > 30) throw InflateFault{"bad code counts"};
        static constexpr std::array<std::uint8_t, 19> order{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                            11, 4,  12, 3, 13, 2, 14, 1, 15};
        std::array<std::uint8_t, 19> codeLengths{};
        // Lengths not sent stay 0, so the tail of the order may be left out of the stream.
        for (int i = 0; i < lengthCodeCount; ++i)
            codeLengths[order[static_cast<std::size_t>(i)]] =
                static_cast<std::uint8_t>(in_.Bits(3));
        const Huffman lengthCode = BuildHuffman(codeLengths.data(), 19);

        std::array<std::uint8_t, 286 + 30> lengths{};
        int index = 0;
        // Literal and distance lengths form one sequence, so a repeat may run from the first set
        // into the second.
        while (index < literalCount + distanceCount) {
            const int symbol = DecodeSymbol(in_, lengthCode);
            if (symbol < 16) {
                lengths[static_cast<std::size_t>(index++)] = static_cast<std::uint8_t>(symbol);
                continue;
            }
            std::uint8_t value = 0;
            int repeat = 0;
            if (symbol == 16) {
                if (index == 0) throw InflateFault{"repeat with no first length"};
                value = lengths[static_cast<std::size_t>(index - 1)];
                repeat = 3 + static_cast<int>(in_.Bits(2));
            } else if (symbol == 17) {
                repeat = 3 + static_cast<int>(in_.Bits(3));
            } else {
                repeat = 11 + static_cast<int>(in_.Bits(7));
            }
            // Checked before filling, which keeps the writes inside the array.
            if (index + repeat > literalCount + distanceCount)
                throw InflateFault{"too many code lengths"};
            while (repeat-- > 0)
                lengths[static_cast<std::size_t>(index++)] = value;
        }
        // Without a code for symbol 256 the block could not end normally.
        if (lengths[256] == 0) throw InflateFault{"no end-of-block code"};
        Codes(BuildHuffman(lengths.data(), literalCount),
              BuildHuffman(lengths.data() + literalCount, distanceCount));
    }

    void Codes(const Huffman& literals, const Huffman& distances) {
        for (;;) {
            const int symbol = DecodeSymbol(in_, literals);
            if (symbol < 256) {
                Put(static_cast<char>(symbol));
                continue;
            }
            if (symbol == 256) return;
            const auto lengthIndex = static_cast<std::size_t>(symbol - 257);
            if (lengthIndex >= LengthBase.size()) throw InflateFault{"invalid length code"};
            const std::size_t length = LengthBase[lengthIndex] + in_.Bits(LengthExtra[lengthIndex]);
            const auto distanceIndex = static_cast<std::size_t>(DecodeSymbol(in_, distances));
            if (distanceIndex >= DistanceBase.size()) throw InflateFault{"invalid distance code"};
            const std::size_t distance =
                DistanceBase[distanceIndex] + in_.Bits(DistanceExtra[distanceIndex]);
            // Guards the subtraction below from wrapping and reading outside the output.
            if (distance > out_.size()) throw InflateFault{"distance too far back"};
            // Copies byte by byte because the source may overlap what is being written: after
            // "ab", distance 2 and length 5 append "ababa".
            for (std::size_t i = 0; i < length; ++i)
                Put(out_[out_.size() - distance]);
        }
    }

    BitReader& in_;
    std::string& out_;
    std::size_t maxOutput_;
};

// Reducing at each step keeps both sums below 65521, so they fit in 16 bits each. Empty data gives
// 1.
std::uint32_t Adler32(std::string_view data) {
    std::uint32_t a = 1, b = 0;
    for (char c : data) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void CheckZlibHeader(std::string_view stream) {
    if (stream.size() < 2) throw InflateFault{"no zlib header"};
    const auto cmf = static_cast<std::uint8_t>(stream[0]);
    const auto flg = static_cast<std::uint8_t>(stream[1]);
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7) throw InflateFault{"not a deflate stream"};
    // The two bytes, read as a big-endian number, must divide by 31: 0x789C is 30876, or 31 times
    // 996.
    if ((cmf << 8 | flg) % 31 != 0) throw InflateFault{"bad zlib header check"};
    if (flg & 0x20) throw InflateFault{"preset dictionary not supported"};
}

} // namespace

InflateResult ZlibInflate(std::string_view stream, std::size_t maxOutput) {
    InflateResult result;
    try {
        CheckZlibHeader(stream);
        BitReader in(stream, 2);
        Inflater(in, result.data, maxOutput).Run();
        std::uint32_t stored = 0;
        // The trailer is most significant byte first, unlike the lengths of a stored block.
        for (int i = 0; i < 4; ++i)
            stored = stored << 8 | in.Byte();
        // Set before the checksum is compared, so a mismatch still reports the bytes taken; after
        // a thrown fault it stays 0.
        result.consumed = in.BytePosition();
        if (stored != Adler32(result.data)) result.error = "Adler-32 mismatch";
    } catch (const InflateFault& fault) {
        result.error = fault.message;
    }
    return result;
}

} // namespace velkaro::swf
