// Fixtures of the embedded-asset tests: a folder of asset files with the main source beside
// them and editor tabs holding units (the movie's tags are read back by MovieReader.h).
#pragma once

#include "compiler/Compiler.h"
#include "swf/Dump.h"
#include "tests/unit/Bytes.h"
#include "tests/unit/MovieReader.h"

#include <gtest/gtest.h>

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
