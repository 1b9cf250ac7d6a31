// The velkaro command: compile, check, run and dump movies.
#include "cli/Commands.h"
#include "cli/LanguageServer.h"
#include "compiler/Compiler.h"
#include "compiler/Diagnostics.h"
#include "compiler/Files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

using namespace velkaro;

namespace {

// Printed in two places: BadUsage sends it to standard error after the reason, and the help
// command sends it to standard output with Help behind it. An option added to ParseOptions has to
// be added here by hand, since nothing ties the two together.
constexpr const char* Usage =
    "usage: velkaro compile FILE.pas [-o OUT.swf] [--checks] [--threads N] [--units DIR]...\n"
    "       velkaro check FILE.pas [--units DIR]...\n"
    "       velkaro run FILE.pas|FILE.swf [--ms N] [--screenshot OUT.png] [-o OUT.swf]\n"
    "                   [--allow-network] [--checks] [--threads N] [--units DIR]...\n"
    "       velkaro dump FILE.swf\n"
    "       velkaro html FILE.pas [-o DIR] [--force] [--grow] [--threads N]\n"
    "                    [--units DIR]...\n"
    "       velkaro lsp [--units DIR]...\n"
    "       velkaro --help | --version\n";

// Printed only by the help command, directly after Usage, hence the blank line it starts with. The
// 2000 ms quoted below repeats the default of Arguments::milliseconds, so the two must change
// together.
constexpr const char* Help =
    "\n"
    "  compile   compile FILE.pas and write the movie beside it (FILE.swf), or to OUT.swf\n"
    "  check     compile without writing anything\n"
    "  run       compile (unless given a .swf) and play the movie headless in Ruffle,\n"
    "            printing what it traces; --screenshot saves the stage when it stops.\n"
    "            The movie reads the files beside it (XML.load('data.xml')) and reaches\n"
    "            nothing else, unless --allow-network lets it reach any server\n"
    "  dump      list the tags and actions of a movie and verify them\n"
    "  html      compile FILE.pas into a folder for the web (FILE-html beside it, or DIR):\n"
    "            the movie, an index.html that plays it in Ruffle, and Ruffle's files.\n"
    "            DIR is made when missing (inside a folder that exists); an existing one\n"
    "            must be empty or written by velkaro html before, unless --force is given.\n"
    "            The page fits the stage to the window, at most at its own size unless\n"
    "            --grow lets it grow to fill a larger one\n"
    "  lsp       a language server on standard input and output, for editors that speak the\n"
    "            Language Server Protocol (completion, signatures, definitions, hover, outline,\n"
    "            the compile error as a diagnostic); units are also looked for in the\n"
    "            workspace folder\n"
    "\n"
    "  --ms N    play for N milliseconds from the movie's first frame, however quiet it is.\n"
    "            Without --ms the movie plays at most 2000 ms and stops early once it has\n"
    "            traced nothing for half a second.\n"
    "  -o OUT.swf    write the movie there instead of beside the source (its folder must\n"
    "                exist); a link is followed, a device or a FIFO is written in place\n"
    "  --units DIR   look for units in DIR too (after the program's own folder)\n"
    "  --checks      (compile, run) build the movie with run-time checks: the first time a\n"
    "                place reads an undefined value or calls what is no function, the movie\n"
    "                traces FILE:LINE:COL: warning: ...; run then exits with status 1\n"
    "  --threads N   (compile, run, html) compress the movie on at most N threads, not on as\n"
    "                many as the machine runs at once; the movie is the same whatever N is\n"
    "\n"
    "A compile error is printed as FILE:LINE:COL: error: MESSAGE, then the source line with a\n"
    "caret, then any FILE:LINE:COL: note: lines; the exit status is 1.\n";

// What ParseOptions gathers for the commands other than lsp. An empty output or screenshot means
// the option was not given, which works because ParseOptions refuses empty option values. A
// command that does not take an option leaves its field at the default.
struct Arguments {
    std::string command;
    std::string file;
    std::string output;
    std::string screenshot;
    std::vector<std::string> units;
    int milliseconds = 2000;
    // Tells `--ms 2000` from no --ms at all: milliseconds is 2000 in both cases, but only the
    // first makes the player run for the exact time.
    bool millisecondsGiven = false;
    unsigned threads = 0; // 0: as many as the machine runs at once
    bool force = false;
    bool grow = false;
    bool allowNetwork = false;
    bool checks = false;
};

// The message is a plain literal, so reporting that memory ran out builds no string that would
// need more of it.
int OutOfMemory() {
    std::cerr << "velkaro: error: out of memory\n";
    return 1;
}

// Status 2 marks a command line that was not understood, while a failed compilation or an
// unreadable file gives 1.
int BadUsage(const std::string& why) {
    std::cerr << "velkaro: " << why << "\n" << Usage;
    return 2;
}

// Reads the options after the command; answers false (with a message) on bad usage.
bool ParseOptions(int argc, char** argv, Arguments& args, std::string& why) {
    // argv[1] is the command, already stored by Main, so the options start at 2. Options and the
    // file may come in any order.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            // an empty value ("-o ''") names nothing: taken as no option, it would write
            // beside the source without a word
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                why = a + " needs a value";
                return false;
            }
            // The lambda holds i by reference, so this step also moves the loop past the value.
            // With `-o out.swf a.pas`, i goes from 2 to 3 here and the loop goes on at 4, so
            // out.swf is not taken for the file. A value that starts with a dash is accepted as it
            // stands.
            into = argv[++i];
            return true;
        };
        // Each branch tests the command together with the option. An option that exists but does
        // not belong to the command, such as `--units` with dump, therefore falls through to the
        // dash test further down and is reported as unknown.
        if (a == "-o" &&
            (args.command == "compile" || args.command == "run" || args.command == "html")) {
            if (!value(args.output)) return false;
        } else if (a == "--units" && args.command != "dump") {
            std::string dir;
            if (!value(dir)) return false;
            args.units.push_back(dir);
        } else if (a == "--ms" && args.command == "run") {
            std::string ms;
            if (!value(ms)) return false;
            auto [end, ec] = std::from_chars(ms.data(), ms.data() + ms.size(), args.milliseconds);
            // The whole text must be a number: from_chars stops at the m of "500ms", so end falls
            // short of the end of the text. "-5" parses but is not positive, and a number too
            // large for an int sets ec.
            if (ec != std::errc() || end != ms.data() + ms.size() || args.milliseconds <= 0) {
                why = "--ms needs a positive number of milliseconds";
                return false;
            }
            args.millisecondsGiven = true;
        } else if (a == "--threads" &&
                   (args.command == "compile" || args.command == "run" || args.command == "html")) {
            std::string n;
            if (!value(n)) return false;
            auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), args.threads);
            // args.threads is unsigned, so "-1" already fails to parse. Zero is refused because in
            // this field it stands for the option not being given.
            if (ec != std::errc() || end != n.data() + n.size() || args.threads == 0) {
                why = "--threads needs a positive number of threads";
                return false;
            }
        } else if (a == "--force" && args.command == "html") {
            args.force = true;
        } else if (a == "--grow" && args.command == "html") {
            args.grow = true;
        } else if (a == "--allow-network" && args.command == "run") {
            args.allowNetwork = true;
        } else if (a == "--checks" && (args.command == "compile" || args.command == "run")) {
            args.checks = true;
        } else if (a == "--screenshot" && args.command == "run") {
            if (!value(args.screenshot)) return false;
        } else if (!a.empty() && a[0] == '-') {
            // Reached by a lone "-" as well, so that cannot be used as a file name.
            why = "unknown option " + a;
            return false;
        } else if (args.file.empty()) {
            args.file = a;
        } else {
            why = "more than one file given";
            return false;
        }
    }
    // Also catches an empty argument, which is stored above as the file but leaves args.file
    // empty.
    if (args.file.empty()) {
        why = "no file given";
        return false;
    }
    return true;
}

