// Byte strings written and shown as hex text, for tests that compare encodings.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

namespace velkaro::test {

// Bytes from hex text such as "96 02 00".
inline std::string Bytes(std::string_view hex) {
    std::istringstream in{std::string(hex)};
    std::string out;
    unsigned byte = 0;
    while (in >> std::hex >> byte)
        out += static_cast<char>(byte);
    return out;
}

// Bytes as hex text, "96 02 00".
inline std::string Hex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Little-endian fields: the value modulo 2^16, or 2^32 (negative values in two's complement).
inline std::string U16(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
inline std::string U32(std::uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}

} // namespace velkaro::test

#define EXPECT_BYTES(actual, hex)                                                                  \
    EXPECT_EQ(::velkaro::test::Hex(actual), ::velkaro::test::Hex(::velkaro::test::Bytes(hex)))
