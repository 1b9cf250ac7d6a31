// `velkaro run` plays the movie with the Node.js player (player/play.js), which drives Ruffle in
// headless Chromium. The player is started directly with fork/exec, so no shell ever sees the
// movie's path; its stdout and stderr are the command's own.
#include "cli/Commands.h"
#include "compiler/DataFolders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace velkaro::cli {

namespace {

namespace fs = std::filesystem;

bool IsFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The first executable called `name` in the folders of $PATH.
std::optional<fs::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        fs::path folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        fs::path candidate = folder / name;
        if (IsFile(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> PlayerArguments(const fs::path& node, const fs::path& script,
                                         const std::string& swfPath, const PlayOptions& options) {
    std::vector<std::string> args = {node.string(), script.string(), "--ms",
                                     std::to_string(options.milliseconds)};
    if (options.exact) args.push_back("--exact");
    if (options.allowNetwork) args.push_back("--allow-network");
    if (!options.screenshot.empty()) {
        args.push_back("--screenshot");
        args.push_back(options.screenshot);
    }
    args.push_back("--"); // the movie's name may start with a dash
    args.push_back(swfPath);
    return args;
}

// A trace line of a run-time check: FILE:LINE:COL: warning: ...
bool IsWarningLine(std::string_view line) {
    auto digits = [](std::string_view d) {
        return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
    };
    const size_t at = line.find(": warning: ");
    if (at == std::string_view::npos) return false;
    const std::string_view place = line.substr(0, at);
    const size_t column = place.rfind(':');
    if (column == std::string_view::npos || column == 0) return false;
    const size_t row = place.rfind(':', column - 1);
    return row != std::string_view::npos && row > 0 && digits(place.substr(column + 1)) &&
           digits(place.substr(row + 1, column - row - 1));
}

// Passes what the child writes to `from` on to standard output as it comes; answers whether a
// line was a warning.
bool PassOn(int from) {
    bool warned = false;
    std::string line;
    char block[4096];
    for (;;) {
        const ssize_t n = read(from, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t written = 0; written < n;) {
            const ssize_t w =
                write(STDOUT_FILENO, block + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break; // a reader that went away: the lines are still read
            written += w;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (block[i] != '\n') {
                line += block[i];
                continue;
            }
            warned = warned || IsWarningLine(line);
            line.clear();
        }
    }
    return warned || IsWarningLine(line);
}

// Runs args[0] with the arguments and answers its exit status (128 + signal when killed). With
// `warned`, its standard output passes through a pipe, and *warned tells whether it printed a
// warning line.
int RunAndWait(const std::vector<std::string>& args, bool* warned) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    std::cout.flush();
    std::cerr.flush();
    int out[2] = {-1, -1};
    if (warned && pipe(out) != 0) {
        std::cerr << "velkaro: error: cannot start the player: " << std::strerror(errno) << "\n";
        return 1;
    }
    pid_t child = fork();
    if (child < 0) {
        std::cerr << "velkaro: error: cannot start the player: " << std::strerror(errno) << "\n";
        return 1;
    }
    if (child == 0) {
        if (warned) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
        }
        execv(argv[0], argv.data());
        const char message[] = "velkaro: error: cannot run node\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
    }
    if (warned) {
        close(out[1]);
        *warned = PassOn(out[0]);
        close(out[0]);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::cerr << "velkaro: error: lost the player: " << std::strerror(errno) << "\n";
            return 1;
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// The player's play.js in the player's data folder.
std::optional<fs::path> FindPlayerScript() {
    std::optional<fs::path> folder = FindDataFolder("player", "play.js");
    if (!folder) return std::nullopt;
    return *folder / "play.js";
}

} // namespace

// The player needs Node.js, Chromium and its own npm packages; what is missing is named in one
// line with the package that brings it, and the exit status is 2, as for the player's own
// set-up errors.
int PlayMovie(const std::string& swfPath, const PlayOptions& options) {
    std::optional<fs::path> script = FindPlayerScript();
    if (!script) {
        std::cerr << "velkaro: error: the player is missing; "
                  << DataFolderLookedIn("player", "play.js") << "\n";
        return 2;
    }
    std::optional<fs::path> node = FindOnPath("node");
    if (!node) node = FindOnPath("nodejs");
    if (!node) {
        std::cerr << "velkaro: error: node is not on the PATH; the player needs Node.js: install "
                     "the package nodejs\n";
        return 2;
    }
    // The player starts the browser named by CHROMIUM; without it, the chromium on the PATH.
    const char* chosen = std::getenv("CHROMIUM");
    if (!chosen || !*chosen) {
        std::optional<fs::path> chromium = FindOnPath("chromium");
        if (!chromium) {
            std::cerr
                << "velkaro: error: chromium is not on the PATH; the player needs it: install "
                   "the package chromium\n";
            return 2;
        }
        setenv("CHROMIUM", chromium->c_str(), 1);
    }
    const fs::path modules = script->parent_path() / "node_modules";
    for (const char* package : {"playwright-core/package.json", "@ruffle-rs/ruffle/ruffle.js"})
        if (!IsFile(modules / package)) {
            std::cerr << "velkaro: error: the player's npm packages are missing (no "
                      << (modules / package).string() << "); run npm ci --omit=dev in "
                      << script->parent_path().string() << " or reinstall velkaro\n";
            return 2;
        }
    if (!options.failOnWarning)
        return RunAndWait(PlayerArguments(*node, *script, swfPath, options), nullptr);
    bool warned = false;
    const int status = RunAndWait(PlayerArguments(*node, *script, swfPath, options), &warned);
    return status == 0 && warned ? 1 : status;
}

} // namespace velkaro::cli
