// Whole files read and compared, and the reason a file could not be read or written, told in
// plain words that name no library or system call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

// Why an operation on a file failed, from the error number the system gave (errno).
std::string FileProblem(int error);

// A file open for reading, closed when the object goes.
class ReadingFile {
  public:
    ReadingFile() = default;
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;
    ~ReadingFile() { Close(); }
    // Opens the file (not a folder); on failure answers false and says why.
    bool Open(const std::string& path, std::string& why);
    // Reads up to size bytes into data: how many (0 at the end of the file), or -1 and why.
    long Read(char* data, size_t size, std::string& why);
    void Close();
    size_t Size() const { return size_; } // of a regular file when it was opened, else 0

  private:
    int fd_ = -1;
    size_t size_ = 0;
};

// Reads the whole file into text; on failure answers false and says why in `why`
// ("it is a folder", "no such file", ...).
bool ReadWholeFile(const std::string& path, std::string& text, std::string& why);

// The folder part of a file name, with its trailing '/'; empty for a name without a folder.
std::string FolderOf(const std::string& fileName);

// The lines of a text, as the compiler counts lines: CR LF, a lone CR and a lone LF each end
// one. A text that ends with a line end has an empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// True when both names lead to one existing file (same device and inode), however each is
// spelled: through links, "..", or another relative path.
bool SameFile(const std::string& a, const std::string& b);

} // namespace velkaro
