program E;
const
  X: Integer = 5;
begin
end.
