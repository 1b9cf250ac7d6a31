program Breakout;
{ A keyboard game: move the paddle with the arrow keys, keep the ball in play and clear the
  bricks. Bricks are clips in an array; collisions are worked out from the ball's position,
  the score and lives are shown in a text field. Without a key pressed for two seconds the
  paddle plays by itself. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $101820}
uses Flash, FlashText, FlashInput, FlashMath, FlashDate;

const
  Cols = 8;
  Rows = 5;
  BrickW = 54;
  BrickH = 16;
  Left = 24;
  TopRow = 50;
  Wall = 8;
  PaddleY = 330;

type
  TGame = class(TMovieClip)
    ballClip, paddle: TMovieClip;
    status: TTextField;
    bricks: array of TMovieClip;
    bx, by, vx, vy, px: Double;
    score, lives, left_, lastKey: Double;
    playing: Boolean;
    procedure Setup;
    procedure Box(clip: TMovieClip; w, h: Double; color: Integer);
    procedure ShowStatus;
    procedure Serve;
    procedure HitBricks;
    procedure Step;
  end;

var
  game: TGame;

procedure TGame.Box(clip: TMovieClip; w, h: Double; color: Integer);
begin
  clip.beginFill(color);
  clip.moveTo(0, 0);
  clip.lineTo(w, 0);
  clip.lineTo(w, h);
  clip.lineTo(0, h);
  clip.endFill;
end;

procedure TGame.Setup;
var r, c, n: Integer; brick, walls: TMovieClip; colors: array[0..4] of Integer;
begin
  walls := TMovieClip.Create(self, 'walls', getNextHighestDepth);
  Box(walls, 480, Wall, $5C6B7A);
  walls.beginFill($5C6B7A);
  walls.moveTo(0, 0); walls.lineTo(Wall, 0); walls.lineTo(Wall, 360); walls.lineTo(0, 360);
  walls.endFill;
  walls.beginFill($5C6B7A);
  walls.moveTo(480 - Wall, 0); walls.lineTo(480, 0); walls.lineTo(480, 360);
  walls.lineTo(480 - Wall, 360);
  walls.endFill;
  colors := [$E63946, $F4A261, $E9C46A, $2A9D8F, $457B9D];
  n := 0;
  for r := 0 to Rows - 1 do
    for c := 0 to Cols - 1 do begin
      brick := TMovieClip.Create(self, 'brick' + IntToStr(n), getNextHighestDepth);
      Box(brick, BrickW - 4, BrickH - 4, colors[r]);
      brick.X := Left + c * BrickW + 2;
      brick.Y := TopRow + r * BrickH + 2;
      bricks[n] := brick;
      n := n + 1;
    end;
  left_ := n;
  paddle := TMovieClip.Create(self, 'paddle', getNextHighestDepth);
  Box(paddle, 70, 10, $F1FAEE);
  ballClip := TMovieClip.Create(self, 'ball', getNextHighestDepth);
  Box(ballClip, 10, 10, $FFFFFF);
  status := TTextField.Create(self, 'status', getNextHighestDepth, 16, 14, 448, 24);
  status.setNewTextFormat(TTextFormat.Create('_typewriter', 14, $A8DADC, true));
  score := 0;
  lives := 3;
  px := 205;
  lastKey := -10000;
  ShowStatus;
  Serve;
  playing := true;
  onEnterFrame := Step;
end;

procedure TGame.ShowStatus;
begin
  status.text := 'SCORE ' + IntToStr(Trunc(score)) + '    LIVES ' + IntToStr(Trunc(lives)) +
    '    BRICKS ' + IntToStr(Trunc(left_));
end;

procedure TGame.Serve;
begin
  bx := px + 30;
  by := PaddleY - 40;
  vx := 3;
  vy := -4;
end;

{ The brick under the ball's centre, if any, disappears and turns the ball back. }
procedure TGame.HitBricks;
var c, r, i: Integer;
begin
  c := Floor((bx + 5 - Left) / BrickW);
  r := Floor((by + 5 - TopRow) / BrickH);
  if (c < 0) or (c >= Cols) or (r < 0) or (r >= Rows) then exit;
  i := r * Cols + c;
  if not bricks[i].Visible then exit;
  bricks[i].Visible := false;
  vy := -vy;
  score := score + (Rows - r) * 10;
  left_ := left_ - 1;
  ShowStatus;
  if left_ = 0 then begin
    trace('cleared with ' + IntToStr(Trunc(score)) + ' points');
    playing := false;
  end;
end;

procedure TGame.Step;
var now: Double;
begin
  if not playing then exit;
  now := Now;
  if Key.isDown(VK_LEFT) then begin px := px - 8; lastKey := now; end;
  if Key.isDown(VK_RIGHT) then begin px := px + 8; lastKey := now; end;
  if now - lastKey > 2000 then px := px + (bx - 30 - px) * 0.2;
  px := Max(Wall, Min(480 - Wall - 70, px));
  bx := bx + vx;
  by := by + vy;
  if bx < Wall then begin bx := Wall; vx := -vx; end;
  if bx > 480 - Wall - 10 then begin bx := 480 - Wall - 10; vx := -vx; end;
  if by < Wall then begin by := Wall; vy := -vy; end;
  if (vy > 0) and (by + 10 >= PaddleY) and (by + 10 <= PaddleY + 10) and (bx + 10 >= px) and
    (bx <= px + 70) then begin
    vy := -vy;
    vx := (bx + 5 - px - 35) / 6;
  end;
  HitBricks;
  if by > 360 then begin
    lives := lives - 1;
    ShowStatus;
    if lives = 0 then begin
      trace('game over with ' + IntToStr(Trunc(score)) + ' points');
      playing := false;
    end else
      Serve;
  end;
  paddle.X := px;
  paddle.Y := PaddleY;
  ballClip.X := bx;
  ballClip.Y := by;
end;

begin
  game := TGame.Create(nil, 'game', 1);
  game.Setup;
  trace('breakout: arrow keys move the paddle');
end.
