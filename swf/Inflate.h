// A small zlib (RFC 1950) / deflate (RFC 1951) decoder, used to read compressed movies back
// for listing and verification. The movie writer never needs it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velkaro::swf {

struct InflateResult {
    std::string data;         // the bytes decoded (up to the point of a fault)
    std::string error;        // empty when the stream was whole and its Adler-32 matched
    std::size_t consumed = 0; // bytes of the input taken by the stream, trailer included
    bool Ok() const { return error.empty(); }
};

// The error of a stream that would decode to more than it is allowed.
inline constexpr std::string_view InflateTooLong = "decoded data too long";

// Decodes one zlib stream from the start of `stream`. Stops with an error once more than
// `maxOutput` bytes would be produced, so a corrupt or hostile stream cannot exhaust memory.
InflateResult ZlibInflate(std::string_view stream, std::size_t maxOutput = std::size_t{1} << 28);

} // namespace velkaro::swf
