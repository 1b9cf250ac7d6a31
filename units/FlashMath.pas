unit FlashMath;
{ The Flash Player's Math functions and constants. Angles are in radians.

  Abs is the language's own ABS. The time since the movie started is the language's own
  GetTimer (milliseconds, an Integer: the Player's getTimer is an action, not a function that a
  unit can name); Now of the FlashDate unit is the date, which jumps when the clock is set. }

interface

const
  Pi = 3.141592653589793;  { Math.PI }
  { e, the base of natural logarithms }
  Euler = 2.718281828459045;  { Math.E }
  LN2 = 0.6931471805599453;  { Math.LN2 }
  LN10 = 2.302585092994046;  { Math.LN10 }
  LOG2E = 1.4426950408889634;  { Math.LOG2E }
  LOG10E = 0.4342944819032518;  { Math.LOG10E }
  SQRT1_2 = 0.7071067811865476;  { Math.SQRT1_2 }
  SQRT2 = 1.4142135623730951;  { Math.SQRT2 }

function Floor(x: Double): Integer; external Math.floor;
function Ceil(x: Double): Integer; external Math.ceil;
{ the nearest whole number, halves rounded up }
function Round(x: Double): Integer; external Math.round;
function Sqrt(x: Double): Double; external Math.sqrt;
function Sin(x: Double): Double; external Math.sin;
function Cos(x: Double): Double; external Math.cos;
function Tan(x: Double): Double; external Math.tan;
function ArcSin(x: Double): Double; external Math.asin;
function ArcCos(x: Double): Double; external Math.acos;
function ArcTan(x: Double): Double; external Math.atan;
{ the angle of the point x, y from the x axis, -Pi to Pi }
function Atan2(y, x: Double): Double; external Math.atan2;
function Exp(x: Double): Double; external Math.exp;
{ the natural logarithm }
function Ln(x: Double): Double; external Math.log;
function Power(x, y: Double): Double; external Math.pow;
{ A number from 0 up to, not including, 1. }
function Random: Double; external Math.random;
function Max(a, b: Double): Double; external Math.max;
{ whether x is a number, neither NaN nor an infinity }
function isFinite(x: Double): Boolean; external;
function Min(a, b: Double): Double; external Math.min;

{ A whole number from 0 up to, not including, n. }
function RandomInt(n: Integer): Integer;
begin
  Result := Floor(Random * n);
end;

implementation
end.
