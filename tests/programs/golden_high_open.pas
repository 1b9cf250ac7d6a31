program GoldenHighOpen;
{ HIGH of an open array reads its length. }
var
  d: array of Integer;
begin
  d[0] := 5;
  d[1] := 6;
  trace(IntToStr(High(d)))
end.
