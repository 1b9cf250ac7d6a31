// Where the programs find their data: the run-time units and the player. A data folder is looked
// for beside the running executable (the build folder holds units/ and a link to player/), then
// in ../share/velkaro/ beside it (an installed tree: bin/ and share/velkaro/ under one prefix).
// Both places are relative to the executable, so an installed tree works wherever it is put.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velkaro {

// The folder of the executable at executablePath, or of the running one when it is empty.
std::filesystem::path ExecutableFolder(const std::string& executablePath = std::string());

// The places of the data folder `name` ("units", "player"), in the order they are searched.
std::vector<std::filesystem::path>
DataFolderCandidates(const std::string& name, const std::string& executablePath = std::string());

// The first place of the data folder `name` that holds `entry` (a path inside it, such as
// "play.js"), or none.
std::optional<std::filesystem::path>
FindDataFolder(const std::string& name, const std::string& entry,
               const std::string& executablePath = std::string());

// "looked in A and B" for a message: every place where `entry` of `name` was looked for.
std::string DataFolderLookedIn(const std::string& name, const std::string& entry,
                               const std::string& executablePath = std::string());

} // namespace velkaro
