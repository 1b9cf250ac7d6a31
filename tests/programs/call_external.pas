program CallExternal;
{ Routines of the Flash Player: Math through the FlashMath unit, a global Player function
  (EXTERNAL;) and a method of a Player object (EXTERNAL String.fromCharCode) declared here. }
uses FlashMath;

function parseInt(text: String; radix: Integer): Double; external;
function fromCharCode(code: Integer): String; external String.fromCharCode;
function AbsValue(x: Double): Double; external Math.abs;

var
  i: Integer;
  x: Double;

begin
  trace(IntToStr(Floor(2.7)) + ' ' + IntToStr(Floor(-2.5)) + ' ' + IntToStr(Ceil(2.1)) + ' ' +
    IntToStr(Round(2.5)) + ' ' + IntToStr(Round(-2.5)));
  trace(FloatToStr(Sqrt(16)) + ' ' + FloatToStr(Sqrt(2.25)));
  trace(FloatToStr(Max(3, 4.5)) + ' ' + FloatToStr(Min(3, 4.5)) + ' ' + FloatToStr(Max(-1, -2)));
  trace(FloatToStr(Power(2, 10)) + ' ' + FloatToStr(Power(9, 0.5)));
  x := Sin(0) + Cos(0);
  trace(FloatToStr(x));
  trace(IntToStr(Round(Atan2(1, 1) * 4 * 1000)) + ' ' + IntToStr(Floor(Pi * 100)));
  trace(FloatToStr(parseInt('ff', 16)) + ' ' + FloatToStr(parseInt('42', 10)));
  trace(fromCharCode(72) + fromCharCode(105));
  trace(FloatToStr(AbsValue(-3.5)));
  trace(IntToStr(Floor(Sqrt(Max(15, 24)))));
  i := RandomInt(6);
  if (i >= 0) and (i < 6) then trace('random in range');
  x := Random;
  if (x >= 0) and (x < 1) then trace('random fraction');
end.
