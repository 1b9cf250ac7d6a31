program OpsInteger;
{ Integer arithmetic: + - * DIV MOD with every sign, and values past 32 bits (numbers are
  doubles in the player, so nothing wraps). }
var
  a, b, big: Integer;
begin
  a := 17;
  b := 5;
  trace(IntToStr(a + b));
  trace(IntToStr(a - b));
  trace(IntToStr(b - a));
  trace(IntToStr(a * b));
  trace(IntToStr(a div b));
  trace(IntToStr(a mod b));
  trace(IntToStr(-a div b));
  trace(IntToStr(-a mod b));
  trace(IntToStr(a div -b));
  trace(IntToStr(a mod -b));
  trace(IntToStr(-a div -b));
  trace(IntToStr(-a mod -b));
  trace(IntToStr(-6 mod 3));
  trace(IntToStr(7 div 7));
  trace(IntToStr(0 div 5));
  trace(IntToStr(2 + 3 * 4));
  trace(IntToStr((2 + 3) * 4));
  trace(IntToStr(20 - 5 - 3));
  trace(IntToStr(100 div 5 div 2));
  trace(IntToStr(-a * b));
  trace(IntToStr(-(a + b)));
  trace(IntToStr(-5));
  trace(IntToStr(--5));
  trace(IntToStr(+7));
  big := 2147483647;
  trace(IntToStr(big + 1));
  trace(IntToStr(big * 2));
  trace(IntToStr(100000 * 100000));
  trace(IntToStr($FF));
  trace(IntToStr($7FFFFFFF));
  trace(IntToStr($FFFFFFFF));
  trace(IntToStr($80000000));
end.
