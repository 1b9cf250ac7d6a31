unit Helpers;
{ Helpers for unit_helpers.pas: constants, variables with an array set up before the program
  starts, routines with bodies (one recursive, one using another unit), and a class whose
  automatic constructor and methods the unit defines. }

interface

uses FlashMath;

const
  Greeting = 'squares';
  Limit = 5;

type
  TBase = external class(Object)
    constructor Create;
  end;

  TTally = class(TBase)
    history: array of Integer;
    procedure Add(n: Integer);
    function Mean: Double;
  end;

var
  Squares: array[1..5] of Integer;
  Calls: Integer;

procedure FillSquares;
var i: Integer;
begin
  Calls := 0;
  for i := 1 to Limit do
    Squares[i] := i * i;
end;

function Hypot(a, b: Double): Double;
begin
  Calls := Calls + 1;
  Result := Sqrt(a * a + b * b);
end;

{ The number of steps from n down to 1. }
function Collatz(n: Integer): Integer;
begin
  if n = 1 then
    Result := 0
  else if n mod 2 = 0 then
    Result := 1 + Collatz(n div 2)
  else
    Result := 1 + Collatz(3 * n + 1);
end;

procedure TTally.Add(n: Integer);
begin
  history[Length(history)] := n;
end;

function TTally.Mean: Double;
var i, sum: Integer;
begin
  sum := 0;
  for i := 0 to Length(history) - 1 do
    sum := sum + history[i];
  Result := sum / Length(history);
end;

implementation
end.
