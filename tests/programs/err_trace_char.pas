program E;
begin
  trace('x');
end.
