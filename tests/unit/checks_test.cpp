// Run-time checks (CompileOptions::Checks): the code of one checked read, byte for byte, and the
// checks played: each kind of warning once at its place, a place in a loop warning once, and
// programs that read nothing undefined tracing just what they trace without the checks.
#include "compiler/Compiler.h"

#include "tests/unit/AssetFolder.h"
#include "tests/unit/Bytes.h"
#include "tests/unit/MovieReader.h"
#include "tests/unit/PlayerBatch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velkaro {
namespace {

using test::Bytes;
using test::Hex;

// Options shared by both tests. Each call returns a fresh copy, so Played can set an output path
// for one movie without touching the next.
CompileOptions Checked() {
    CompileOptions options;
    options.Checks = true;
    options.UnitFolders = {std::string(VELKARO_SOURCE_DIR) + "/units/"};
    return options;
}

// Returns the body of the first tag with code 12; later ones are ignored. Without such a tag the
// test is marked failed and an empty string comes back, so the caller's comparison still runs.
std::string DoActionOf(const std::string& movie) {
    for (const test::Tag& tag : test::TagsOf(movie))
        if (tag.code == 12) return tag.data;
    // ADD_FAILURE rather than a FAIL or ASSERT macro: those return without a value, which does not
    // compile in a function that returns a string.
    ADD_FAILURE() << "no DoAction";
    return {};
}

TEST(Checks, TheCodeOfACheckedRead) {
    const std::string movie =
        CompileText("main.pas", "program P;\nvar n: Integer;\nbegin\n  trace(IntToStr(n));\nend.\n",
                    false, Checked())
            .Movie;
    // The read value is duplicated before the test, so one copy is left for the program's own
    // Trace on every path. Both jumps land on that last Trace, and their distances count from the
    // end of the If. The first is 0x51 = 81 bytes: 6 + 9 + 5 for testing the flag, 6 + 11 for
    // setting it, 43 for pushing the warning, 1 for its Trace. The second skips only the last 61
    // (0x3D). A longer file name or message changes the push length and both distances.
    EXPECT_EQ(Hex(DoActionOf(movie)),
              Hex(Bytes("88 0C 00 02 00 6E 00 5F 67 6C 6F 62 61 6C 00 " // pool "n", "_global"
                        "96 02 00 08 00  1C "                           // Push "n", GetVariable
                        "4C  96 01 00 03  66  12 "                      // undefined?
                        "9D 02 00 51 00 "                               // If not: over the warning
                        "96 02 00 08 01  1C "                           // _global
                        "96 05 00 00 24 77 31 00  4E "                  // ."$w1": warned before?
                        "9D 02 00 3D 00 "                               // If so: over the rest
                        "96 02 00 08 01  1C "                           // _global
                        "96 07 00 00 24 77 31 00 05 01  4F "            // ."$w1" := true
                        "96 28 00 00 "                                  // the warning, inline
                        "6D 61 69 6E 2E 70 61 73 3A 34 3A 31 38 3A 20 77 61 72 6E 69 6E 67 3A "
                        "20 6E 20 69 73 20 75 6E 64 65 66 69 6E 65 64 00 "
                        "26 " // Trace (the warning)
                        "26 " // Trace (the program's)
                        "00")));
}

const char* const WarningsProgram = R"PAS(program Warnings;
{ Each kind of run-time check once, at its place; the loop's read warns once for three turns. }
type
  TBox = class
    Size: Integer;
    Lid: TBox;
    constructor Create;
    procedure Open;
  end;
  TThing = external class(Object)
    constructor Create;
    property Colour: Integer;
    procedure Spin;
  end;
  TWords = external class(Array)
    constructor Create;
    property [] : String;
  end;
var
  n, i, total: Integer;
  box, none: TBox;
  thing: TThing;
  words: TWords;
  list: array of Integer;
function Missing(x: Integer): Integer; external;
function Sinus(x: Double): Double; external Math.sinus;
constructor TBox.Create;
begin
end;
procedure TBox.Open;
begin
  trace('open');
end;
begin
  total := 0;
  for i := 1 to 3 do
    total := total + n;
  box := TBox.Create;
  trace(IntToStr(box.Size));
  thing := TThing.Create;
  trace(IntToStr(thing.Colour));
  thing.Spin;
  words := TWords.Create;
  trace(words[3]);
  trace(IntToStr(list[2]));
  none.Size := 1;
  box.Lid.Open;
  trace(IntToStr(Missing(1)));
  trace(FloatToStr(Sinus(1.0)));
  box.Open;
  trace('end');
end.
)PAS";

// Correct programs of tests/programs: with the checks they trace what they trace without.
const char* const QuietPrograms[] = {
    "call_classes",
    "call_inherited_method",
    "call_proctypes",
    "call_external",
    "golden_event_handler",
    "handler_global",
    "unit_derived_clips",
    "unit_lists",
    "arrays_multi",
    "strings",
    "case_stmt",
    "unit_movieclip",
};

// The lines come without their newline, and a final newline adds no empty entry. A file that can't
// be opened gives an empty list.
std::vector<std::string> LinesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// movies and expected run in parallel: entry 0 is the warnings program, entry i is QuietPrograms[i
// - 1]. Every compile must be paired with one push to expected, in the same order.
TEST(Checks, Played) {
    std::string why;
    if (!player::PlayerAvailable(&why)) GTEST_SKIP() << why;
    test::AssetFolder folder;
    std::vector<std::string> movies;
    std::vector<std::vector<std::string>> expected;
    // The number of movies so far names the output file (movie0.swf, movie1.swf and so on), so the
    // path must be pushed after each compile or the next one would reuse the name.
    auto compile = [&](const std::string& source, const std::string& text) {
        CompileOptions options = Checked();
        options.OutputPath = (folder.Root() / ("movie" + std::to_string(movies.size()) + ".swf"));
        CompileText(source, text, true, options);
        movies.push_back(options.OutputPath);
    };
    compile("warnings.pas", WarningsProgram);
    expected.push_back({
        "warnings.pas:37:22: warning: n is undefined",
        "warnings.pas:39:22: warning: Size is undefined",
        "undefined",
        "warnings.pas:41:24: warning: Colour is undefined",
        "undefined",
        "warnings.pas:42:9: warning: Spin is not a method of this object",
        "warnings.pas:44:14: warning: words[...] is undefined",
        "undefined",
        "warnings.pas:45:22: warning: list[...] is undefined",
        "undefined",
        "warnings.pas:46:3: warning: none is undefined",
        "warnings.pas:47:7: warning: Lid is undefined",
        "warnings.pas:47:11: warning: Open is not a method of this object",
        "warnings.pas:48:18: warning: Missing is not a method of this object",
        "undefined",
        "warnings.pas:49:20: warning: Sinus is not a method of this object",
        "undefined",
        "open",
        "end",
    });
    // The expected lines are the programs' ordinary .out files, so a single needless warning shows
    // up as an extra trace and fails the comparison.
    for (const char* name : QuietPrograms) {
        const std::string base = std::string(VELKARO_SOURCE_DIR) + "/tests/programs/" + name;
        std::ifstream in(base + ".pas");
        std::stringstream text;
        text << in.rdbuf();
        compile(base + ".pas", text.str());
        expected.push_back(LinesOf(base + ".out"));
    }
    const auto played = player::PlayMovies(movies, {.milliseconds = 3000});
    // Fatal, since the loop below indexes played by the positions in movies.
    ASSERT_EQ(played.size(), movies.size());
    for (std::size_t i = 0; i < movies.size(); ++i) {
        // Names the program in any failure below, as the index alone would say little.
        SCOPED_TRACE(i == 0 ? std::string("warnings") : QuietPrograms[i - 1]);
        EXPECT_EQ(played[i].errors, std::vector<std::string>{});
        EXPECT_EQ(played[i].traces, expected[i]);
    }
}

} // namespace
} // namespace velkaro
