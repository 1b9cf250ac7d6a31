program E;
begin
  case 1 of
    1: trace('one')
  end;
end.
