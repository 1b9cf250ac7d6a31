// Whole files read and compared, and the reason a file could not be read or written, told in
// plain words that name no library or system call.
#pragma once

#include <string>

namespace velkaro {

// Why an operation on a file failed, from the error number the system gave (errno).
std::string FileProblem(int error);

// Reads the whole file into text; on failure answers false and says why in `why`
// ("it is a folder", "no such file", ...).
bool ReadWholeFile(const std::string& path, std::string& text, std::string& why);

// True when both names lead to one existing file (same device and inode), however each is
// spelled: through links, "..", or another relative path.
bool SameFile(const std::string& a, const std::string& b);

} // namespace velkaro
