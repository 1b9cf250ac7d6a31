program Compare;
{ The six comparisons on integers, doubles, mixed numbers, strings, characters and booleans. }
var
  i, j: Integer;
  d: Double;
  s, u: String;
  c: Char;
begin
  i := 3;
  j := 7;
  trace(BoolToStr(i = j));
  trace(BoolToStr(i <> j));
  trace(BoolToStr(i < j));
  trace(BoolToStr(i <= j));
  trace(BoolToStr(i > j));
  trace(BoolToStr(i >= j));
  trace(BoolToStr(i <= 3));
  trace(BoolToStr(i >= 3));
  trace(BoolToStr(i < 3));
  trace(BoolToStr(i > 3));
  d := 3;
  trace(BoolToStr(i = d));
  trace(BoolToStr(1 < 2.5));
  trace(BoolToStr(2.5 > 2));
  trace(BoolToStr(-0.5 < 0));
  s := 'abc';
  u := 'abd';
  trace(BoolToStr(s < u));
  trace(BoolToStr(s = 'abc'));
  trace(BoolToStr(s <> 'abc'));
  trace(BoolToStr(u >= s));
  trace(BoolToStr('Zebra' < 'apple'));
  trace(BoolToStr('10' < '9' + ''));
  trace(BoolToStr('ab' < 'abc'));
  trace(BoolToStr('' < 'a' + ''));
  c := 'b';
  trace(BoolToStr(c = 'b'));
  trace(BoolToStr(c > 'a'));
  trace(BoolToStr(c < 'B'));
  trace(BoolToStr(#65 = 'A'));
  trace(BoolToStr(true = (i < j)));
end.
