program E;
var
  b: Boolean;
begin
  b := true;
  if b then else trace('no');
end.
