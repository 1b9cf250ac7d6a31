program ArrayNamedRows;
{ Arrays whose elements are of a named array type are indexed with one bracket, like
  multi-dimensional arrays, and keep what is stored in them. }
type
  TRow = array[0..2] of Integer;
  TGrid = array[1..2] of TRow;
var
  g: array[0..1] of TRow;
  t: TGrid;
  i, j: Integer;
begin
  g[1, 2] := 5;
  g[0, 0] := 7;
  trace(IntToStr(g[1, 2]) + ' ' + IntToStr(g[0, 0]));
  for i := 1 to 2 do
    for j := 0 to 2 do
      t[i, j] := i * 10 + j;
  trace(IntToStr(t[1, 0]) + ' ' + IntToStr(t[2, 2]));
end.
