// `velkaro run` plays the movie with the Node.js player (player/play.js), which drives Ruffle in
// headless Chromium. The player is started directly with fork/exec, so no shell ever sees the
// movie's path; its stdout and stderr are the command's own.
#include "cli/Commands.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace velkaro::cli {

namespace {

namespace fs = std::filesystem;

fs::path ExecutableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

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
    if (!options.screenshot.empty()) {
        args.push_back("--screenshot");
        args.push_back(options.screenshot);
    }
    args.push_back("--"); // the movie's name may start with a dash
    args.push_back(swfPath);
    return args;
}

// Runs args[0] with the arguments and answers its exit status (128 + signal when killed).
int RunAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    std::cout.flush();
    std::cerr.flush();
    pid_t child = fork();
    if (child < 0) {
        std::cerr << "velkaro: error: cannot start the player: " << std::strerror(errno) << "\n";
        return 1;
    }
    if (child == 0) {
        execv(argv[0], argv.data());
        const char message[] = "velkaro: error: cannot run node\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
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

} // namespace

// play.js beside the executable (the build folder links the source player/ there), one folder up,
// or in the installed share folder.
std::optional<fs::path> FindPlayerScript(std::vector<fs::path>& tried) {
    const fs::path exeDir = ExecutableDir();
    tried = {exeDir / "player" / "play.js", exeDir.parent_path() / "player" / "play.js",
             fs::path(VELKARO_INSTALL_PREFIX) / "share" / "velkaro" / "player" / "play.js"};
    for (const fs::path& candidate : tried)
        if (IsFile(candidate)) return candidate;
    return std::nullopt;
}

int PlayMovie(const std::string& swfPath, const PlayOptions& options) {
    std::vector<fs::path> tried;
    std::optional<fs::path> script = FindPlayerScript(tried);
    if (!script) {
        std::cerr << "velkaro: error: the player is missing; looked for";
        for (const fs::path& path : tried)
            std::cerr << " " << path.string();
        std::cerr << "\n";
        return 1;
    }
    std::optional<fs::path> node = FindOnPath("node");
    if (!node) node = FindOnPath("nodejs");
    if (!node) {
        std::cerr << "velkaro: error: node (Node.js) is not on the PATH; the player needs it "
                     "(apt-get install nodejs)\n";
        return 1;
    }
    return RunAndWait(PlayerArguments(*node, *script, swfPath, options));
}

} // namespace velkaro::cli
