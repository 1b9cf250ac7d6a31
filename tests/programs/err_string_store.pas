program E;
var
  s: String;
begin
  s := 'abc';
  s[1] := 'x';
end.
