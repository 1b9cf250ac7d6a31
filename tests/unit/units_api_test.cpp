// The classes and routines that the units declare for numbers, objects, context menus, calls
// between movies, streams and the page's JavaScript, played: tests/gen/unit_proof.py only looks
// their names up, this shows that they work as their comments say (a watch handler runs on the
// watched object and its result is stored, a LocalConnection delivers a call to a method of a
// derived class, addCallback takes a method of an object).
#include "compiler/Compiler.h"

#include "tests/unit/AssetFolder.h"
#include "tests/unit/PlayerBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velkaro {
namespace {

// Order matters in this program. The TScore constructor sets Points to 1 before it calls watch, so
// that first assignment leaves no trace. The later score.Points := 4 runs Changed, which counts
// one change and returns 4 * 10, so 40 is what gets stored. After unwatch, 5 is stored as it is,
// and Twice, computed by GetDouble at each read, gives 10. TProbe exists to read Twice by its
// name, since addProperty makes that member at run time and TScore doesn't declare it. The
// receiver connects under 'velkaro-test' before the sender sends to that same name.
const char* const ApiProgram = R"(program Api;
uses Flash, FlashData, FlashMath, FlashNet, FlashMedia, FlashSystem, StrUtils;
type
  TProbe = external class(Object)
    property [] : Integer;
  end;
  { An object that watches its own member and has a member made by addProperty. }
  TScore = class
    Points, Changes: Integer;
    constructor Create;
    function Changed(name: String; oldValue, newValue: Integer; data: TObject): Integer;
    function GetDouble: Integer;
    procedure SetDouble(value: Integer);
  end;
  { Receives the calls of a LocalConnection. }
  TReceiver = class(TLocalConnection)
    procedure Greet(text: String);
  end;
  TMenus = class
    constructor Create;
    procedure Chosen(target, item: TObject);
    procedure Status(info: TObject);
    function Hello(argument: String): String;
  end;
var
  score: TScore;
  receiver: TReceiver;
  sender: TLocalConnection;
  menus: TMenus;
  probe: TFlashObject;
  connection: TNetConnection;
constructor TScore.Create;
var
  me: TFlashObject;
begin
  Points := 1;
  Changes := 0;
  me := (TFlashObject(Self));
  me.watch('Points', Changed);
  me.addProperty('Twice', GetDouble, SetDouble);
end;
function TScore.Changed(name: String; oldValue, newValue: Integer; data: TObject): Integer;
begin
  Changes := Changes + 1;
  trace('watch ' + name + ' ' + IntToStr(oldValue) + ' -> ' + IntToStr(newValue));
  Result := newValue * 10;
end;
function TScore.GetDouble: Integer;
begin
  Result := Points * 2;
end;
procedure TScore.SetDouble(value: Integer);
begin
  trace('set twice ' + IntToStr(value));
end;
procedure TReceiver.Greet(text: String);
begin
  trace('received ' + text);
end;
constructor TMenus.Create;
var
  menu: TContextMenu;
  item: TContextMenuItem;
  items: TObjectList;
begin
  menu := TContextMenu.Create;
  menu.hideBuiltInItems;
  item := TContextMenuItem.Create('Restart');
  item.separatorBefore := true;
  item.onSelect := Chosen;
  items := menu.customItems;
  items.push(item);
  _root.menu := menu;
  trace('menu items ' + IntToStr(items.Count) + ' ' + TContextMenuItem(items[0]).caption +
    ' print ' + BoolToStr(menu.builtInItems.print));
  connection := TNetConnection.Create;
  connection.onStatus := Status;
  connection.connect(nil);
  trace('callback ' + BoolToStr(flash.external.ExternalInterface.addCallback('hello', Self, Hello)));
end;
procedure TMenus.Chosen(target, item: TObject);
begin
  trace('chosen');
end;
procedure TMenus.Status(info: TObject);
begin
  trace('status');
end;
function TMenus.Hello(argument: String): String;
begin
  Result := 'hello ' + argument;
end;
begin
  trace(TNumber.Create(255).toString(16) + ' ' + TNumber.Create(5).toString(2) + ' ' +
    TNumber.Create(35).toString(36) + ' ' + TNumber.Create(12).toString);
  trace(FloatToStr(Number.MAX_VALUE) + ' ' + BoolToStr(Number.MIN_VALUE > 0) + ' ' +
    BoolToStr(isNaN(Number.NaN)) + ' ' + FloatToStr(Number.POSITIVE_INFINITY) + ' ' +
    FloatToStr(Number.NEGATIVE_INFINITY));
  trace(BoolToStr(isFinite(1.5)) + ' ' + BoolToStr(isFinite(Number.POSITIVE_INFINITY)) + ' ' +
    BoolToStr(isFinite(Number.NaN)));
  score := TScore.Create;
  score.Points := 4;
  trace('points ' + IntToStr(score.Points) + ' changes ' + IntToStr(score.Changes));
  probe := (TFlashObject(score));
  trace('own ' + BoolToStr(probe.hasOwnProperty('Points')) + ' ' +
    BoolToStr(probe.hasOwnProperty('Create')) + ' enumerable ' +
    BoolToStr(probe.isPropertyEnumerable('Points')) + ' ' + probe.toString);
  trace('unwatch ' + BoolToStr(probe.unwatch('Points')));
  score.Points := 5;
  trace('points ' + IntToStr(score.Points) + ' twice ' + IntToStr(TProbe(score)['Twice']));
  receiver := TReceiver.Create;
  trace('receiver ' + BoolToStr(receiver.connect('velkaro-test')) + ' ' + receiver.domain);
  sender := TLocalConnection.Create;
  trace('send ' + BoolToStr(sender.send1('velkaro-test', 'Greet', 'hi')));
  menus := TMenus.Create;
  trace('available ' +
    BoolToStr(flash.external.ExternalInterface.available) + ' ime ' + System.IME.KOREAN);
end.
)";

