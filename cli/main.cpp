// The velkaro command: compile, check, run and dump movies.
#include "cli/Commands.h"
#include "cli/LanguageServer.h"
#include "compiler/Compiler.h"
#include "compiler/Files.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace velkaro;

namespace {

constexpr const char* Usage =
    "usage: velkaro compile FILE.pas [-o OUT.swf] [--units DIR]...\n"
    "       velkaro check FILE.pas [--units DIR]...\n"
    "       velkaro run FILE.pas|FILE.swf [--ms N] [--screenshot OUT.png] [-o OUT.swf]\n"
    "                   [--units DIR]...\n"
    "       velkaro dump FILE.swf\n"
    "       velkaro html FILE.pas [-o DIR] [--units DIR]...\n"
    "       velkaro lsp [--units DIR]...\n"
    "       velkaro --help | --version\n";

constexpr const char* Help =
    "\n"
    "  compile   compile FILE.pas and write the movie beside it (FILE.swf), or to OUT.swf\n"
    "  check     compile without writing anything\n"
    "  run       compile (unless given a .swf) and play the movie headless in Ruffle,\n"
    "            printing what it traces; --screenshot saves the stage when it stops\n"
    "  dump      list the tags and actions of a movie and verify them\n"
    "  html      compile FILE.pas into a folder for the web (FILE-html beside it, or DIR):\n"
    "            the movie, an index.html that plays it in Ruffle, and Ruffle's files\n"
    "  lsp       a language server on standard input and output, for editors that speak the\n"
    "            Language Server Protocol (completion, signatures, definitions, hover, outline,\n"
    "            the compile error as a diagnostic); units are also looked for in the\n"
    "            workspace folder\n"
    "\n"
    "  --ms N    play for N milliseconds from the movie's first frame, however quiet it is.\n"
    "            Without --ms the movie plays at most 2000 ms and stops early once it has\n"
    "            traced nothing for half a second.\n"
    "  -o OUT.swf    write the movie there instead of beside the source\n"
    "  --units DIR   look for units in DIR too (after the program's own folder)\n"
    "\n"
    "A compile error is printed as FILE:LINE:COL: error: MESSAGE, then the source line with a\n"
    "caret, then any FILE:LINE:COL: note: lines; the exit status is 1.\n";

struct Arguments {
    std::string command;
    std::string file;
    std::string output;
    std::string screenshot;
    std::vector<std::string> units;
    int milliseconds = 2000;
    bool millisecondsGiven = false;
};

int BadUsage(const std::string& why) {
    std::cerr << "velkaro: " << why << "\n" << Usage;
    return 2;
}

// Reads the options after the command; answers false (with a message) on bad usage.
bool ParseOptions(int argc, char** argv, Arguments& args, std::string& why) {
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                why = a + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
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
            if (ec != std::errc() || end != ms.data() + ms.size() || args.milliseconds <= 0) {
                why = "--ms needs a positive number of milliseconds";
                return false;
            }
            args.millisecondsGiven = true;
        } else if (a == "--screenshot" && args.command == "run") {
            if (!value(args.screenshot)) return false;
        } else if (!a.empty() && a[0] == '-') {
            why = "unknown option " + a;
            return false;
        } else if (args.file.empty()) {
            args.file = a;
        } else {
            why = "more than one file given";
            return false;
        }
    }
    if (args.file.empty()) {
        why = "no file given";
        return false;
    }
    return true;
}

