// A small fixed set of units held in memory, with the run-time units' names, for the fuzz targets
// that compile millions of inputs: reading and compiling the run-time units from disk for each
// input would take most of the time. They hold external classes (a constructor, properties under
// other names, methods with defaults, events, an indexed property), external functions, a
// constant, variables, a unit with code, and units that use each other.
#pragma once

#include "tests/fuzz/CompileCheck.h"

namespace velkaro::fuzz {

inline const char* const FlashUnit = R"(unit Flash;
interface
uses FlashData, FlashMath;
type
  TEvent = procedure of object;
  TObjectEvent = procedure(sender: TObject) of object;
  TMovieClip = external class(MovieClip)
    constructor Create(parent: TMovieClip; name: String; depth: Integer)
      as parent.createEmptyMovieClip;
    property X: Double as _x;
    property Y: Double as _y;
    property Alpha: Double as _alpha;
    property Visible: Boolean as _visible;
    property Name: String as _name;
    property Parent: TMovieClip as _parent;
    property filters: array of TObject;
    property onEnterFrame: TEvent;
    property onPress: TEvent;
    function getNextHighestDepth: Integer;
    procedure gotoAndPlay(frame: Integer);
    procedure loadMovie(url: String; method: String = '');
    procedure beginFill(color: Integer; alpha: Double = 100);
    procedure moveTo(x, y: Double);
    procedure lineTo(x, y: Double);
    procedure endFill;
  end;
  TTextField = external class(TextField)
    property text: String;
    property onChanged: TObjectEvent;
  end;
var
  _root: TMovieClip;
implementation
end.
)";

inline const char* const FlashDataUnit = R"(unit FlashData;
interface
type
  TFlashString = external class(String)
    constructor Create(value: String);
    property Len: Integer as length;
    function toUpperCase: String;
    function indexOf(search: String; from: Integer = 0): Integer;
    function substr(start: Integer; count: Integer = 0): String;
  end;
  TObjectList = external class(Array)
    constructor Create;
    property [] : TObject;
    property Count: Integer as length;
    function push(value: TObject): Integer;
    function pop: TObject;
  end;
implementation
end.
)";

inline const char* const FlashMathUnit = R"(unit FlashMath;
interface
const
  Pi = 3.141592653589793;
function Floor(x: Double): Integer; external Math.floor;
function Round(x: Double): Integer; external Math.round;
function Sqrt(x: Double): Double; external Math.sqrt;
function Random: Double; external Math.random;
function Max(a, b: Double): Double; external Math.max;
function isFinite(x: Double): Boolean; external;
implementation
end.
)";

inline const char* const StrUtilsUnit = R"(unit StrUtils;
interface
uses FlashData;
function parseInt(text: String; radix: Integer): Double; external;
function UpperCase(s: String): String;
begin
  Result := TFlashString.Create(s).toUpperCase;
end;
function Pos(sub, s: String): Integer;
begin
  Result := TFlashString.Create(s).indexOf(sub) + 1;
end;
function StringOfChar(c: Char; count: Integer): String;
var i: Integer;
begin
  Result := '';
  for i := 1 to count do
    Result := Result + c;
end;
var
  Counted: Integer;
procedure Count(n: Integer = 1);
begin
  Counted := Counted + n;
end;
implementation
end.
)";

inline const char* const FlashSoundUnit = R"(unit FlashSound;
interface
uses Flash;
type
  TSound = external class(Sound)
    constructor Create(target: TMovieClip = nil);
    procedure attachSound(id: String);
    procedure start(offset: Double = 0; loops: Integer = 1);
    procedure stop(id: String = '');
    procedure setVolume(volume: Integer);
    property duration: Integer;
  end;
implementation
end.
)";

// The units as open tabs.
inline const Tabs& SmallUnits() {
    static const Tabs tabs({
        {"Flash.pas", FlashUnit},
        {"FlashData.pas", FlashDataUnit},
        {"FlashMath.pas", FlashMathUnit},
        {"FlashSound.pas", FlashSoundUnit},
        {"StrUtils.pas", StrUtilsUnit},
        {"U.pas", "unit U; interface uses V; implementation end."},
        {"V.pas", "unit V;\r\ninterface\r\nuses U;\r\nimplementation\r\nend."},
    });
    return tabs;
}

} // namespace velkaro::fuzz
