// Where the programs find the units and the player: beside the executable, else in
// ../share/velkaro beside its folder.
#include "compiler/DataFolders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

using namespace velkaro;
namespace fs = std::filesystem;

TEST(DataFolders, BesideTheExecutableThenInTheSharedTree) {
    const fs::path root =
        fs::temp_directory_path() / ("velkaro-data-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string exe = (root / "tree" / "bin" / "velkaro").string();
    const fs::path beside = root / "tree" / "bin" / "player";
    const fs::path shared = root / "tree" / "share" / "velkaro" / "player";

    EXPECT_EQ(DataFolderCandidates("player", exe), (std::vector<fs::path>{beside, shared}));
    EXPECT_EQ(FindDataFolder("player", "play.js", exe), std::nullopt);
    EXPECT_EQ(DataFolderLookedIn("player", "play.js", exe),
              "looked in " + (beside / "play.js").string() + " and " +
                  (shared / "play.js").string());

    fs::create_directories(shared);
    std::ofstream(shared / "play.js") << "";
    EXPECT_EQ(FindDataFolder("player", "play.js", exe), shared);
    // A folder that lacks the entry does not count, one that has it comes first.
    fs::create_directories(beside);
    EXPECT_EQ(FindDataFolder("player", "play.js", exe), shared);
    std::ofstream(beside / "play.js") << "";
    EXPECT_EQ(FindDataFolder("player", "play.js", exe), beside);
    fs::remove_all(root);
}

TEST(DataFolders, TheRunningExecutableByDefault) {
    EXPECT_EQ(ExecutableFolder(), fs::read_symlink("/proc/self/exe").parent_path());
    EXPECT_EQ(DataFolderCandidates("units")[0], ExecutableFolder() / "units");
}
