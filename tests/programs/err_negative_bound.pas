program E;
var
  a: array[-1..2] of Integer;
begin
end.
