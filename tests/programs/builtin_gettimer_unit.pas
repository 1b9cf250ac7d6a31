program BuiltinGetTimerUnit;
{ A unit that declares its own GetTimer keeps it for the programs that use it. }
uses Clock in 'unit_lib/Clock.pas';
begin
  Ticks := 10;
  trace(IntToStr(GetTimer) + ' ' + IntToStr(GetTimer()));
end.
