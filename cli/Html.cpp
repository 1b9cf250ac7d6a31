// `velkaro html`: a folder that plays a compiled movie in any browser from any static web
// server. It holds the movie, an index.html that plays it in Ruffle on its background colour,
// starting by itself, scaled to the window, the player's host script (host.js), a favicon, and
// the Ruffle files it needs, copied from the player's installed npm package.
#include "cli/Commands.h"
#include "compiler/DataFolders.h"
#include "compiler/Files.h"
#include "swf/FrameSize.h"
#include "swf/Inflate.h"
#include "swf/Movie.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace velkaro::cli {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const fs::path& path) {
    std::string bytes, why;
    if (!ReadWholeFile(path.string(), bytes, why)) return std::nullopt;
    return bytes;
}

bool WriteFile(const fs::path& path, const std::string& bytes, std::string& why) {
    if (WriteWholeFile(path.string(), bytes, why)) return true;
    why = "cannot write " + path.string() + ": " + why;
    return false;
}

// The movie's background colour (0xRRGGBB) from its SetBackgroundColor tag; white when the
// movie has none or cannot be read.
unsigned BackgroundColor(const std::string& movie) {
    std::string body;
    if (movie.size() < 8) return 0xFFFFFF;
    if (movie.compare(0, 3, "CWS") == 0) {
        swf::InflateResult inflated = swf::ZlibInflate(std::string_view(movie).substr(8));
        body = inflated.data;
    } else if (movie.compare(0, 3, "FWS") == 0) {
        body = movie.substr(8);
    }
    if (body.empty()) return 0xFFFFFF;
    size_t rectBits = 5 + 4 * (static_cast<unsigned char>(body[0]) >> 3);
    size_t at = (rectBits + 7) / 8 + 4; // the frame RECT, the frame rate and the frame count
    while (at + 2 <= body.size()) {
        unsigned header =
            static_cast<unsigned char>(body[at]) | static_cast<unsigned char>(body[at + 1]) << 8;
        at += 2;
        unsigned code = header >> 6;
        size_t length = header & 0x3F;
        if (length == 0x3F) {
            if (at + 4 > body.size()) break;
            length = 0;
            for (int i = 3; i >= 0; --i)
                length = length << 8 | static_cast<unsigned char>(body[at + i]);
            at += 4;
        }
        if (code == swf::tag::End) break;
        if (code == swf::tag::SetBackgroundColor && length >= 3 && at + 3 <= body.size())
            return static_cast<unsigned char>(body[at]) << 16 |
                   static_cast<unsigned char>(body[at + 1]) << 8 |
                   static_cast<unsigned char>(body[at + 2]);
        at += length;
    }
    return 0xFFFFFF;
}

