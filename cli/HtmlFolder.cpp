// The folder `velkaro html` writes into. It publishes into a folder that does not exist yet
// (made here, inside a folder that does), an empty one, or one it wrote before, which it knows by
// the marker file it leaves there; a folder holding anything else is the user's own and is
// refused unless --force is given, so a user's index.html is never replaced unasked. The root
// folder and the home folder are refused outright.
#include "cli/Commands.h"
#include "compiler/Files.h"

#include <cstdlib>
#include <iostream>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace velkaro::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* MarkerName = ".velkaro-html";
constexpr const char* MarkerText =
    "This folder was written by velkaro html, which may write into it again.\n";

fs::path Canonical(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    if (ec) return path;
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    return ec ? absolute.lexically_normal() : canonical;
}

// The user's home folders: $HOME and the one the password database names.
std::vector<fs::path> HomeFolders() {
    std::vector<fs::path> homes;
    if (const char* home = std::getenv("HOME"); home && *home) homes.push_back(Canonical(home));
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_dir && *user->pw_dir)
        homes.push_back(Canonical(user->pw_dir));
    return homes;
}

int Refuse(const fs::path& folder, const std::string& note) {
    std::cerr << "velkaro: error: Cannot write folder " << folder.string() << "\n"
              << "velkaro: note: " << note << "\n";
    return 1;
}

} // namespace

int OpenHtmlFolder(const fs::path& folder, bool force, HtmlFolder& out) {
    out = HtmlFolder{folder};
    const fs::path canonical = Canonical(folder);
    const std::string shown = folder.string();
    if (canonical == canonical.root_path())
        return Refuse(folder, shown + " is the root folder: name a folder of its own with -o");
    for (const fs::path& home : HomeFolders())
        if (canonical == home)
            return Refuse(folder, shown + " is the home folder: name a folder of its own with -o");
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) return Refuse(folder, shown + ": it is not a folder");
        out.marked = fs::exists(folder / MarkerName, ec);
        const bool empty = fs::is_empty(folder, ec);
        if (ec) return Refuse(folder, shown + ": " + ec.message());
        if (!empty && !out.marked && !force)
            return Refuse(folder, shown + " holds files that velkaro html did not write (an "
                                          "index.html there would be replaced): give --force to "
                                          "write into it anyway, or name another folder with -o");
    } else {
        const fs::path parent = canonical.parent_path();
        if (!fs::is_directory(parent, ec))
            return Refuse(folder, shown + ": the folder " + parent.string() + " does not exist");
        if (!fs::create_directory(folder, ec) || ec)
            return Refuse(folder, shown + ": " + (ec ? ec.message() : "it cannot be made"));
        out.made = true;
    }
    if (!out.marked) {
        std::string why;
        if (!WriteWholeFile((folder / MarkerName).string(), MarkerText, why)) {
            if (out.made) fs::remove(folder, ec);
            return Refuse(folder, (folder / MarkerName).string() + ": " + why);
        }
    }
    return 0;
}

void AbandonHtmlFolder(const HtmlFolder& folder) {
    std::error_code ec;
    if (!folder.marked) fs::remove(folder.path / MarkerName, ec);
    if (folder.made) fs::remove(folder.path, ec);
}

} // namespace velkaro::cli
