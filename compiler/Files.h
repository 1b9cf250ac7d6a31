// Whole files read and written, and the reason a file could not be read or written, told in
// plain words that name no library or system call.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro {

// The largest source or movie read: a longer file, or a device that never ends, is refused once
// this many bytes have been read, before any more is held.
inline constexpr std::size_t MaxFileBytes = std::size_t{1} << 28; // 256 MiB

// Why an operation on a file failed, from the error number the system gave (errno).
std::string FileProblem(int error);

// The reason given for a file above `limit` bytes: "it is larger than 256 MiB".
std::string TooLargeProblem(std::size_t limit);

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
    bool Regular() const { return regular_; }

  private:
    int fd_ = -1;
    size_t size_ = 0;
    bool regular_ = false;
};

// Reads the whole file into text; on failure answers false and says why in `why`
// ("it is a folder", "no such file", "it is larger than 256 MiB", ...). Nothing past `limit`
// bytes is read.
bool ReadWholeFile(const std::string& path, std::string& text, std::string& why,
                   std::size_t limit = MaxFileBytes);

// Makes bytes the whole content of the file at path, as compilers and editors write their
// output. A regular file (new or old) is written to a temporary file in its folder that then
// replaces it, so a failed write leaves the old file whole; the replacement keeps the old
// file's permission bits (a new file gets those of the umask). A symbolic link is followed and
// the file it ends at is replaced; the link stays. A file that exists and is not a regular file
// (a device, a FIFO) is opened and written in place, never replaced. A file or a folder the user
// may not write is refused, also for root (a file with no write permission bit at all is
// read-only to everyone), and so are folders and link loops. Temporaries of earlier saves of
// the same file that were left behind by a killed process are removed. On failure answers false
// and says why in `why` ("permission denied", "no space left on the device", "the folder a/b
// does not exist", ...).
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& why);

// The folder part of a file name, with its trailing '/'; empty for a name without a folder.
std::string FolderOf(const std::string& fileName);

// The lines of a text, as the compiler counts lines: CR LF, a lone CR and a lone LF each end
// one. A text that ends with a line end has an empty last line.
std::vector<std::string> SplitLines(std::string_view text);

// True when both names lead to one existing file (same device and inode), however each is
// spelled: through links, "..", or another relative path.
bool SameFile(const std::string& a, const std::string& b);

} // namespace velkaro
