program BuiltinGetTimerOwn;
{ A program that declares its own GetTimer keeps it. }
function GetTimer: Integer;
begin
  Result := 42;
end;
begin
  trace(IntToStr(GetTimer));
end.
