program OpsBoolean;
{ Boolean AND OR XOR NOT, BoolToStr, and how NOT reaches to the end of a comparison. }
var
  t, f, b: Boolean;
  x: Integer;
begin
  t := true;
  f := false;
  trace(BoolToStr(t));
  trace(BoolToStr(f));
  trace(BoolToStr(t and f));
  trace(BoolToStr(t and t));
  trace(BoolToStr(t or f));
  trace(BoolToStr(f or f));
  trace(BoolToStr(t xor f));
  trace(BoolToStr(t xor t));
  trace(BoolToStr(f xor f));
  trace(BoolToStr(not t));
  trace(BoolToStr(not f));
  trace(BoolToStr(not not t));
  { NOT takes a whole comparison: NOT t AND f is NOT (t AND f). }
  trace(BoolToStr(not t and f));
  x := 5;
  trace(BoolToStr(not x > 3));
  trace(BoolToStr(not (x > 3) or true));  { NOT ((x > 3) OR TRUE) }
  { Comparisons chain from the left: (t = f) = f. }
  trace(BoolToStr(t = f = f));
  b := (x > 1) and (x < 10);
  trace(BoolToStr(b));
  b := (x < 1) or (x > 10);
  trace(BoolToStr(b));
  trace('b is ' + BoolToStr(b));
  trace(BoolToStr(t = true));
  trace(BoolToStr(t <> f));
  trace(BoolToStr(true > false));
  trace(BoolToStr(false >= true));
end.
