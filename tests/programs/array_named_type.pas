program ArrayNamedType;
{ Variables of a named array type keep the elements stored in them, like variables whose
  array type is written in their declaration. }
type
  TA = array[0..9] of Integer;
  TB = array[1..3] of String;
  TGrid = array[1..2, 1..2] of Integer;
  TOpen = array of Integer;
var
  v, w: TA;
  names: TB;
  g: TGrid;
  o: TOpen;
  i: Integer;
begin
  for i := 0 to 9 do
    v[i] := i * 3;
  trace(IntToStr(v[0]) + ' ' + IntToStr(v[9]));
  trace(IntToStr(LENGTH(v)));
  w[5] := 1;
  trace(IntToStr(v[5] + w[5]));
  names[1] := 'p';
  names[3] := 'q';
  trace(names[1] + names[3]);
  g[1, 1] := 11;
  g[2, 2] := 22;
  trace(IntToStr(g[1, 1] + g[2, 2]));
  o[0] := 4;
  o[1] := 5;
  trace(IntToStr(LENGTH(o)));
end.
