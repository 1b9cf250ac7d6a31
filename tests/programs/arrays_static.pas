program ArraysStatic;
{ Static arrays with zero, positive and negative low bounds; elements are stored from 0, so
  the length counts the elements stored; arrays of strings, doubles and booleans. }
const
  M2 = -2;
var
  a: array[0..4] of Integer;
  b: array[5..7] of Integer;
  c: array[M2..2] of Integer;
  names: array[1..3] of String;
  ds: array[0..1] of Double;
  flags: array[1..2] of Boolean;
  i, sum: Integer;
begin
  for i := 0 to 4 do
    a[i] := i * i;
  trace(IntToStr(a[0]) + ' ' + IntToStr(a[4]));
  trace(IntToStr(LENGTH(a)));
  trace(IntToStr(a.length));
  b[5] := 50;
  b[7] := 70;
  trace(IntToStr(b[5] + b[7]));
  trace(IntToStr(LENGTH(b)));
  b[6] := b[5] + b[7];
  trace(IntToStr(b[6]));
  sum := 0;
  for i := M2 to 2 do
    c[i] := i;
  for i := -2 to 2 do
    sum := sum * 10 + c[i] + 5;
  trace(IntToStr(sum));
  trace(IntToStr(c[-2]));
  trace(IntToStr(c[a[1] - 3]));
  trace(IntToStr(LOW(b)) + '..' + IntToStr(HIGH(b)));
  trace(IntToStr(LOW(c)) + '..' + IntToStr(HIGH(c)));
  trace(IntToStr(HIGH(a) - LOW(a) + 1));
  names[1] := 'one';
  names[2] := 't';
  names[3] := names[1] + names[2];
  trace(names[3]);
  ds[0] := 1.25;
  ds[1] := ds[0] * 2;
  trace(FloatToStr(ds[1]));
  flags[1] := true;
  flags[2] := not flags[1];
  trace(BoolToStr(flags[2]));
  a[a[2]] := 99;
  trace(IntToStr(a[4]));
  a[2] := a[2] + 1;
  trace(IntToStr(a[2]));
end.
