program ArrayLiterals;
{ Array literals assigned to array variables: elements in order from the low bound, a trailing
  comma, open arrays of any length, nested literals for two dimensions, elements computed. }
var
  a: array[1..3] of Integer;
  o: array of Integer;
  m: array[0..1, 0..2] of Integer;
  s: array[5..6] of String;
  d: array[0..1] of Double;
  k: Integer;
begin
  a := [30, 10, 20];
  trace(IntToStr(a[1]) + ' ' + IntToStr(a[2]) + ' ' + IntToStr(a[3]));
  trace(IntToStr(LENGTH(a)));
  a := [7, 8, 9,];
  trace(IntToStr(a[3]));
  o := [1, 2, 3, 4, 5];
  trace(IntToStr(LENGTH(o)) + ' ' + IntToStr(HIGH(o)));
  o := [];
  trace(IntToStr(LENGTH(o)));
  m := [[1, 2, 3], [4, 5, 6]];
  trace(IntToStr(m[0, 2]) + ' ' + IntToStr(m[1, 0]));
  s := ['x', 'yz'];
  trace(s[5] + s[6]);
  k := 4;
  d := [k, k / 8];
  trace(FloatToStr(d[0] + d[1]));
  a := [k, k * k, a[3] - k];
  trace(IntToStr(a[1] + a[2] + a[3]));
end.
