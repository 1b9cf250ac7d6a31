// The movie writer's own zlib encoder (an RFC 1950 stream carrying RFC 1951 deflate data).
//
// The encoder always runs with one parameter set: a 32 KB window, hash chains of up to 4096
// candidates and lazy matching up to 258 bytes. Its output is byte for byte what zlib's compress2
// gives at level 9, so a given input always gives the same stream. How it works is told at the
// top of swf/DeflateEncoder.h, which only the encoder and its tests include.
#pragma once

#include <string>
#include <string_view>

namespace velkaro::swf {

// A complete zlib stream holding `data`. A long input is compressed on up to `threads` threads
// (0: as many as the machine runs at once); the stream is the same whatever their number.
std::string CompressString(std::string_view data, unsigned threads = 0);

} // namespace velkaro::swf
