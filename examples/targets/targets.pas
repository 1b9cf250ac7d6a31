program Targets;
{ A mouse game: click the target before it moves on. A hit scores a point and adds a gold mark
  to the row at the top; a click beside the target adds a grey mark to the row below. The
  target jumps to a new place after each hit, and by itself every two seconds; after thirty
  seconds the round is over. The places come from a small random generator of the program's
  own with a fixed seed, so every round goes the same way (the first target stands in the
  middle of the stage). }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $1B2631}
uses Flash, FlashText, FlashInput, FlashMath;

const
  Radius = 32;
  RoundFrames = 900; { thirty seconds at 30 frames a second }
  JumpFrames = 60;   { the target jumps by itself after two seconds }

type
  { The target: three rings drawn with curves. }
  TTarget = class(TMovieClip)
    procedure Ring(radius: Double; colour: Integer);
    procedure Draw;
  end;

  { The round: the target, the marks, the status line, and the clock in onEnterFrame. }
  TGame = class(TMovieClip)
    target: TTarget;
    marks: TMovieClip;
    status: TTextField;
    hits, misses, frames, jumpAt, seed: Integer;
    playing: Boolean;
    procedure Start;
    function NextRandom(n: Integer): Integer;
    procedure Jump;
    procedure Mark(row, count, colour: Integer);
    procedure ShowStatus;
    procedure Hit;
    procedure Miss;
    procedure Step;
  end;

  { Told of every mouse button press on the stage (Mouse.addListener): a press that is not on
    the target is a miss. }
  TClicks = class
    constructor Create;
    procedure onMouseDown;
  end;

var
  game: TGame;
  clicks: TClicks;

procedure TTarget.Ring(radius: Double; colour: Integer);
var k: Integer; a, control: Double;
begin
  control := radius / Cos(Pi / 8);
  beginFill(colour);
  moveTo(radius, 0);
  for k := 1 to 8 do begin
    a := k * Pi / 4;
    curveTo(control * Cos(a - Pi / 8), control * Sin(a - Pi / 8), radius * Cos(a),
      radius * Sin(a));
  end;
  endFill;
end;

procedure TTarget.Draw;
begin
  Ring(Radius, $E74C3C);
  Ring(Radius * 2 / 3, $FDFEFE);
  Ring(Radius / 3, $E74C3C);
end;

procedure TGame.Start;
begin
  marks := TMovieClip.Create(self, 'marks', getNextHighestDepth);
  target := TTarget.Create(self, 'target', getNextHighestDepth);
  target.Draw;
  target.X := 240;
  target.Y := 180;
  target.onPress := Hit;
  status := TTextField.Create(self, 'status', getNextHighestDepth, 250, 12, 220, 24);
  status.setNewTextFormat(TTextFormat.Create('_sans', 15, $D6EAF8, true, false, false, '', '',
    'right'));
  seed := 52;
  hits := 0;
  misses := 0;
  frames := 0;
  jumpAt := JumpFrames;
  playing := true;
  ShowStatus;
  onEnterFrame := Step;
end;

{ Park and Miller's generator: the products stay below 2^53, so they are exact. }
function TGame.NextRandom(n: Integer): Integer;
begin
  seed := (seed * 16807) mod 2147483647;
  Result := seed mod n;
end;

procedure TGame.Jump;
begin
  target.X := Radius + 8 + NextRandom(480 - 2 * Radius - 16);
  target.Y := 80 + NextRandom(360 - 80 - Radius - 8);
  jumpAt := frames + JumpFrames;
end;

{ A mark of the row (0: hits, 1: misses) for the count-th click. }
procedure TGame.Mark(row, count, colour: Integer);
var x, y: Double;
begin
  x := 16 + (count - 1) mod 24 * 14;
  y := 16 + row * 20;
  marks.beginFill(colour);
  marks.moveTo(x, y);
  marks.lineTo(x + 10, y);
  marks.lineTo(x + 10, y + 12);
  marks.lineTo(x, y + 12);
  marks.endFill;
end;

procedure TGame.ShowStatus;
var left: Integer;
begin
  left := (RoundFrames - frames + 29) div 30;
  if playing then
    status.text := 'hits ' + IntToStr(hits) + '   misses ' + IntToStr(misses) + '   ' +
      IntToStr(left) + ' s'
  else
    status.text := 'round over: ' + IntToStr(hits) + ' hits';
end;

procedure TGame.Hit;
begin
  if not playing then exit;
  hits := hits + 1;
  Mark(0, hits, $F4D03F);
  trace('hit ' + IntToStr(hits));
  Jump;
  ShowStatus;
end;

procedure TGame.Miss;
begin
  if not playing then exit;
  misses := misses + 1;
  Mark(1, misses, $85929E);
  trace('miss ' + IntToStr(misses));
  ShowStatus;
end;

procedure TGame.Step;
begin
  frames := frames + 1;
  if frames >= RoundFrames then begin
    playing := false;
    onEnterFrame := nil;
    target.Visible := false;
    trace('round over with ' + IntToStr(hits) + ' hits');
  end else if frames >= jumpAt then
    Jump;
  if frames mod 30 = 0 then ShowStatus;
end;

constructor TClicks.Create;
begin
end;

procedure TClicks.onMouseDown;
begin
  if not game.target.hitTest(_root.MouseX, _root.MouseY, true) then game.Miss;
end;

begin
  game := TGame.Create(nil, 'game', 1);
  game.Start;
  clicks := TClicks.Create;
  Mouse.addListener(clicks);
  trace('targets: click the target');
end.
