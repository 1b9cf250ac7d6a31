program TypedValues;
{ Assignments convert nothing: an Integer stored in a Double stays integral, a character
  stored in a String is a one-character string; aliases of base types behave like them. }
type
  TNumber = Integer;
  TReal = Double;
  TName = String;
var
  d: Double;
  s: String;
  n: TNumber;
  r: TReal;
  nm: TName;
  i: Integer;
begin
  d := 7;
  trace(FloatToStr(d));
  d := 7 div 2;
  trace(FloatToStr(d));
  s := 'c';
  trace(s);
  trace(IntToStr(LENGTH(s)));
  n := 4;
  n := n * 3;
  { 0 + n has the type of its left operand, INTEGER; n + 0 would keep the alias. }
  i := 0 + n;
  trace(IntToStr(i));
  r := n / 8;
  trace(FloatToStr(r));
  trace(FloatToStr(r * 2));
  nm := 'alias';
  case nm of
    'other': trace('other');
    'alias': trace('alias!');
  end;
  d := n;
  trace(FloatToStr(d + 0.5));
end.
