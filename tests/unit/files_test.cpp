// The file layer: whole files read up to a limit, from regular files and from streams, and the
// temporaries of killed saves cleaned by the next save of the same file. (What the writer does
// to each kind of target is tried through the commands in tests/outputs_test.sh.)
#include "compiler/Files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace velkaro;
namespace fs = std::filesystem;

namespace {

class FilesTest : public testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() /
               ("velkaro-files-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path root;
};

// Exactly the limit is read; one byte more is refused, from a file (by its size) and from a
// stream (once it has gone past), and nothing is kept of it.
TEST_F(FilesTest, ReadsUpToTheLimit) {
    constexpr size_t limit = 100000; // more than one read's block
    for (bool stream : {false, true}) {
        for (size_t size : {limit, limit + 1}) {
            const fs::path path = root / (stream ? "fifo" : "file");
            const std::string bytes(size, 'x');
            std::thread writer;
            if (stream) {
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                writer = std::thread([&] {
                    std::ofstream out(path, std::ios::binary);
                    out << bytes; // ends early (a broken pipe) when the reader stops
                });
            } else {
                Write(path, bytes);
            }
            std::string text = "stale", why;
            const bool read = ReadWholeFile(path.string(), text, why, limit);
            if (writer.joinable()) writer.join();
            fs::remove(path);
            const std::string what = (stream ? "stream of " : "file of ") + std::to_string(size);
            if (size == limit) {
                EXPECT_TRUE(read) << what << ": " << why;
                EXPECT_EQ(text.size(), limit) << what;
            } else {
                EXPECT_FALSE(read) << what;
                EXPECT_EQ(why, "it is larger than 0 MiB") << what; // 100000 bytes, in MiB
                EXPECT_TRUE(text.empty()) << what;
            }
        }
    }
    EXPECT_EQ(TooLargeProblem(MaxFileBytes), "it is larger than 256 MiB");
}

// A save removes the temporaries of its own file's name that a killed save left (older than
// this process, and locked by no one), and keeps every other file.
TEST_F(FilesTest, ASaveRemovesStaleTemporariesOfItsFile) {
    struct Case {
        const char* name;
        bool old;    // last written before this process started
        bool locked; // held by a live save
        bool removed;
    } cases[] = {
        {".movie.swf.velkaro-a1B2c3", true, false, true},
        {".movie.swf.velkaro-zzzzzz", true, true, false},   // another process's save, going on
        {".movie.swf.velkaro-newnew", false, false, false}, // begun after this process
        {".other.swf.velkaro-a1B2c3", true, false, false},  // another file's
        {".movie.swf.velkaro-abc", true, false, false},     // not of the pattern
        {".movie.swf.velkaro-a1B2c3d", true, false, false},
        {"movie.swf.a1B2c3", true, false, false},
    };
    std::vector<int> locks;
    for (const Case& c : cases) {
        const fs::path path = root / c.name;
        Write(path, "partial");
        if (c.old) {
            const timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        if (c.locked) {
            const int fd = open(path.c_str(), O_RDONLY);
            ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
            locks.push_back(fd);
        }
    }
    std::string why;
    ASSERT_TRUE(WriteWholeFile((root / "movie.swf").string(), "movie", why)) << why;
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(root / c.name), !c.removed) << c.name;
    for (int fd : locks)
        close(fd);
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(root))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1 + std::size(cases) - 1); // the movie, and all but the stale one
}

} // namespace