// The size is compared first because the subtraction would wrap around for a string shorter than
// the suffix. Case counts: "a.swf" ends with ".swf", "a.SWF" does not.
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Compiles args.file; answers the exit status, or -1 when the movie was built.
int Build(const Arguments& args, bool write, CompileResult* built) {
    CompileOptions options;
    options.UnitFolders = args.units;
    options.OutputPath = args.output;
    // The check command passes write as false and gets no movie; the other callers pass true.
    options.CheckOnly = !write;
    options.Checks = args.checks;
    options.DeflateThreads = args.threads;
    try {
        CompileResult result = CompileFile(args.file, write, options);
        // built is null when the caller wants only the status, as check does.
        if (built) *built = std::move(result);
        return -1;
    } catch (const UnitChecked& e) {
        // A unit ends in this exception rather than in a result. It counts as success, but the
        // status is 0 and not -1, so callers can tell that there is no movie to go on with.
        std::cout << e.FileName << ": " << e.what() << "\n";
        return 0;
    } catch (const CompilerException& e) {
        std::cerr << CompileErrorReport(e);
    } catch (const GeneralError& e) {
        std::cerr << "velkaro: error: " << e.what() << "\n";
        if (!e.Note.empty()) std::cerr << "velkaro: note: " << e.Note << "\n";
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is itself a std::exception, so this handler has to stand before the
        // general one to keep its own message.
        return OutOfMemory();
    } catch (const std::exception& e) {
        std::cerr << "velkaro: error: " << e.what() << "\n";
    }
    // Shared by the handlers above that print an error without returning.
    return 1;
}

