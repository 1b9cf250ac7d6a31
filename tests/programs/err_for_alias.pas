program E;
type
  TInt = Integer;
var
  i: TInt;
begin
  for i := 1 to 2 do ;
end.
