program UnitHelpers;
{ A unit of helpers kept beside the tests (named with IN so that the test runner, which takes
  every .pas file here for a program, does not see it); FlashMath is used by both. }
uses FlashMath, Helpers in 'unit_lib/Helpers.pas';

var
  t, u: TTally;
  i: Integer;
  line: String;

begin
  FillSquares;
  line := '';
  for i := 1 to Limit do
    line := line + ' ' + IntToStr(Squares[i]);
  trace(Greeting + ':' + line);
  trace(FloatToStr(Hypot(3, 4)) + ' ' + FloatToStr(Hypot(5, 12)) + ' calls ' + IntToStr(Calls));
  trace(IntToStr(Collatz(27)));
  t := TTally.Create;
  t.Add(2);
  t.Add(3);
  t.Add(7);
  u := TTally.Create;
  u.Add(10);
  trace(FloatToStr(t.Mean) + ' ' + FloatToStr(u.Mean));
  trace(IntToStr(Floor(Hypot(1, 1) * 100)) + ' calls ' + IntToStr(Calls));
end.