// velkaro html: the movie compiled into the folder (see OpenHtmlFolder), then the page and
// Ruffle's files beside it. A failed compilation leaves the folder as it was found.
int HtmlCommand(Arguments args) {
    namespace fs = std::filesystem;
    if (EndsWith(args.file, ".swf")) return BadUsage("html compiles a program: give its .pas file");
    fs::path source(args.file);
    // For games/demo.pas without -o the folder is games/demo-html, and the movie becomes
    // games/demo-html/demo.swf.
    fs::path folder = args.output.empty()
                          ? source.parent_path() / (source.stem().string() + "-html")
                          : fs::path(args.output);
    cli::HtmlFolder opened;
    // The folder is opened before compiling because the movie is written straight into it. A
    // status other than 0 ends the command with nothing compiled.
    if (int status = cli::OpenHtmlFolder(folder, args.force, opened)) return status;
    // From here on output names the movie file and no longer the folder, as Build hands it to the
    // compiler as the output path. args is this function's own copy, so the caller's stays
    // unchanged.
    args.output = (folder / (source.stem().string() + ".swf")).string();
    CompileResult built;
    int status = Build(args, true, &built);
    if (status >= 0) {
        cli::AbandonHtmlFolder(opened);
        return status == 0 ? 1 : status; // a unit builds no movie to publish
    }
    cli::PageOptions page;
    page.Title = built.ProgramName;
    page.Grow = args.grow;
    return cli::PublishHtml(built.OutputFile, folder.string(), page);
}

// velkaro run plays the movie from where it was written; one written to a device or a FIFO
// cannot be read back, so a private copy is played instead.
int PlayBuilt(const CompileResult& built, const cli::PlayOptions& play) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // With the ec argument a failed query answers false instead of throwing, and the private copy
    // is played.
    if (fs::is_regular_file(built.OutputFile, ec)) return cli::PlayMovie(built.OutputFile, play);
    fs::path folder = fs::temp_directory_path(ec) / "velkaro-run-XXXXXX";
    std::string name = folder.string();
    // mkdtemp replaces the X's in place, so name must be a writable string; afterwards it holds
    // the path of the folder really made.
    if (!mkdtemp(name.data())) {
        std::cerr << "velkaro: error: cannot make a folder for the movie to play: "
                  << FileProblem(errno) << "\n";
        return 1;
    }
    // The copy keeps the last part of the output's name: a movie written to /dev/stdout is played
    // from a file called stdout in the new folder.
    const std::string copy = (fs::path(name) / fs::path(built.OutputFile).filename()).string();
    std::string why;
    int status = 1;
    // The bytes come from the compile result, so nothing is compiled again. If the copy cannot be
    // written, status keeps its 1.
    if (WriteWholeFile(copy, built.Movie, why))
        status = cli::PlayMovie(copy, play);
    else
        std::cerr << "velkaro: error: Cannot write file " << copy << "\nvelkaro: note: " << why
                  << "\n";
    // Runs after playing and after a failed write alike. The ec form does not throw, so trouble
    // with removing the folder leaves the status as it is.
    fs::remove_all(name, ec);
    return status;
}

