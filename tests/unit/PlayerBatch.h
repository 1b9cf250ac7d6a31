// Plays many movies in one run of the Node.js player (player/play.js --batch) and reads back
// what each traced, for tests that compile programs and compare their traces.
//
//   std::string why;
//   if (!velkaro::player::PlayerAvailable(&why)) GTEST_SKIP() << why;
//   auto played = velkaro::player::PlayMovies({"a.swf", "b.swf"});
//   // played[i].movie, played[i].traces, played[i].errors, in the order given
//
// The player is $VELKARO_PLAYER (the path of play.js) or player/play.js in the source tree; node
// is found on the PATH and Chromium at $CHROMIUM or /usr/bin/chromium.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace velkaro::player {

// What one movie did: its path as given, its trace lines in order, and the player's errors.
struct PlayedMovie {
    std::string movie;
    std::vector<std::string> traces;
    std::vector<std::string> errors;

    bool operator==(const PlayedMovie&) const = default;
};

struct BatchOptions {
    int milliseconds = 2000; // each movie plays at most this long
    int quietMs = 0;         // stop after this long without a trace (0: the player's default)
    int jobs = 0;            // movies played at once (0: the player's default)
};

// The batch could not be run or its output could not be read.
class PlayerBatchError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace detail {

namespace fs = std::filesystem;

// A reader for the player's batch records: one JSON object per line whose members are strings or
// arrays of strings. Anything else in a record is an error.
class RecordReader {
  public:
    explicit RecordReader(std::string_view text) : text_(text) {}

    PlayedMovie Read() {
        PlayedMovie record;
        bool sawMovie = false;
        Expect('{');
        if (!Take('}')) {
            do {
                const std::string key = String();
                Expect(':');
                if (key == "movie") {
                    record.movie = String();
                    sawMovie = true;
                } else if (key == "traces") {
                    record.traces = StringArray();
                } else if (key == "errors") {
                    record.errors = StringArray();
                } else if (Peek() == '[') {
                    StringArray();
                } else {
                    String();
                }
            } while (Take(','));
            Expect('}');
        }
        SkipSpace();
        if (pos_ != text_.size()) Fail("text after the record");
        if (!sawMovie) Fail("record names no movie");
        return record;
    }

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw PlayerBatchError("bad player record (" + what + " at " + std::to_string(pos_) +
                               "): " + std::string(text_));
    }

    void SkipSpace() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\n'))
            ++pos_;
    }

    char Peek() {
        SkipSpace();
        return pos_ < text_.size() ? text_[pos_] : '\0';
    }

    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos_;
        return true;
    }

    void Expect(char c) {
        if (!Take(c)) Fail(std::string("'") + c + "' expected");
    }

    std::vector<std::string> StringArray() {
        std::vector<std::string> items;
        Expect('[');
        if (Take(']')) return items;
        do
            items.push_back(String());
        while (Take(','));
        Expect(']');
        return items;
    }

    unsigned Hex4() {
        if (pos_ + 4 > text_.size()) Fail("short \\u escape");
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[pos_++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                Fail("bad \\u escape");
        }
        return value;
    }

    static void AppendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // A \u escape; a surrogate pair is joined into one code point, a lone surrogate becomes
    // U+FFFD as it does when JavaScript writes such a string as UTF-8.
    std::uint32_t UnicodeEscape() {
        const unsigned first = Hex4();
        if (first >= 0xD800 && first < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
            const size_t mark = pos_;
            pos_ += 2;
            const unsigned second = Hex4();
            if (second >= 0xDC00 && second < 0xE000)
                return 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00);
            pos_ = mark;
        }
        return first >= 0xD800 && first < 0xE000 ? 0xFFFD : first;
    }

    std::string String() {
        Expect('"');
        std::string out;
        for (;;) {
            if (pos_ >= text_.size()) Fail("unterminated string");
            const char c = text_[pos_++];
            if (c == '"') return out;
            if (static_cast<unsigned char>(c) < 0x20) Fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= text_.size()) Fail("unterminated escape");
            switch (const char e = text_[pos_++]) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': AppendUtf8(out, UnicodeEscape()); break;
            default: Fail(std::string("bad escape \\") + e);
            }
        }
    }

    std::string_view text_;
    size_t pos_ = 0;
};

inline std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

inline bool IsExecutable(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec) && access(path.c_str(), X_OK) == 0;
}

inline std::optional<fs::path> FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        const fs::path folder = end > start ? folders.substr(start, end - start) : ".";
        if (IsExecutable(folder / name)) return folder / name;
        start = end + 1;
    }
    return std::nullopt;
}

