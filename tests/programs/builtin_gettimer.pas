program BuiltinGetTimer;
{ GetTimer, the milliseconds since the movie started: an Integer that does not go back, and
  that has grown after a few frames. }
{$FRAME_RATE 20}
uses Flash;
type
  TWatch = class(TMovieClip)
    Started, Frames: Integer;
    procedure Start;
    procedure Step;
  end;
var
  watch: TWatch;
  first, second: Integer;
procedure TWatch.Start;
begin
  Started := GetTimer();
  Frames := 0;
  onEnterFrame := Step;
end;
procedure TWatch.Step;
begin
  Frames := Frames + 1;
  if Frames = 4 then
  begin
    onEnterFrame := nil;
    { four frames at 20 a second take about 200 ms }
    trace('grown: ' + BoolToStr(GetTimer - Started >= 100));
  end;
end;
begin
  first := GetTimer;
  second := GetTimer;
  trace('started: ' + BoolToStr(first >= 0));
  trace('steady: ' + BoolToStr(second >= first));
  trace('whole: ' + BoolToStr(Trunc(first / 1.0) = first));
  watch := TWatch.Create(nil, 'watch', 1);
  watch.Start;
end.
