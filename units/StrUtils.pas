unit StrUtils;
{ String helpers. Positions count from 1, as for COPY and s[i]. }

interface

uses FlashData;

{ The Player's global conversions. }
function parseInt(text: String; radix: Integer): Double; external;
function parseFloat(text: String): Double; external;
function isNaN(value: Double): Boolean; external;

function UpperCase(s: String): String;
begin
  Result := TFlashString.Create(s).toUpperCase;
end;

function LowerCase(s: String): String;
begin
  Result := TFlashString.Create(s).toLowerCase;
end;

{ The position of the first sub in s, or 0. }
function Pos(sub, s: String): Integer;
begin
  Result := TFlashString.Create(s).indexOf(sub) + 1;
end;

{ s without the blanks and control characters at either end. }
function Trim(s: String): String;
var first, last: Integer;
begin
  first := 1;
  last := Length(s);
  while (first <= last) and (Ord(s[first]) <= 32) do
    first := first + 1;
  while (last >= first) and (Ord(s[last]) <= 32) do
    last := last - 1;
  Result := Copy(s, first, last - first + 1);
end;

function StringOfChar(c: Char; count: Integer): String;
var i: Integer;
begin
  Result := '';
  for i := 1 to count do
    Result := Result + c;
end;

{ s with c added in front until it is width characters long. }
function PadLeft(s: String; width: Integer; c: Char = ' '): String;
begin
  Result := StringOfChar(c, width - Length(s)) + s;
end;

{ s with c added behind until it is width characters long. }
function PadRight(s: String; width: Integer; c: Char = ' '): String;
begin
  Result := s + StringOfChar(c, width - Length(s));
end;

{ s with every occurrence of find replaced by replacement. }
function StringReplace(s, find, replacement: String): String;
var parts: TStringList; text: TFlashString;
begin
  text := TFlashString.Create(s);
  parts := text.split(find);
  Result := parts.join(replacement);
end;

{ The decimal number at the start of s; def when there is none. }
function StrToIntDef(s: String; def: Integer): Integer;
var n: Double;
begin
  n := parseInt(s, 10);
  if isNaN(n) then
    Result := def
  else
    Result := Trunc(n);
end;

function StrToInt(s: String): Integer;
begin
  Result := StrToIntDef(s, 0);
end;

function StrToFloat(s: String): Double;
begin
  Result := parseFloat(s);
end;

const
  HexDigits = '0123456789ABCDEF';

{ n in hexadecimal, upper case, at least digits digits long. }
function IntToHex(n: Integer; digits: Integer = 1): String;
var i: Integer;
begin
  Result := '';
  for i := 1 to 8 do begin
    Result := HexDigits[(n and 15) + 1] + Result;
    n := n shr 4;
  end;
  while (Length(Result) > digits) and (Result[1] = '0') do
    Result := Copy(Result, 2, Length(Result) - 1);
end;

implementation
end.