// Goes through the text once, character by character, so the ampersands it adds are not escaped
// again. Single quotes stay as they are, so the result fits element text and double-quoted
// attributes.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// A JSON string that is safe inside a script element: no "<", ">" or "&" as themselves.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// The movie's file name as a relative URL.
std::string UrlPath(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Colour(unsigned rgb) {
    char colour[8];
    std::snprintf(colour, sizeof colour, "#%06X", rgb & 0xFFFFFF);
    return colour;
}

// The page: the host script with its settings, then Ruffle. The stage is scaled to the window
// keeping its aspect ratio and centred: never above its own size unless `grow`.
std::string IndexPage(const PageOptions& options, const std::string& movieFile, int width,
                      int height, unsigned background) {
    const std::string colour = Colour(background);
    std::ostringstream page;
    page << "<!doctype html>\n"
            "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         << "<title>" << HtmlEscape(options.Title) << "</title>\n"
         << "<link rel=\"icon\" href=\"favicon.svg\" type=\"image/svg+xml\">\n"
            "<style>\n"
            "  html, body { margin: 0; padding: 0; height: 100%; overflow: hidden; background: "
         << colour
         << "; }\n"
            "  #stage { position: fixed; inset: 0; display: grid; place-items: center; }\n"
            "  #stage > * { grid-area: 1 / 1; display: block; }\n"
            "  noscript p { margin: 2em 1em; font: 18px/1.4 sans-serif; text-align: center; }\n"
            "</style>\n"
            "<script type=\"application/json\" id=\"velkaro-settings\">\n"
            "{\"renderer\": \"auto\", \"autoplay\": true, \"networking\": \"all\", "
            "\"report\": \"none\",\n \"layout\": \""
         << (options.Grow ? "grow" : "fit") << "\", \"movie\": " << JsonString(UrlPath(movieFile))
         << ", \"width\": " << width << ", \"height\": " << height
         << ", \"contextMenu\": true}\n"
            "</script>\n"
            "<script src=\"host.js\"></script>\n"
            "<script src=\"ruffle/ruffle.js\"></script>\n"
            "</head>\n<body>\n"
            "<noscript><p>This page plays a Flash movie in Ruffle, which needs JavaScript: "
            "turn JavaScript on to see it.</p></noscript>\n"
            "<div id=\"stage\"></div>\n"
            "</body>\n</html>\n";
    return page.str();
}

// A small icon: the stage's colour with a play mark, in a contrasting shade.
std::string Favicon(unsigned background) {
    const unsigned r = background >> 16 & 0xFF, g = background >> 8 & 0xFF, b = background & 0xFF;
    const bool light = r * 299 + g * 587 + b * 114 > 128000;
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
           "<rect width=\"16\" height=\"16\" rx=\"3\" fill=\"" +
           Colour(background) + "\" stroke=\"" + (light ? "#333333" : "#EEEEEE") +
           "\"/><path d=\"M6 4l6 4-6 4z\" fill=\"" + (light ? "#333333" : "#EEEEEE") +
           "\"/></svg>\n";
}

// The folder of Ruffle's npm package, inside the player's folder.
constexpr const char* RuffleInPlayer = "node_modules/@ruffle-rs/ruffle";
// The host script that every page playing movies runs, inside the player's folder.
constexpr const char* HostInPlayer = "lib/host.js";

std::optional<fs::path> FindRuffle() {
    std::optional<fs::path> player =
        FindDataFolder("player", std::string(RuffleInPlayer) + "/ruffle.js");
    if (!player) return std::nullopt;
    return *player / RuffleInPlayer;
}

// The files a page needs: the loader, its core scripts, the WebAssembly and the licences.
bool IsRuffleFile(const fs::path& file) {
    // The name test is a prefix test, so LICENSE_MIT passes as well as LICENSE.
    std::string name = file.filename().string();
    std::string extension = file.extension().string();
    return extension == ".js" || extension == ".wasm" || name.rfind("LICENSE", 0) == 0;
}

// Copies the files directly in `from`, not those in its subfolders. It stops at the first failure
// with the reason in `why`, and the files copied so far stay.
bool CopyRuffle(const fs::path& from, const fs::path& to, std::string& why) {
    std::error_code ec;
    // Makes missing parents too, and a folder that is already there is no error, so publishing
    // again into the same folder works.
    fs::create_directories(to, ec);
    if (ec) {
        why = "cannot make the folder " + to.string() + ": " + ec.message();
        return false;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file() || !IsRuffleFile(entry.path())) continue;
        std::optional<std::string> bytes = ReadFile(entry.path());
        if (!bytes) {
            why = "cannot read " + entry.path().string();
            return false;
        }
        if (!WriteFile(to / entry.path().filename(), *bytes, why)) return false;
    }
    // When the folder cannot be opened, the iterator starts out equal to its end and the loop runs
    // zero times. Without this test that would pass for a finished copy.
    if (ec) {
        why = "cannot list " + from.string() + ": " + ec.message();
        return false;
    }
    return true;
}

} // namespace

int PublishHtml(const std::string& movieFile, const std::string& folder,
                const PageOptions& options) {
    std::optional<fs::path> ruffle = FindRuffle();
    if (!ruffle) {
        std::cerr << "velkaro: error: Ruffle's files are missing; "
                  << DataFolderLookedIn("player", std::string(RuffleInPlayer) + "/ruffle.js")
                  << "\nvelkaro: note: run npm ci in the player's folder (make deps does)\n";
        return 1;
    }
    std::optional<std::string> movie = ReadFile(movieFile);
    if (!movie) {
        std::cerr << "velkaro: error: cannot read " << movieFile << "\n";
        return 1;
    }
    std::optional<swf::FrameSize> size = swf::ReadFrameSize(*movie);
    if (!size) {
        std::cerr << "velkaro: error: " << movieFile << " is not a movie\n";
        return 1;
    }
    fs::path movieName = fs::path(movieFile).filename();
    // The page's script is the player's host module.
    std::optional<fs::path> player = FindDataFolder("player", HostInPlayer);
    std::optional<std::string> host = player ? ReadFile(*player / HostInPlayer) : std::nullopt;
    if (!host) {
        std::cerr << "velkaro: error: cannot read the player's page script; "
                  << DataFolderLookedIn("player", HostInPlayer) << "\n";
        return 1;
    }
    const unsigned background = BackgroundColor(*movie);
    std::string page =
        IndexPage(options, movieName.string(), size->Width, size->Height, background);
    std::string why;
    if (!CopyRuffle(*ruffle, fs::path(folder) / "ruffle", why) ||
        !WriteFile(fs::path(folder) / "host.js", *host, why) ||
        !WriteFile(fs::path(folder) / "favicon.svg", Favicon(background), why) ||
        !WriteFile(fs::path(folder) / "index.html", page, why)) {
        std::cerr << "velkaro: error: " << why << "\n";
        return 1;
    }
    std::cout << "velkaro: wrote " << (fs::path(folder) / "index.html").string() << " ("
              << size->Width << "x" << size->Height << ")\n";
    return 0;
}

} // namespace velkaro::cli
