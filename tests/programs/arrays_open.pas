program ArraysOpen;
{ Open arrays start empty and grow as elements are stored; HIGH is length - 1, LOW is 0. }
var
  d: array of Integer;
  s: array of String;
  i: Integer;
begin
  trace(IntToStr(LENGTH(d)));
  trace(IntToStr(HIGH(d)));
  trace(IntToStr(LOW(d)));
  for i := 0 to 3 do
    d[i] := 10 - i;
  trace(IntToStr(LENGTH(d)));
  trace(IntToStr(HIGH(d)));
  trace(IntToStr(LOW(d)));
  trace(IntToStr(d[0] + d[HIGH(d)]));
  d[9] := 1;
  trace(IntToStr(LENGTH(d)));
  trace(IntToStr(HIGH(d)));
  s[0] := 'x';
  s[1] := 'yz';
  trace(s[0] + s[1]);
  trace(IntToStr(HIGH(s) - LOW(s) + 1));
  trace(IntToStr(d.length));
end.
