program Precedence;
{ Operator levels: comparisons below + - OR XOR, below * / DIV MOD AND and the shifts; all
  left-associative; unary minus takes one factor, unary plus and NOT a whole comparison. }
var
  x, y: Integer;
begin
  x := 5;
  y := 3;
  trace(IntToStr(x + y * 2));
  trace(IntToStr(x - y - 1));
  trace(IntToStr(x * y mod 4));
  trace(IntToStr(x mod y * 4));
  trace(IntToStr(x div y * y));
  trace(IntToStr(x or y and 1));
  trace(IntToStr(x xor y + 1));
  trace(IntToStr(x + y shl 1));
  trace(IntToStr(x shl 1 + y));
  trace(IntToStr(-x and 3));
  trace(IntToStr(-x * -y));
  trace(IntToStr(-x div 2));
  trace(IntToStr(- x + y));
  trace(IntToStr(+x - y));
  trace(BoolToStr(x + 1 > y * 2));
  trace(BoolToStr(not x = y));
  trace(BoolToStr((x > y) = (y < x)));
  trace(FloatToStr(x / y * y));
  trace(FloatToStr(x + y / 2));
  trace(FloatToStr((x + y) / 2));
  trace(IntToStr(TRUNC(x / 2) * 2));
end.
