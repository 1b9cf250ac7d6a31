unit Clock;
{ A unit with a GetTimer of its own, for builtin_gettimer_unit. }
interface
var
  Ticks: Integer;
{ counts its calls instead of reading the time }
function GetTimer: Integer;
begin
  Ticks := Ticks + 1;
  Result := Ticks;
end;
implementation
end.
