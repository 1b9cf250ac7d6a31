#include "compiler/Files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/file.h>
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
    case ENOMEM: return "out of memory";
    case ENXIO: return "no device or reader is there";
    default: return std::strerror(error);
    }
}

std::string TooLargeProblem(std::size_t limit) {
    return "it is larger than " + std::to_string(limit >> 20) + " MiB";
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
    regular_ = known && S_ISREG(info.st_mode);
    size_ = regular_ && info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0;
    return true;
}

long ReadingFile::Read(char* data, size_t size, std::string& why) {
    for (;;) {
        const ssize_t n = read(fd_, data, size);
        if (n >= 0) return static_cast<long>(n);
        // A signal arrived before any data, so the read is simply repeated.
        if (errno == EINTR) continue;
        why = FileProblem(errno);
        return -1;
    }
}

void ReadingFile::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    size_ = 0;
    regular_ = false;
}

bool ReadWholeFile(const std::string& path, std::string& text, std::string& why,
                   std::size_t limit) {
    text.clear();
    ReadingFile file;
    if (!file.Open(path, why)) return false;
    if (file.Size() > limit) {
        why = TooLargeProblem(limit);
        return false;
    }
    text.reserve(file.Size());
    char buffer[65536];
    for (;;) {
        // One byte more than the limit allows tells a file that goes on from one that ends.
        const size_t room = limit - text.size() + 1;
        const long n = file.Read(buffer, std::min(sizeof buffer, room), why);
        if (n == 0) return true;
        if (n < 0) {
            text.clear();
            return false;
        }
        if (static_cast<size_t>(n) == room) {
            std::string().swap(text);
            why = TooLargeProblem(limit);
            return false;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // A name that cannot be examined matches nothing, not even itself.
    if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// ---- writing ----

namespace {

constexpr int MaxLinks = 40;                      // as the system follows them
constexpr const char* TemporaryTag = ".velkaro-"; // .NAME.velkaro-XXXXXX beside NAME
constexpr size_t RandomLength = 6;
constexpr const char RandomLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string NamePart(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows the symbolic links from path to the name they end at, which need not exist yet.
bool FollowLinks(std::string& path, int& error) {
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) return true; // a new file (or a missing folder, found later)
            error = errno;
            return false;
        }
        if (!S_ISLNK(info.st_mode)) return true;
        if (hops == MaxLinks) {
            error = ELOOP;
            return false;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<size_t>(n) >= target.size()) {
            error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<size_t>(n));
        path = !target.empty() && target[0] == '/' ? target : FolderOf(path) + target;
    }
}

// Whether the user may write what info describes at path: the system's answer for this user,
// and, because root is never refused by the system, a write permission bit for someone.
int WriteProblem(const std::string& path, const struct stat& info) {
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    if ((info.st_mode & 0222) == 0) return EACCES;
    return 0;
}

bool WriteAll(int fd, std::string_view bytes, int& error) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// A device, a FIFO or another special file: written where it is.
bool WriteInPlace(const std::string& path, std::string_view bytes, int& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool written = WriteAll(fd, bytes, error);
    if (close(fd) != 0 && written) {
        error = errno;
        written = false;
    }
    return written;
}

// When this process started, in seconds since the epoch; 0 when it cannot be told.
time_t ProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) return 0;
    // After the name: the state is field 3, the start time (clock ticks after boot) field 22.
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    unsigned long long ticks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) ticks = std::strtoull(field.c_str(), nullptr, 10);
    std::ifstream system("/proc/stat");
    std::string key;
    long long boot = 0;
    while (system >> key)
        if (key == "btime") {
            system >> boot;
            break;
        }
    const long perSecond = sysconf(_SC_CLK_TCK);
    if (boot == 0 || ticks == 0 || perSecond <= 0) return 0;
    return static_cast<time_t>(boot + static_cast<long long>(ticks / perSecond));
}

bool IsTemporaryOf(const std::string& entry, const std::string& prefix) {
    if (entry.size() != prefix.size() + RandomLength || entry.compare(0, prefix.size(), prefix))
        return false;
    for (size_t i = prefix.size(); i < entry.size(); ++i)
        if (!std::strchr(RandomLetters, entry[i]) || entry[i] == '\0') return false;
    return true;
}

// Removes the temporaries of earlier saves of this name that a killed process left: those
// older than this process (a save just begun elsewhere has a newer one) whose lock no live
// process holds. Nothing here can make the save fail.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    time_t start = 0;
    bool startKnown = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryOf(name, prefix)) continue;
        if (!startKnown) {
            start = ProcessStart();
            startKnown = true;
        }
        if (start == 0) break;
        const std::string path = folder + name;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info {};
        // Two seconds of margin: the start time is told to the second.
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_mtime + 2 < start &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlink(path.c_str());
        close(fd);
    }
    closedir(dir);
}

// A new temporary beside the target, locked for as long as this process holds it open, with
// the permission bits `mode` (less the umask).
int CreateTemporary(const std::string& prefix, std::string& name, mode_t mode, int& error) {
    std::random_device random;
    std::uniform_int_distribution<size_t> pick(0, sizeof RandomLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (size_t i = 0; i < RandomLength; ++i)
            name += RandomLetters[pick(random)];
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// Writes a regular file (or a new one) through a temporary in its folder.
bool ReplaceFile(const std::string& path, const struct stat* old, std::string_view bytes,
                 int& error, std::string& folderWhy) {
    const std::string folder = FolderOf(path);
    const std::string shown = folder.empty() ? "." : folder.substr(0, folder.size() - 1);
    struct stat folderInfo {};
    if (stat(folder.empty() ? "." : folder.c_str(), &folderInfo) != 0) {
        error = errno;
        if (error == ENOENT) folderWhy = "the folder " + shown + " does not exist";
        return false;
    }
    if (!S_ISDIR(folderInfo.st_mode)) {
        error = ENOTDIR;
        return false;
    }
    if (int problem = WriteProblem(folder.empty() ? "." : folder, folderInfo)) {
        error = problem;
        if (problem == EACCES || problem == EPERM)
            folderWhy = "permission denied in the folder " + shown;
        return false;
    }
    const std::string prefix = folder + "." + NamePart(path) + TemporaryTag;
    RemoveStaleTemporaries(folder, prefix.substr(folder.size()));
    std::string temporary;
    const int fd = CreateTemporary(prefix, temporary, old ? 0600 : 0666, error);
    if (fd < 0) return false;
    bool written = WriteAll(fd, bytes, error);
    if (written && old && fchmod(fd, old->st_mode & 07777) != 0) {
        error = errno;
        written = false;
    }
    if (close(fd) != 0 && written) {
        error = errno;
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        written = false;
    }
    if (!written) unlink(temporary.c_str());
    return written;
}

// The file a path ends at, through its links, written as its kind asks.
bool WriteTarget(std::string target, std::string_view bytes, int& error, std::string& folderWhy) {
    if (!FollowLinks(target, error)) return false;
    struct stat info {};
    if (stat(target.c_str(), &info) != 0) {
        error = errno;
        return error == ENOENT && ReplaceFile(target, nullptr, bytes, error, folderWhy);
    }
    if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
        return false;
    }
    if (!S_ISREG(info.st_mode)) return WriteInPlace(target, bytes, error);
    error = WriteProblem(target, info);
    return error == 0 && ReplaceFile(target, &info, bytes, error, folderWhy);
}

} // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& why) {
    int error = 0;
    std::string folderWhy;
    if (WriteTarget(path, bytes, error, folderWhy)) return true;
    why = folderWhy.empty() ? FileProblem(error ? error : EIO) : folderWhy;
    return false;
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