// velkaro lsp [--units DIR]... [--stdio]: the server talks on standard input and output (the
// --stdio that some clients add says the same).
int LanguageServerCommand(int argc, char** argv) {
    lsp::ServerOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // A `--units` that comes last fails this test and ends in the branch below, which words
        // its message for that case.
        if (a == "--units" && i + 1 < argc)
            options.UnitFolders.push_back(argv[++i]);
        else if (a != "--stdio")
            return BadUsage(a == "--units" ? "--units needs a value" : "unknown option " + a);
    }
    // 0 and 1 are the descriptors of standard input and output. Standard output carries the
    // protocol here, so ordinary text printed there would break the message stream.
    return lsp::RunServer(0, 1, options);
}

int Main(int argc, char** argv) {
    if (argc < 2) return BadUsage("no command given");
    Arguments args;
    args.command = argv[1];
    if (args.command == "--help" || args.command == "-h" || args.command == "help") {
        std::cout << "Velkaro: a Pascal compiler that writes Flash movies.\n\n" << Usage << Help;
        return 0;
    }
    if (args.command == "--version") {
        std::cout << "velkaro " << VELKARO_VERSION << "\n";
        return 0;
    }
    // Handled before ParseOptions, which demands a file; the language server takes none.
    if (args.command == "lsp") return LanguageServerCommand(argc, argv);
    if (args.command != "compile" && args.command != "check" && args.command != "run" &&
        args.command != "dump" && args.command != "html")
        return BadUsage("unknown command " + args.command);
    std::string why;
    // The command name is checked before this call, since ParseOptions uses it to decide which
    // options are allowed.
    if (!ParseOptions(argc, argv, args, why)) return BadUsage(why);

    if (args.command == "dump") return cli::DumpCommand({args.file});
    if (args.command == "check") {
        int status = Build(args, false, nullptr);
        // Build's -1 for a finished compilation becomes the exit status 0; a unit gives 0 already.
        return status < 0 ? 0 : status;
    }
    if (args.command == "html") return HtmlCommand(args);
    if (args.command == "run" && !args.output.empty() && EndsWith(args.file, ".swf"))
        return BadUsage("-o writes a compiled movie; " + args.file + " is played as it is");
    // Tested before compiling, so a mistyped folder is reported at once and not after the movie
    // was built and played. Only run can have set a screenshot.
    if (!args.screenshot.empty()) {
        // The picture's folder must exist, as the movie's must: a mistyped folder is not made.
        namespace fs = std::filesystem;
        const std::string folder = FolderOf(args.screenshot);
        std::error_code ec;
        // An empty folder means the picture's name has no folder part, so there is nothing to
        // test.
        if (!folder.empty() && !fs::is_directory(folder, ec)) {
            std::cerr << "velkaro: error: Cannot write file " << args.screenshot << "\n"
                      << "velkaro: note: " << args.screenshot << ": the folder "
                      << folder.substr(0, folder.size() - 1) << " does not exist\n";
            return 1;
        }
    }
    cli::PlayOptions play;
    play.milliseconds = args.milliseconds;
    play.exact = args.millisecondsGiven;
    play.screenshot = args.screenshot;
    play.allowNetwork = args.allowNetwork;
    // With --checks, PlayMovie reads the player's output for warning lines and turns a status of 0
    // into 1 when it finds one.
    play.failOnWarning = args.checks;
    // compile builds whatever the file is called; run builds unless it was given a .swf, which is
    // played directly below.
    if (args.command == "compile" || !EndsWith(args.file, ".swf")) {
        CompileResult built;
        int status = Build(args, true, &built);
        // This also stops run on a unit, with status 0 and nothing played.
        if (status >= 0) return status;
        if (args.command == "compile") return 0;
        return PlayBuilt(built, play);
    }
    std::string content;
    // The content itself is not used: PlayMovie gets the path. Reading it first reports a missing
    // or unreadable movie in the command's own words, before any player is started.
    if (!ReadWholeFile(args.file, content, why)) {
        std::cerr << "velkaro: error: Cannot open file " << args.file << "\n"
                  << "velkaro: note: " << args.file << ": " << why << "\n";
        return 1;
    }
    return cli::PlayMovie(args.file, play);
}

} // namespace

// Running out of memory ends a command with a message, like any other failure.
int main(int argc, char** argv) {
    // Build handles running out of memory while compiling; this covers the rest, such as reading
    // options or a movie file.
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        return OutOfMemory();
    }
}