// Compiles ApiProgram to a movie, plays it and compares what it traced. Two lines are checked for
// presence only, the others for exact text and order, so a new trace call in the program needs a
// matching entry in the list below.
TEST(UnitApi, NumbersObjectsMenusAndConnectionsPlayed) {
    std::string why;
    // Without a Player the test is reported as skipped, with the reason, before anything is
    // compiled.
    if (!player::PlayerAvailable(&why)) GTEST_SKIP() << why;
    // The movie's path lies under this folder's root, so the folder has to stay in scope until the
    // movie has been played.
    test::AssetFolder folder;
    CompileOptions options;
    options.OutputPath = folder.Root() / "api.swf";
    CompileText(folder.Source(), ApiProgram, true, options);
    // The playing time must leave room for the late events as well as for the program's main
    // block, which is done first.
    const auto played = player::PlayMovies({options.OutputPath}, {.milliseconds = 3000});
    // An ASSERT, not an EXPECT: it ends the test here if there is no result, as played[0] is read
    // next.
    ASSERT_EQ(played.size(), 1u);
    // Comparing with an empty list, rather than asking for empty(), makes a failure print the
    // messages themselves.
    EXPECT_EQ(played[0].errors, std::vector<std::string>{});
    // The connection's status and the call through the LocalConnection arrive later than the
    // code that causes them, at a time the Player chooses.
    std::vector<std::string> traces = played[0].traces;
    // Each late line must occur, but may stand anywhere among the others.
    for (const char* later : {"status", "received hi"}) {
        // The search starts afresh on each turn, because erase invalidates iterators into the
        // vector.
        const auto at = std::find(traces.begin(), traces.end(), later);
        EXPECT_NE(at, traces.end()) << later;
        // EXPECT_NE doesn't stop the test, so a missing line still gets here, and erasing end() is
        // undefined. Only the first match is removed: a second "status" would stay and fail the
        // comparison below.
        if (at != traces.end()) traces.erase(at);
    }
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "ff 101 z 12",
                          "1.79769313486231e+308 true true Infinity -Infinity",
                          "true false false",
                          "watch Points 1 -> 4",
                          "points 40 changes 1",
                          "own true false enumerable true [object Object]",
                          "unwatch true",
                          "points 5 twice 10",
                          "receiver true localhost",
                          "send true",
                          "menu items 1 Restart print false",
                          "callback false",
                          "available false ime KOREAN",
                      }));
}

} // namespace
} // namespace velkaro
