program Conversions;
{ IntToStr, FloatToStr and BoolToStr change nothing at run time: the player prints the value.
  TRUNC cuts toward zero; ABS keeps the type of its argument. }
var
  i: Integer;
  d: Double;
  b: Boolean;
begin
  i := -42;
  trace(IntToStr(i));
  trace(IntToStr(0));
  trace('n=' + IntToStr(i * 2));
  d := 2.75;
  trace(FloatToStr(d));
  trace('d=' + FloatToStr(d));
  b := i < 0;
  trace(BoolToStr(b));
  trace('b=' + BoolToStr(not b));
  trace(IntToStr(TRUNC(d)));
  trace(IntToStr(TRUNC(-d)));
  trace(IntToStr(TRUNC(7 / 2)));
  trace(IntToStr(TRUNC(-7 / 2)));
  trace(IntToStr(TRUNC(0.999)));
  trace(IntToStr(TRUNC(1000000.5)));
  trace(IntToStr(ABS(-3)));
  trace(IntToStr(ABS(3)));
  trace(IntToStr(ABS(0)));
  trace(IntToStr(ABS(i)));
  trace(FloatToStr(ABS(-2.5)));
  trace(FloatToStr(ABS(2.5)));
  trace(FloatToStr(ABS(-d) + 1));
  trace(IntToStr(ABS(i) + ABS(-i)));
  trace(IntToStr(ABS(-7 div 2)));
end.
