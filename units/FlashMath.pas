unit FlashMath;
{ The Flash Player's Math functions. }

interface

function Floor(x: Double): Integer; external Math.floor;
function Ceil(x: Double): Integer; external Math.ceil;
function Round(x: Double): Integer; external Math.round;
function Sqrt(x: Double): Double; external Math.sqrt;
function Sin(x: Double): Double; external Math.sin;
function Cos(x: Double): Double; external Math.cos;
function Atan2(y, x: Double): Double; external Math.atan2;
function Power(x, y: Double): Double; external Math.pow;
function Random: Double; external Math.random;
function Max(a, b: Double): Double; external Math.max;
function Min(a, b: Double): Double; external Math.min;
function GetTimer: Integer; external;

implementation
end.