inline fs::path PlayerScript() {
    if (const char* player = std::getenv("VELKARO_PLAYER")) return player;
#ifdef VELKARO_SOURCE_DIR
    return fs::path(VELKARO_SOURCE_DIR) / "player" / "play.js";
#else
    return fs::path("player") / "play.js";
#endif
}

// A file in the temporary folder, removed with this object.
class TempFile {
  public:
    explicit TempFile(const std::string& content) {
        std::string pattern = (fs::temp_directory_path() / "velkaro-batch-XXXXXX").string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) throw PlayerBatchError("cannot create the batch list: " + Errno());
        path_ = pattern;
        size_t written = 0;
        while (written < content.size()) {
            const ssize_t n = write(fd, content.data() + written, content.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                close(fd);
                throw PlayerBatchError("cannot write the batch list: " + Errno());
            }
            written += static_cast<size_t>(n);
        }
        close(fd);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        std::error_code ec;
        fs::remove(path_, ec);
    }
    const fs::path& path() const { return path_; }

    static std::string Errno() { return std::strerror(errno); }

  private:
    fs::path path_;
};

// Runs args[0] with its stdout read into `output` (stderr stays the caller's); answers the exit
// status, or -1 when it did not exit normally.
inline int RunCapturingStdout(const std::vector<std::string>& args, std::string& output) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) throw PlayerBatchError("cannot make a pipe: " + TempFile::Errno());
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        throw PlayerBatchError("cannot start the player: " + TempFile::Errno());
    }
    if (child == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) throw PlayerBatchError("lost the player: " + TempFile::Errno());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace detail

// Parses one line of the player's batch output.
inline PlayedMovie ParsePlayerRecord(std::string_view line) {
    return detail::RecordReader(line).Read();
}

// Whether node, the player with its npm packages and Chromium are all there; when not, `why`
// says what is missing.
inline bool PlayerAvailable(std::string* why = nullptr) {
    namespace fs = std::filesystem;
    auto missing = [why](const std::string& what) {
        if (why) *why = what;
        return false;
    };
    if (!detail::FindOnPath("node")) return missing("node is not on the PATH");
    const fs::path script = detail::PlayerScript();
    std::error_code ec;
    if (!fs::is_regular_file(script, ec)) return missing("no player at " + script.string());
    const fs::path modules = fs::canonical(script, ec).parent_path() / "node_modules";
    if (!fs::is_directory(modules, ec))
        return missing("the player's npm packages are not installed (" + modules.string() + ")");
    const char* chromium = std::getenv("CHROMIUM");
    const fs::path browser = chromium ? chromium : "/usr/bin/chromium";
    if (!detail::IsExecutable(browser)) return missing("no Chromium at " + browser.string());
    return true;
}

// Plays the movies in one batch and answers one record per movie, in the order given. A movie
// that fails has its errors in its record; throws PlayerBatchError when the batch itself fails.
inline std::vector<PlayedMovie> PlayMovies(const std::vector<std::string>& swfPaths,
                                           const BatchOptions& options = {}) {
    if (swfPaths.empty()) return {};
    const auto node = detail::FindOnPath("node");
    if (!node) throw PlayerBatchError("node is not on the PATH");
    std::string list = "[";
    for (const std::string& path : swfPaths) {
        if (list.size() > 1) list += ",";
        list += "{\"movie\":" + detail::JsonString(path) +
                ",\"ms\":" + std::to_string(options.milliseconds) + "}";
    }
    list += "]\n";
    const detail::TempFile listFile(list);

    std::vector<std::string> args = {node->string(), detail::PlayerScript().string(), "--batch",
                                     listFile.path().string()};
    if (options.quietMs > 0) args.insert(args.end(), {"--quiet", std::to_string(options.quietMs)});
    if (options.jobs > 0) args.insert(args.end(), {"--jobs", std::to_string(options.jobs)});
    std::string output;
    const int status = detail::RunCapturingStdout(args, output);
    if (status != 0 && status != 1)
        throw PlayerBatchError("the player failed (exit status " + std::to_string(status) + ")");

    std::vector<PlayedMovie> records;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        if (end > start) records.push_back(ParsePlayerRecord({output.data() + start, end - start}));
        start = end + 1;
    }
    if (records.size() != swfPaths.size())
        throw PlayerBatchError("the player gave " + std::to_string(records.size()) +
                               " records for " + std::to_string(swfPaths.size()) + " movies");
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].movie != swfPaths[i])
            throw PlayerBatchError("record " + std::to_string(i) + " is for " + records[i].movie +
                                   ", not " + swfPaths[i]);
    return records;
}

} // namespace velkaro::player
