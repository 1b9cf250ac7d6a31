// GetTimer, the built-in function of the milliseconds since the movie started: the player's
// GetTime action (0x34), byte for byte; a GetTimer that the program declares is its own. The
// programs below, played, show what it answers.
#include "compiler/Compiler.h"

#include "tests/unit/AssetFolder.h"
#include "tests/unit/Bytes.h"
#include "tests/unit/PlayerBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkaro {
namespace {

using test::Bytes;
using test::Hex;

// The data of the movie's DoAction tag: the constant pool, the program's actions, the end byte.
std::string DoActionOf(const std::string& text) {
    const std::string movie = CompileText("main.pas", text, false).Movie;
    for (const test::Tag& tag : test::TagsOf(movie))
        if (tag.code == 12) return tag.data;
    ADD_FAILURE() << "no DoAction";
    return {};
}

TEST(GetTimer, IsTheGetTimeAction) {
    struct Case {
        const char* statements;
        const char* code; // after "program P; var i: Integer; begin"
    };
    const Case cases[] = {
        // pool "i"; Push pool 0, GetTime, SetVariable
        {"i := GetTimer", "88 04 00 01 00 69 00  96 02 00 08 00  34  1D  00"},
        {"i := gettimer()", "88 04 00 01 00 69 00  96 02 00 08 00  34  1D  00"},
        // no string, no pool: GetTime, Trace
        {"trace(IntToStr(GetTimer))", "34  26  00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(DoActionOf(std::string("program P; var i: Integer; begin ") + c.statements +
                                 " end.")),
                  Hex(Bytes(c.code)))
            << c.statements;
}

TEST(GetTimer, ADeclarationOfThatNameIsKept) {
    // The program's own function is called (played below): no GetTime.
    const std::string own = DoActionOf("program P; var i: Integer;\n"
                                       "function GetTimer: Integer; begin Result := 7 end;\n"
                                       "begin i := GetTimer end.");
    EXPECT_EQ(own.find('\x34'), std::string::npos) << Hex(own);
    // A variable of that name is read as a variable: pool "i", "GetTimer"; Push 0, Push 1,
    // GetVariable, SetVariable.
    EXPECT_EQ(Hex(DoActionOf("program P; var i, GetTimer: Integer; begin i := GetTimer end.")),
              Hex(Bytes("88 0D 00 02 00 69 00 47 65 74 54 69 6D 65 72 00"
                        "  96 04 00 08 00 08 01  1C  1D  00")));
}

// ---- played ----

const char* const TimerProgram = R"(program BuiltinGetTimer;
{ GetTimer, the milliseconds since the movie started: an Integer that does not go back, and
  that grows as the machine's clock does. The watch waits until the clock has moved 150 ms
  (a busy machine may run frames late or back to back), then compares. }
{$FRAME_RATE 20}
uses Flash, FlashDate;
type
  TWatch = class(TMovieClip)
    Started, Frames: Integer;
    StartedAt: Double;
    procedure Start;
    procedure Step;
  end;
var
  watch: TWatch;
  first, second: Integer;
procedure TWatch.Start;
begin
  Started := GetTimer();
  StartedAt := Now;
  Frames := 0;
  onEnterFrame := Step;
end;
procedure TWatch.Step;
begin
  Frames := Frames + 1;
  if (Now - StartedAt >= 150) or (Frames = 1000) then
  begin
    onEnterFrame := nil;
    trace('grown: ' + BoolToStr(GetTimer - Started >= 100));
  end;
end;
begin
  first := GetTimer;
  second := GetTimer;
  trace('started: ' + BoolToStr(first >= 0));
  trace('steady: ' + BoolToStr(second >= first));
  trace('whole: ' + BoolToStr(Trunc(first / 1.0) = first));
  watch := TWatch.Create(nil, 'watch', 1);
  watch.Start;
end.
)";

const char* const OwnTimerProgram = R"(program BuiltinGetTimerOwn;
{ A program that declares its own GetTimer keeps it. }
function GetTimer: Integer;
begin
  Result := 42;
end;
begin
  trace(IntToStr(GetTimer));
end.
)";

const char* const ClockUnit = R"(unit Clock;
{ A unit with a GetTimer of its own, for the program that uses it. }
interface
var
  Ticks: Integer;
{ counts its calls instead of reading the time }
function GetTimer: Integer;
begin
  Ticks := Ticks + 1;
  Result := Ticks;
end;
implementation
end.
)";

const char* const UnitTimerProgram = R"(program BuiltinGetTimerUnit;
{ A unit that declares its own GetTimer keeps it for the programs that use it. }
uses Clock;
begin
  Ticks := 10;
  trace(IntToStr(GetTimer) + ' ' + IntToStr(GetTimer()));
end.
)";

TEST(GetTimer, PlayedItCountsTheMillisecondsAndOwnOnesAreKept) {
    std::string why;
    if (!player::PlayerAvailable(&why)) GTEST_SKIP() << why;
    test::AssetFolder folder;
    folder.Write("Clock.pas", ClockUnit);
    std::vector<std::string> movies;
    for (const char* text : {TimerProgram, OwnTimerProgram, UnitTimerProgram}) {
        CompileOptions options;
        options.OutputPath = (folder.Root() / ("movie" + std::to_string(movies.size()) + ".swf"));
        CompileText(folder.Source(), text, true, options);
        movies.push_back(options.OutputPath);
    }
    const auto played = player::PlayMovies(movies, {.milliseconds = 3000});
    ASSERT_EQ(played.size(), 3u);
    const std::vector<std::vector<std::string>> traces = {
        {"started: true", "steady: true", "whole: true", "grown: true"},
        {"42"},
        {"11 12"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(played[i].errors, std::vector<std::string>{}) << i;
        EXPECT_EQ(played[i].traces, traces[i]) << i;
    }
}

} // namespace
} // namespace velkaro
