program IncDec;
{ INC and DEC with and without an amount, on variables, array elements and doubles. }
var
  x: Integer;
  d: Double;
  a: array[1..3] of Integer;
  m: array[0..1, 0..1] of Integer;
begin
  x := 10;
  inc(x);
  trace(IntToStr(x));
  dec(x);
  trace(IntToStr(x));
  inc(x, 5);
  trace(IntToStr(x));
  dec(x, 3);
  trace(IntToStr(x));
  inc(x, -20);
  trace(IntToStr(x));
  dec(x, -2);
  trace(IntToStr(x));
  inc(x, x * 2);
  trace(IntToStr(x));
  a[1] := 1;
  a[2] := 2;
  a[3] := 3;
  inc(a[2]);
  dec(a[3], 10);
  inc(a[a[1]], 100);
  trace(IntToStr(a[1]) + ' ' + IntToStr(a[2]) + ' ' + IntToStr(a[3]));
  m[1, 0] := 7;
  inc(m[1, 0], 3);
  dec(m[1, 0]);
  trace(IntToStr(m[1, 0]));
  d := 0.5;
  inc(d);
  trace(FloatToStr(d));
  dec(d, 2);
  trace(FloatToStr(d));
  INC(x);
  Dec(x);
  trace(IntToStr(x));
end.
