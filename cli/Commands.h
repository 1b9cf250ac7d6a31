// The subcommands of the velkaro command line. Each answers the process exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace velkaro::cli {

struct PlayOptions {
    int milliseconds = 2000;   // play at most this long
    bool exact = false;        // play exactly this long from the first frame, however quiet
    std::string screenshot;    // save the stage as PNG here when not empty
    bool allowNetwork = false; // let the movie reach other servers than the player's own
    // A trace line FILE:LINE:COL: warning: ... (a run-time check) makes the exit status 1.
    bool failOnWarning = false;
};

// Plays a movie headless in Ruffle, printing its trace lines on stdout as they come.
// Player errors go to stderr; answers 0 when the movie played without error.
int PlayMovie(const std::string& swfPath, const PlayOptions& options);

struct PageOptions {
    std::string Title; // the page's title: the program's name
    bool Grow = false; // scale the stage above its own size in a window larger than it
};

// Writes FOLDER/index.html, which plays the compiled movie (already in FOLDER) in Ruffle on its
// background colour, starting by itself, scaled to the window keeping its aspect ratio (at most
// to its own size unless options.Grow), with host.js and favicon.svg beside it, and copies
// Ruffle's files into FOLDER/ruffle. Answers the exit status.
int PublishHtml(const std::string& movieFile, const std::string& folder,
                const PageOptions& options);

// The folder `velkaro html` publishes into, as OpenHtmlFolder found or made it.
struct HtmlFolder {
    std::filesystem::path path;
    bool made = false;   // it did not exist
    bool marked = false; // it held the marker of an earlier publication
};

// Makes folder ready for `velkaro html`: made when missing (its parent must exist), or accepted
// when it is empty or was written by velkaro html before (or `force` is given); the root and the
// home folder never are. Leaves the marker that later publications know it by. Answers 0, or
// prints the error and answers the exit status.
int OpenHtmlFolder(const std::filesystem::path& folder, bool force, HtmlFolder& out);

// Leaves the folder as it was found before OpenHtmlFolder, after a failed compilation.
void AbandonHtmlFolder(const HtmlFolder& folder);

// `velkaro dump FILE.swf`: lists the movie and verifies it; 1 when a fault was found.
int DumpCommand(const std::vector<std::string>& args);

} // namespace velkaro::cli
