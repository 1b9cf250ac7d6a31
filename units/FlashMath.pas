unit FlashMath;
{ The Flash Player's Math functions. Angles are in radians.
  (The Player's getTimer is an action, not a function that a unit can name: measure time with
  Now of the FlashDate unit.) }

interface

const
  Pi = 3.141592653589793;

function Floor(x: Double): Integer; external Math.floor;
function Ceil(x: Double): Integer; external Math.ceil;
function Round(x: Double): Integer; external Math.round;
function Sqrt(x: Double): Double; external Math.sqrt;
function Sin(x: Double): Double; external Math.sin;
function Cos(x: Double): Double; external Math.cos;
function Tan(x: Double): Double; external Math.tan;
function ArcSin(x: Double): Double; external Math.asin;
function ArcCos(x: Double): Double; external Math.acos;
function ArcTan(x: Double): Double; external Math.atan;
function Atan2(y, x: Double): Double; external Math.atan2;
function Exp(x: Double): Double; external Math.exp;
function Ln(x: Double): Double; external Math.log;
function Power(x, y: Double): Double; external Math.pow;
{ A number from 0 up to, not including, 1. }
function Random: Double; external Math.random;
function Max(a, b: Double): Double; external Math.max;
function Min(a, b: Double): Double; external Math.min;

{ A whole number from 0 up to, not including, n. }
function RandomInt(n: Integer): Integer;
begin
  Result := Floor(Random * n);
end;

implementation
end.
