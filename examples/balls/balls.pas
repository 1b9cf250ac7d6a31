program Balls;
{ Bouncing balls: each ball is a class derived from TMovieClip that draws itself with the
  drawing API (a radial gradient) and moves in its own onEnterFrame handler. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $1E2A38}
uses Flash, FlashText, FlashGeom, FlashMath;

const
  Top = 40;
  Count = 12;

type
  TBall = class(TMovieClip)
    vx, vy, radius: Double;
    procedure Init(r: Double; color: Integer);
    procedure Step;
  end;

var
  ball: TBall;
  header: TMovieClip;
  title: TTextField;
  i: Integer;
  colors: array[0..5] of Integer;

procedure TBall.Init(r: Double; color: Integer);
var m: TMatrix;
begin
  radius := r;
  m := TMatrix.Create;
  m.createGradientBox(r * 2, r * 2, 0, -r * 1.3, -r * 1.3);
  beginGradientFill('radial', [$FFFFFF, color, color], [100, 100, 100], [0, 90, 255], m);
  moveTo(r, 0);
  curveTo(r, r * 0.4142, r * 0.7071, r * 0.7071);
  curveTo(r * 0.4142, r, 0, r);
  curveTo(-r * 0.4142, r, -r * 0.7071, r * 0.7071);
  curveTo(-r, r * 0.4142, -r, 0);
  curveTo(-r, -r * 0.4142, -r * 0.7071, -r * 0.7071);
  curveTo(-r * 0.4142, -r, 0, -r);
  curveTo(r * 0.4142, -r, r * 0.7071, -r * 0.7071);
  curveTo(r, -r * 0.4142, r, 0);
  endFill;
  vx := Random * 8 - 4;
  vy := Random * 6 - 3;
  onEnterFrame := Step;
end;

{ Gravity pulls the ball down; it bounces off the walls, the floor and the header. }
procedure TBall.Step;
begin
  vy := vy + 0.35;
  X := X + vx;
  Y := Y + vy;
  if X < radius then begin X := radius; vx := -vx; end;
  if X > 480 - radius then begin X := 480 - radius; vx := -vx; end;
  if Y < Top + radius then begin Y := Top + radius; vy := -vy; end;
  if Y > 360 - radius then begin Y := 360 - radius; vy := -vy * 0.96; end;
end;

begin
  header := TMovieClip.Create(nil, 'header', _root.getNextHighestDepth);
  header.beginFill($F2C14E);
  header.moveTo(0, 0);
  header.lineTo(480, 0);
  header.lineTo(480, Top);
  header.lineTo(0, Top);
  header.endFill;
  title := TTextField.Create(nil, 'title', _root.getNextHighestDepth, 10, 8, 460, 30);
  title.text := IntToStr(Count) + ' bouncing balls';
  title.setTextFormat(TTextFormat.Create('_sans', 18, $1E2A38, true));
  colors := [$E63946, $2A9D8F, $457B9D, $F4A261, $9B5DE5, $90BE6D];
  for i := 0 to Count - 1 do begin
    ball := TBall.Create(nil, 'ball' + IntToStr(i), _root.getNextHighestDepth);
    ball.X := 40 + RandomInt(400);
    ball.Y := Top + 40 + RandomInt(200);
    ball.Init(12 + RandomInt(16), colors[i mod 6]);
  end;
  trace(IntToStr(Count) + ' balls bouncing');
end.
