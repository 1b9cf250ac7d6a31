// A readable listing of a movie file and a check of its structure.
//
// The listing shows the header (signature, version, file length, frame RECT, rate, frame count),
// every tag (offset in the uncompressed file, code, name, length) and the actions of each
// DoAction, one per line: offset from the start of the tag's data, AVM1 name and operands (typed
// Push values, pool indexes with their strings, registers, branch targets as absolute offsets).
// A DefineFunction2 shows its name, parameters, register count and flags, and its body indented.
// Bitmap, image and font definitions show their id, size or name; exports their ids and names.
//
// The check reports what a player would silently accept or misread:
//   - a tag or action whose length overruns the data around it, or whose operands do not fill
//     it exactly; a DoAction that does not end with the end-of-actions byte 00;
//   - a zlib stream that does not decode, leaves bytes after it, or whose size disagrees with
//     the file length in the header;
//   - a Jump or If whose target is not an action boundary of its own code block;
//   - a function body that overruns the code around it;
//   - a register at or above its function's register count (4 outside DefineFunction2);
//   - a constant-pool index at or above the size of the pool in force;
//   - a lossless bitmap whose zlib stream does not inflate to exactly the pixels its fields
//     announce, an image that is not JPEG, PNG or GIF, a font whose fields overrun its tag;
//   - a character id defined twice, an export of an id that no earlier tag defines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velkaro::swf {

struct MovieReport {
    std::string listing;             // lines ending with '\n'
    std::vector<std::string> faults; // empty when the movie is sound
};

MovieReport DumpMovie(std::string_view file);

inline std::vector<std::string> VerifyMovie(std::string_view file) {
    return DumpMovie(file).faults;
}

} // namespace velkaro::swf
