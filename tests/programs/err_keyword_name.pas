program E;
const
  Low = 1;
var
  i: Integer;
begin
  i := Low;
end.
