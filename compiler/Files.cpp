#include "compiler/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velkaro {

std::string FileProblem(int error) {
    switch (error) {
    case ENOENT: return "no such file";
    case ENOTDIR: return "a part of the path is not a folder";
    case EISDIR: return "it is a folder";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the file system is read-only";
    case ENOSPC: return "no space left on the device";
    case EDQUOT: return "the disk quota is used up";
    case ENAMETOOLONG: return "the name is too long";
    case ELOOP: return "too many symbolic links";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EFBIG: return "the file is too large";
    case EIO: return "input/output error on the device";
    case EXDEV: return "the temporary file is on another device";
    case EBUSY: return "the file is busy";
    case ETXTBSY: return "the file is in use";
    default: return std::strerror(error);
    }
}

bool ReadingFile::Open(const std::string& path, std::string& why) {
    Close();
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        why = FileProblem(errno);
        return false;
    }
    struct stat info {};
    const bool known = fstat(fd_, &info) == 0;
    if (known && S_ISDIR(info.st_mode)) {
        Close();
        why = FileProblem(EISDIR);
        return false;
    }
    size_ =
        known && S_ISREG(info.st_mode) && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    return true;
}

long ReadingFile::Read(char* data, size_t size, std::string& why) {
    for (;;) {
        const ssize_t n = read(fd_, data, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EINTR) continue;
        why = FileProblem(errno);
        return -1;
    }
}

void ReadingFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& why) {
    text.clear();
    ReadingFile file;
    if (!file.Open(path, why)) return false;
    text.reserve(file.Size());
    char buffer[65536];
    for (;;) {
        const long n = file.Read(buffer, sizeof buffer, why);
        if (n == 0) return true;
        if (n < 0) {
            text.clear();
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FolderOf(const std::string& fileName) {
    auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.emplace_back(text.substr(start));
    return lines;
}

} // namespace velkaro
