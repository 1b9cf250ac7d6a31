program HandlerNil;
{ A clip takes its own enter-frame handler away with nil after three frames. }
uses Flash;
type
  TBall = class(TMovieClip)
    steps: Integer;
    procedure Start;
    procedure Step;
  end;
var ball: TBall;
procedure TBall.Start;
begin
  steps := 0;
  onEnterFrame := Step;
end;
procedure TBall.Step;
begin
  steps := steps + 1;
  trace('step ' + IntToStr(steps));
  if steps = 3 then onEnterFrame := nil;
end;
begin
  ball := TBall.Create(nil, 'ball', 1);
  ball.Start;
end.
