program Particles;
{ A particle fountain: a pool of particle clips, each a small glowing dot with a speed, that
  rise from the emitter, fall back under gravity and fade; a particle that has faded out is
  thrown again. The colour of new particles turns slowly through the spectrum. The fountain's
  clip adds its dots' colours where they overlap (the 'add' blend mode) and glows (a filter). }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $0B0C10}
uses Flash, FlashGeom, FlashMath, FlashFilters;

const
  Count = 160;
  EmitX = 240;
  EmitY = 320;

type
  TParticle = class(TMovieClip)
    vx, vy, life: Double;
    procedure Init;
    procedure Throw(hue: Double);
    procedure Move;
  end;

  TFountain = class(TMovieClip)
    hue: Double;
    next: Integer;
    parts: array of TParticle;
    procedure Start;
    procedure Emit;
  end;

var
  fountain: TFountain;
  base: TMovieClip;

{ A colour $RRGGBB of hue 0 to 360, fully saturated. }
function HueColor(hue: Double): Integer;
var r, g, b, x: Double; sector: Integer;
begin
  sector := Floor(hue / 60) mod 6;
  x := 255 * (1 - Abs((hue / 60) - 2 * Floor(hue / 120) - 1));
  r := 0; g := 0; b := 0;
  case sector of
    0: begin r := 255; g := x; end;
    1: begin r := x; g := 255; end;
    2: begin g := 255; b := x; end;
    3: begin g := x; b := 255; end;
    4: begin r := x; b := 255; end;
  else
    begin r := 255; b := x; end;
  end;
  Result := Round(r) * 65536 + Round(g) * 256 + Round(b);
end;

{ A small white dot, tinted when thrown; it waits, faded out, until then. }
procedure TParticle.Init;
var k: Integer;
begin
  beginFill($FFFFFF);
  moveTo(4, 0);
  for k := 1 to 12 do
    lineTo(4 * Cos(k * Pi / 6), 4 * Sin(k * Pi / 6));
  endFill;
  life := 0;
  Alpha := 0;
  onEnterFrame := Move;
end;

procedure TParticle.Throw(hue: Double);
var angle, speed: Double; tint: TColorTransform; t: TTransform;
begin
  angle := -Pi / 2 + (Random - 0.5) * 0.7;
  speed := 6 + Random * 4;
  vx := Cos(angle) * speed;
  vy := Sin(angle) * speed;
  life := 1;
  X := EmitX;
  Y := EmitY;
  Alpha := 100;
  tint := TColorTransform.Create;
  tint.rgb := HueColor(hue);
  t := transform;
  t.colorTransform := tint;
  transform := t;
end;

procedure TParticle.Move;
begin
  if life <= 0 then exit;
  vy := vy + 0.22;
  X := X + vx;
  Y := Y + vy;
  life := life - 0.012;
  Alpha := life * 100;
  XScale := 50 + life * 100;
  YScale := XScale;
end;

procedure TFountain.Start;
var i: Integer; p: TParticle;
begin
  for i := 0 to Count - 1 do begin
    p := TParticle.Create(self, 'p' + IntToStr(i), getNextHighestDepth);
    p.Init;
    parts[i] := p;
  end;
  hue := 0;
  next := 0;
  onEnterFrame := Emit;
end;

{ Four particles thrown a frame, taking the oldest of the pool. }
procedure TFountain.Emit;
var i: Integer;
begin
  for i := 1 to 4 do begin
    parts[next].Throw(hue);
    next := (next + 1) mod Count;
  end;
  hue := hue + 4;
  if hue >= 360 then hue := hue - 360;
end;

begin
  base := TMovieClip.Create(nil, 'base', 1);
  base.beginFill($45A29E);
  base.moveTo(EmitX - 40, EmitY + 6);
  base.lineTo(EmitX + 40, EmitY + 6);
  base.lineTo(EmitX + 60, 360);
  base.lineTo(EmitX - 60, 360);
  base.endFill;
  fountain := TFountain.Create(nil, 'fountain', 2);
  fountain.blendMode := 'add';
  fountain.filters := [TGlowFilter.Create($FFD27F, 0.6, 10, 10, 2, 2)];
  fountain.Start;
  trace('fountain of ' + IntToStr(Count) + ' particles');
end.
