program ArraysMulti;
{ Two- and three-dimensional arrays with non-zero low bounds, written with one bracket, and an
  array of arrays; HIGH and LOW give the bounds of the first dimension. }
var
  m: array[1..3, 2..4] of Integer;
  cube: array[0..1, 0..1, 5..6] of Integer;
  rows: array[1..2] of array[0..1] of String;
  i, j, k, total: Integer;
begin
  for i := 1 to 3 do
    for j := 2 to 4 do
      m[i, j] := i * 10 + j;
  trace(IntToStr(m[1, 2]));
  trace(IntToStr(m[3, 4]));
  trace(IntToStr(m[2, 3]));
  total := 0;
  for i := LOW(m) to HIGH(m) do
    for j := 2 to 4 do
      total := total + m[i, j];
  trace(IntToStr(total));
  trace(IntToStr(LOW(m)) + '..' + IntToStr(HIGH(m)));
  trace(IntToStr(LENGTH(m)));
  for i := 0 to 1 do
    for j := 0 to 1 do
      for k := 5 to 6 do
        cube[i, j, k] := i * 100 + j * 10 + k;
  trace(IntToStr(cube[1, 0, 6]));
  trace(IntToStr(cube[0, 1, 5]));
  rows[1, 0] := 'a';
  rows[1, 1] := 'b';
  rows[2, 0] := 'c';
  rows[2, 1] := rows[1, 0] + rows[2, 0];
  trace(rows[1, 1] + rows[2, 1]);
  m[2, 2] := m[3, 3] - m[1, 4];
  trace(IntToStr(m[2, 2]));
end.
