program Constants;
{ Untyped constants keep the code of their value and insert it at every use; typed constant
  arrays live on the timeline; bounds may name constants. }
const
  N = 3 + 4;
  Twice = N * 2;
  Greeting = 'hi there';
  Letter = 'q';
  Half = 0.5;
  Yes = true;
  Lo = 2;
  Hi = 4;
  Minus = -3;
  Mask = $F0;
  X = 1;
  X = X + 1;
  Primes: array[1..5] of Integer = (2, 3, 5, 7, 11);
  Names: array[0..2] of String = ('ann', 'b', 'carl');
  Ratios: array[Lo..Hi] of Double = (0.25, 1, N / 2);
  Grid: array[0..1, 1..3] of Integer = ((1, 2, 3), (4, 5, 6));
  Shifted: array[Minus..0] of Integer = (30, 20, 10, 0);
  Open: array of Integer = (9, 8, 7, 6);
  Computed: array[1..2] of Integer = (N * N, Twice - 1);
var
  i, total: Integer;
  a: array[Lo..Hi] of Integer;
begin
  trace(IntToStr(N));
  trace(IntToStr(N * 2));
  trace(IntToStr(Twice));
  trace(IntToStr(Twice + N));
  trace(Greeting);
  trace(Letter + '!');
  trace(FloatToStr(Half + 1));
  trace(BoolToStr(Yes));
  trace(IntToStr(Minus));
  trace(IntToStr(Mask or 1));
  trace(IntToStr(X));
  total := 0;
  for i := 1 to 5 do
    total := total + Primes[i];
  trace(IntToStr(total));
  trace(IntToStr(Primes[3]));
  trace(Names[0] + Names[1] + Names[2]);
  trace(FloatToStr(Ratios[2]));
  trace(FloatToStr(Ratios[4]));
  trace(IntToStr(Grid[1, 2]));
  trace(IntToStr(Grid[0, 3]));
  trace(IntToStr(Shifted[Minus]));
  trace(IntToStr(Shifted[-1]));
  trace(IntToStr(Open[0] + Open[3]));
  trace(IntToStr(LENGTH(Open)));
  trace(IntToStr(LENGTH(Primes)));
  trace(IntToStr(Computed[1]));
  trace(IntToStr(Computed[2]));
  for i := Lo to Hi do
    a[i] := i * 10;
  trace(IntToStr(a[Lo] + a[Hi]));
end.
