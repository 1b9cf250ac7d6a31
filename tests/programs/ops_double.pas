program OpsDouble;
{ Double arithmetic and how the player prints doubles: 15 significant digits, integral values
  without a point, exponent form for very large and very small magnitudes. }
var
  d, e: Double;
  i: Integer;
begin
  trace(FloatToStr(7 / 2));
  trace(FloatToStr(6 / 2));
  trace(FloatToStr(1 / 3));
  trace(FloatToStr(2 / 3));
  trace(FloatToStr(0.1 + 0.2));
  trace(FloatToStr(1.5 * 2));
  trace(FloatToStr(2.5));
  trace(FloatToStr(1.));
  trace(FloatToStr(-2.5));
  trace(FloatToStr(-(2.5)));
  trace(FloatToStr(0.5 - 0.75));
  trace(FloatToStr(1 / 0));
  trace(FloatToStr(-1 / 0));
  trace(FloatToStr(0 / 0));
  d := 3;
  d := d / 4;
  trace(FloatToStr(d));
  i := 3;
  e := i + 0.25;
  trace(FloatToStr(e));
  e := 0.25 + i;
  trace(FloatToStr(e));
  e := i * 1.5;
  trace(FloatToStr(e));
  e := i - 0.5;
  trace(FloatToStr(e));
  d := 1000000;
  trace(FloatToStr(d * d * d * 1000));
  trace(FloatToStr(d * d * 100));
  trace(FloatToStr(d * d * 1000));
  trace(FloatToStr(1 / 1000));
  trace(FloatToStr(1 / 100000));
  trace(FloatToStr(1 / 1000000));
  trace(FloatToStr(123456789.123456789));
  trace(FloatToStr(0.1 * 3));
  trace(FloatToStr(2 / 7 * 7));
end.