// The source line of an error, for the caret display.
std::string SourceLine(const std::string& fileName, int line) {
    std::ifstream in(fileName, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int current = 1;
    size_t start = 0;
    for (size_t i = 0; i < text.size() && current < line; ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        if (text[i] == '\r' || text[i] == '\n') {
            ++current;
            start = i + 1;
        }
    }
    if (current != line || start > text.size()) return std::string();
    size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void ReportCompileError(const CompilerException& e) {
    std::cerr << e.FileName << ":" << e.Line << ":" << e.Column << ": error: " << e.what() << "\n";
    std::string line = SourceLine(e.FileName, e.Line);
    if (line.empty() && e.Column <= 1) return;
    std::cerr << "  " << line << "\n  ";
    for (int i = 1; i < e.Column; ++i)
        std::cerr << (i - 1 < static_cast<int>(line.size()) && line[i - 1] == '\t' ? '\t' : ' ');
    std::cerr << "^\n";
}

// The notes after the error's source line: FILE:LINE:COL: note: TEXT.
void ReportNotes(const CompilerException& e) {
    for (const Note& note : e.Notes)
        std::cerr << note.FileName << ":" << note.Line << ":" << note.Column
                  << ": note: " << note.Text << "\n";
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Compiles args.file; answers the exit status, or -1 when the movie was built.
int Build(const Arguments& args, bool write, std::string* movieFile) {
    CompileOptions options;
    options.UnitFolders = args.units;
    options.OutputPath = args.output;
    options.CheckOnly = !write;
    try {
        CompileResult result = CompileFile(args.file, write, options);
        if (movieFile) *movieFile = result.OutputFile;
        return -1;
    } catch (const UnitChecked& e) {
        std::cout << e.FileName << ": " << e.what() << "\n";
        return 0;
    } catch (const CompilerException& e) {
        ReportCompileError(e);
        ReportNotes(e);
    } catch (const GeneralError& e) {
        std::cerr << "velkaro: error: " << e.what() << "\n";
        if (!e.Note.empty()) std::cerr << "velkaro: note: " << e.Note << "\n";
    } catch (const std::exception& e) {
        std::cerr << "velkaro: error: " << e.what() << "\n";
    }
    return 1;
}

// velkaro html: the movie compiled into the folder (made when missing), then the page and
// Ruffle's files beside it. A folder made here is taken away again when the compilation fails.
int HtmlCommand(Arguments args) {
    namespace fs = std::filesystem;
    if (EndsWith(args.file, ".swf")) return BadUsage("html compiles a program: give its .pas file");
    fs::path source(args.file);
    fs::path folder = args.output.empty()
                          ? source.parent_path() / (source.stem().string() + "-html")
                          : fs::path(args.output);
    std::error_code ec;
    bool made = fs::create_directories(folder, ec);
    if (ec) {
        std::cerr << "velkaro: error: cannot make the folder " << folder.string() << ": "
                  << ec.message() << "\n";
        return 1;
    }
    args.output = (folder / (source.stem().string() + ".swf")).string();
    std::string movie;
    int status = Build(args, true, &movie);
    if (status >= 0) {
        if (made) fs::remove(folder, ec);
        return status == 0 ? 1 : status; // a unit builds no movie to publish
    }
    return cli::PublishHtml(movie, folder.string());
}

// velkaro lsp [--units DIR]... [--stdio]: the server talks on standard input and output (the
// --stdio that some clients add says the same).
int LanguageServerCommand(int argc, char** argv) {
    lsp::ServerOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--units" && i + 1 < argc)
            options.UnitFolders.push_back(argv[++i]);
        else if (a != "--stdio")
            return BadUsage(a == "--units" ? "--units needs a value" : "unknown option " + a);
    }
    return lsp::RunServer(0, 1, options);
}

} // namespace

int main(int argc, char** argv) {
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
    if (args.command == "lsp") return LanguageServerCommand(argc, argv);
    if (args.command != "compile" && args.command != "check" && args.command != "run" &&
        args.command != "dump" && args.command != "html")
        return BadUsage("unknown command " + args.command);
    std::string why;
    if (!ParseOptions(argc, argv, args, why)) return BadUsage(why);

    if (args.command == "dump") return cli::DumpCommand({args.file});
    if (args.command == "check") {
        int status = Build(args, false, nullptr);
        return status < 0 ? 0 : status;
    }
    if (args.command == "html") return HtmlCommand(args);
    if (args.command == "run" && !args.output.empty() && EndsWith(args.file, ".swf"))
        return BadUsage("-o writes a compiled movie; " + args.file + " is played as it is");
    std::string movie = args.file;
    if (args.command == "compile" || !EndsWith(args.file, ".swf")) {
        int status = Build(args, true, &movie);
        if (status >= 0) return status;
    }
    if (args.command == "compile") return 0;
    std::string content;
    if (movie == args.file && !ReadWholeFile(movie, content, why)) {
        std::cerr << "velkaro: error: Cannot open file " << movie << "\n"
                  << "velkaro: note: " << movie << ": " << why << "\n";
        return 1;
    }
    cli::PlayOptions play;
    play.milliseconds = args.milliseconds;
    play.exact = args.millisecondsGiven;
    play.screenshot = args.screenshot;
    return cli::PlayMovie(movie, play);
}
