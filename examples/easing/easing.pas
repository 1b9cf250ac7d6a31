program Easing;
{ Tweens: six balls cross the stage in the same time, each eased by another curve, side by
  side. Each lane shows its curve (progress against time) on the left; the balls go out and
  back, pausing at each end. The tween runs on the clock (GetTimer), not on frames, so it
  takes the same time however fast the machine draws. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 60}
{$BACKGROUND $FDFEFE}
uses Flash, FlashText, FlashMath;

const
  Lanes = 6;
  TrackLeft = 170;
  TrackRight = 440;
  PlotLeft = 96;
  PlotWidth = 48;
  PlotHeight = 30;
  Travel = 1500; { milliseconds from one end to the other }
  Pause = 500;   { and this long at each end }
  Names: array[0..5] of String = ('linear', 'quad in-out', 'cubic out', 'back out',
    'elastic out', 'bounce out');
  Colours: array[0..5] of Integer = ($2E86C1, $28B463, $D68910, $8E44AD, $CB4335, $17A589);

type
  { The stage: lanes of a label, a plot and a ball, moved on every frame. }
  TTween = class(TMovieClip)
    balls: array of TMovieClip;
    started: Integer;
    procedure Setup;
    procedure Lane(i: Integer);
    procedure Step;
  end;

var
  tween: TTween;

{ The curves: progress (0 at the start, 1 at the end) at time t from 0 to 1. }
function BounceOut(t: Double): Double;
begin
  if t < 1 / 2.75 then
    Result := 7.5625 * t * t
  else if t < 2 / 2.75 then begin
    t := t - 1.5 / 2.75;
    Result := 7.5625 * t * t + 0.75;
  end else if t < 2.5 / 2.75 then begin
    t := t - 2.25 / 2.75;
    Result := 7.5625 * t * t + 0.9375;
  end else begin
    t := t - 2.625 / 2.75;
    Result := 7.5625 * t * t + 0.984375;
  end;
end;

function Ease(kind: Integer; t: Double): Double;
begin
  case kind of
    0: Result := t;
    1: if t < 0.5 then Result := 2 * t * t else Result := 1 - Power(2 - 2 * t, 2) / 2;
    2: Result := 1 - Power(1 - t, 3);
    3: Result := 1 + 2.70158 * Power(t - 1, 3) + 1.70158 * Power(t - 1, 2);
    4: if (t = 0) or (t = 1) then Result := t
       else Result := Power(2, -10 * t) * Sin((10 * t - 0.75) * 2 * Pi / 3) + 1;
  else
    Result := BounceOut(t);
  end;
end;

{ A label, the plot of the curve in 24 straight pieces, the track and the ball. }
procedure TTween.Lane(i: Integer);
var y, top: Double; k: Integer; ball: TMovieClip; name: TTextField;
begin
  y := 40 + i * 54;
  name := TTextField.Create(self, 'name' + IntToStr(i), getNextHighestDepth, 8, y - 10, 88, 20);
  name.text := Names[i];
  name.setTextFormat(TTextFormat.Create('_sans', 12, $34495E, true));
  top := y - PlotHeight / 2;
  lineStyle(1, $D5D8DC);
  moveTo(PlotLeft, top);
  lineTo(PlotLeft, top + PlotHeight);
  lineTo(PlotLeft + PlotWidth, top + PlotHeight);
  lineStyle(3, Colours[i]);
  moveTo(PlotLeft, top + PlotHeight);
  for k := 1 to 24 do
    lineTo(PlotLeft + PlotWidth * k / 24, top + PlotHeight * (1 - Ease(i, k / 24)));
  lineStyle(2, $E5E8E8);
  moveTo(TrackLeft, y);
  lineTo(TrackRight, y);
  ball := TMovieClip.Create(self, 'ball' + IntToStr(i), getNextHighestDepth);
  { a circle of eight curves, each through the tangents at two neighbouring points }
  ball.beginFill(Colours[i]);
  ball.moveTo(10, 0);
  for k := 1 to 8 do
    ball.curveTo(10 / Cos(Pi / 8) * Cos(k * Pi / 4 - Pi / 8),
      10 / Cos(Pi / 8) * Sin(k * Pi / 4 - Pi / 8), 10 * Cos(k * Pi / 4), 10 * Sin(k * Pi / 4));
  ball.endFill;
  ball.X := TrackLeft;
  ball.Y := y;
  balls[i] := ball;
end;

procedure TTween.Setup;
var i: Integer;
begin
  for i := 0 to Lanes - 1 do Lane(i);
  started := GetTimer;
  onEnterFrame := Step;
end;

{ Where the tween is in its cycle of out, pause, back, pause: progress along the track. }
procedure TTween.Step;
var phase, t, p: Double; i: Integer; back: Boolean;
begin
  phase := (GetTimer - started) mod (2 * (Travel + Pause));
  back := phase >= Travel + Pause;
  if back then phase := phase - Travel - Pause;
  t := Min(1, phase / Travel);
  for i := 0 to Lanes - 1 do begin
    p := Ease(i, t);
    if back then p := 1 - p;
    balls[i].X := TrackLeft + (TrackRight - TrackLeft) * p;
  end;
end;

begin
  tween := TTween.Create(nil, 'tween', 1);
  tween.Setup;
  trace('easing: ' + IntToStr(Lanes) + ' curves, bounce at half time ' +
    FloatToStr(Round(Ease(5, 0.5) * 10000) / 10000));
end.
