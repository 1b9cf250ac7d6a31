/*
 * Derives an ordered list of candidate folders from the executable's location; the search and the
 * message about where it looked both walk this list, so they name the same places.
 */
#include "compiler/DataFolders.h"

#include <system_error>

namespace velkaro {

namespace fs = std::filesystem;

fs::path ExecutableFolder(const std::string& executablePath) {
    std::error_code ec;
    fs::path exe =
        executablePath.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(executablePath);
    // Only reading the link can set ec here; the current directory then stands in.
    if (ec) return fs::current_path(ec);
    // A bare name such as "tool" has an empty parent path; its absolute form yields the current
    // directory.
    fs::path absolute = fs::absolute(exe, ec);
    return ec ? exe.parent_path() : absolute.parent_path();
}

std::vector<fs::path> DataFolderCandidates(const std::string& name,
                                           const std::string& executablePath) {
    const fs::path folder = ExecutableFolder(executablePath);
    // For "units", /opt/v/bin gives /opt/v/bin/units, then /opt/v/share/velkaro/units.
    return {folder / name, (folder.parent_path() / "share" / "velkaro" / name).lexically_normal()};
}

std::optional<fs::path> FindDataFolder(const std::string& name, const std::string& entry,
                                       const std::string& executablePath) {
    for (const fs::path& candidate : DataFolderCandidates(name, executablePath)) {
        std::error_code ec;
        // With ec, a place that cannot be examined counts as lacking the entry instead of
        // throwing, so the next is tried.
        if (fs::exists(candidate / entry, ec)) return candidate;
    }
    return std::nullopt;
}

std::string DataFolderLookedIn(const std::string& name, const std::string& entry,
                               const std::string& executablePath) {
    std::string text = "looked in";
    const char* separator = " ";
    for (const fs::path& candidate : DataFolderCandidates(name, executablePath)) {
        text += separator + (candidate / entry).string();
        separator = " and ";
    }
    return text;
}

} // namespace velkaro
