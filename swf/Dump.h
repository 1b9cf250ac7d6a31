// A readable listing of a movie file and a check of its structure.
//
// The listing shows the header (signature, version, file length, frame RECT, rate, frame count),
// every tag (offset in the uncompressed file, code, name, length) and the actions of each
// DoAction, one per line: offset from the start of the tag's data, AVM1 name and operands (typed
// Push values, pool indexes with their strings, registers, branch targets as absolute offsets).
// A DefineFunction2 shows its name, parameters, register count and flags, and its body indented.
//
// The check reports what a player would silently accept or misread:
//   - a tag or action whose length overruns the data around it, or whose operands do not fill
//     it exactly; a DoAction (or DoInitAction) that does not end with the end-of-actions byte 00;
//   - a zlib stream that does not decode, leaves bytes after it, or whose size disagrees with
//     the file length in the header; a frame count other than the number of ShowFrame tags;
//   - a Jump or If whose target, or a With, Try, catch or finally block whose end, is not an
//     action boundary of its own code block;
//   - a function body that overruns the code around it;
//   - a register at or above its function's register count (4 outside DefineFunction2), and a
//     DefineFunction2 whose register count leaves no room for the registers its preload flags
//     fill;
//   - a constant-pool index at or above the size of the pool in force;
//   - a character id defined twice, or exported without an earlier definition; a lossless
//     bitmap whose pixel data is not exactly what its format, width and height give; a JPEG
//     without its start-of-image marker (nor a PNG or GIF signature); a font whose fields
//     overrun its tag.
//
// Bounds: the work is linear in the size of the uncompressed body, which is decoded no further
// than the file length field says (and never past MaxBodyBytes). Memory beyond the body is one
// byte per byte of action code, 12 bytes per branch, With or Try (each at least 5 bytes of code),
// the listing (at most MaxListingBytes; a last line says where it stopped, and the check goes on)
// and at most MaxFaults faults, each short (quoted names are cut), then one line counting those
// left out. Function bodies nested deeper than MaxFunctionDepth are reported, not examined, so the
// stack used is bounded too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::swf {

inline constexpr std::size_t MaxBodyBytes = std::size_t{1} << 28;    // 256 MiB
inline constexpr std::size_t MaxListingBytes = std::size_t{1} << 26; // 64 MiB
inline constexpr std::size_t MaxFaults = 1000;
inline constexpr int MaxFunctionDepth = 64;

struct MovieReport {
    std::string listing;             // lines ending with '\n'
    std::vector<std::string> faults; // empty when the movie is sound
};

MovieReport DumpMovie(std::string_view file);

// The check alone, without building the listing.
std::vector<std::string> VerifyMovie(std::string_view file);
// The check of a compressed ("CWS") file made from `body`: the header against the body, then the
// body, as above; the zlib stream is not decoded. For a movie just written by the deflate encoder,
// whose stream is zlib's own for its input, this is the whole check at a fraction of its cost.
// Nothing of `file` after its 8 header bytes is read: they are enough, before the stream is made.
// The bodies of the top-level functions of a DoAction are checked on up to `threads` threads;
// the faults are the same, in the same order, on any number.
std::vector<std::string> VerifyMovie(std::string_view file, std::string_view body,
                                     unsigned threads = 1);

} // namespace velkaro::swf
