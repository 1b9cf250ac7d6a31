program E;
type
  TA = array[0..9] of Integer;
var
  v: TA;
begin
  trace(IntToStr(HIGH(v)));
end.
