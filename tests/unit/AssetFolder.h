// Fixtures of the embedded-asset tests: little-endian fields, a folder of asset files with the
// main source beside them, editor tabs holding units, and the tags of a compiled movie read back
// with zlib and a header walk of our own (independent of the product).
#pragma once

#include "compiler/Compiler.h"
#include "swf/Dump.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace velkaro::test {

namespace fs = std::filesystem;

// Little-endian fields.
inline std::string U16(std::uint32_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
inline std::string U32(std::uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}

// A zlib stream uncompressed (up to 1 MiB).
inline std::string Uncompressed(std::string_view stream) {
    std::string out(1 << 20, '\0');
    uLongf size = out.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                         reinterpret_cast<const Bytef*>(stream.data()), stream.size()),
              Z_OK);
    out.resize(size);
    return out;
}

// A folder of fixtures, removed at the end; the current folder is restored too.
class AssetFolder {
  public:
    AssetFolder() : saved_(fs::current_path()) {
        root_ = fs::temp_directory_path() / ("velkaro-assets-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "src");
        fs::create_directories(root_ / "cwd");
        fs::current_path(root_ / "cwd");
    }
    ~AssetFolder() {
        fs::current_path(saved_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    AssetFolder(const AssetFolder&) = delete;
    AssetFolder& operator=(const AssetFolder&) = delete;

    // Writes a file under the source folder (or the current folder) and answers its path.
    std::string Write(const std::string& name, const std::string& bytes, bool inCwd = false) {
        const fs::path path = root_ / (inCwd ? "cwd" : "src") / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    std::string Source() const { return (root_ / "src" / "main.pas").string(); }
    const fs::path& Root() const { return root_; }

  private:
    fs::path saved_;
    fs::path root_;
};

class Tabs : public OpenSources {
  public:
    std::map<std::string, std::string> texts;
    std::unique_ptr<TSourceProvider> FindSource(const std::string& name) const override {
        auto it = texts.find(name);
        if (it == texts.end()) return nullptr;
        return std::make_unique<TStringProvider>(name, it->second);
    }
};

struct Tag {
    int code;
    std::string data;
};

// The tags of a compiled movie, read with zlib and a header walk of our own.
inline std::vector<Tag> TagsOf(const std::string& movie) {
    const std::string body = Uncompressed(std::string_view(movie).substr(8));
    std::vector<Tag> tags;
    // After the RECT (5 bits of width, four fields), the frame rate and the frame count.
    const int nbits = static_cast<std::uint8_t>(body[0]) >> 3;
    std::size_t pos = (5 + 4 * static_cast<std::size_t>(nbits) + 7) / 8 + 4;
    while (pos + 2 <= body.size()) {
        const std::uint32_t word =
            static_cast<std::uint8_t>(body[pos]) | static_cast<std::uint8_t>(body[pos + 1]) << 8;
        std::uint32_t length = word & 0x3F;
        pos += 2;
        if (length == 0x3F) {
            length = static_cast<std::uint8_t>(body[pos]) |
                     static_cast<std::uint8_t>(body[pos + 1]) << 8 |
                     static_cast<std::uint8_t>(body[pos + 2]) << 16 |
                     static_cast<std::uint32_t>(static_cast<std::uint8_t>(body[pos + 3])) << 24;
            pos += 4;
        }
        tags.push_back({static_cast<int>(word >> 6), body.substr(pos, length)});
        pos += length;
    }
    return tags;
}

struct Compiled {
    std::string movie;
    std::string message; // empty when it compiled
    std::string file;
    int line = 0, column = 0;
};

inline Compiled CompileIn(const AssetFolder& folder, const std::string& text,
                          const Tabs* tabs = nullptr) {
    CompileOptions options;
    options.Sources = tabs;
    Compiled c;
    try {
        c.movie = CompileText(folder.Source(), text, false, options).Movie;
        EXPECT_EQ(swf::VerifyMovie(c.movie), std::vector<std::string>{}) << text;
    } catch (const CompilerException& e) {
        c.message = e.what();
        c.file = e.FileName;
        c.line = e.Line;
        c.column = e.Column;
    }
    return c;
}

} // namespace velkaro::test
