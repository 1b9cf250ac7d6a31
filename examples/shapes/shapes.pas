program Shapes;
{ Shapes drawn with the Flash unit's drawing API: a row of squares, a ring of circles made of
  curves, a star, and a caption in a text field. }
{$BACKGROUND $F4F1E8}
uses Flash, FlashText, FlashMath;

type
  { A clip that knows how to draw a few shapes on itself. }
  TShape = class(TMovieClip)
    procedure Square(size: Double; color: Integer);
    procedure Circle(radius: Double; color: Integer);
    procedure Star(points: Integer; outer, inner: Double; color: Integer);
  end;

var
  shape: TShape;
  caption: TTextField;
  format: TTextFormat;
  i, count: Integer;
  angle: Double;

procedure TShape.Square(size: Double; color: Integer);
begin
  lineStyle(2, $333333);
  beginFill(color);
  moveTo(-size / 2, -size / 2);
  lineTo(size / 2, -size / 2);
  lineTo(size / 2, size / 2);
  lineTo(-size / 2, size / 2);
  lineTo(-size / 2, -size / 2);
  endFill;
end;

{ Eight curves, each through the tangents at two neighbouring points of the circle. }
procedure TShape.Circle(radius: Double; color: Integer);
var k: Integer; a, control: Double;
begin
  control := radius / Cos(Pi / 8);
  lineStyle(1, $333333);
  beginFill(color, 80);
  moveTo(radius, 0);
  for k := 1 to 8 do begin
    a := k * Pi / 4;
    curveTo(control * Cos(a - Pi / 8), control * Sin(a - Pi / 8), radius * Cos(a),
      radius * Sin(a));
  end;
  endFill;
end;

procedure TShape.Star(points: Integer; outer, inner: Double; color: Integer);
var k: Integer; a, r: Double;
begin
  lineStyle(3, $996600);
  beginFill(color);
  moveTo(0, -outer);
  for k := 1 to points * 2 do begin
    a := k * Pi / points - Pi / 2;
    if k mod 2 = 0 then r := outer else r := inner;
    lineTo(r * Cos(a), r * Sin(a));
  end;
  endFill;
end;

begin
  count := 0;
  for i := 0 to 4 do begin
    shape := TShape.Create(nil, 'square' + IntToStr(i), _root.getNextHighestDepth);
    shape.Square(60, $3366CC + i * $202000);
    shape.X := 120 + i * 140;
    shape.Y := 110;
    shape.Rotation := i * 10;
    count := count + 1;
  end;
  for i := 0 to 5 do begin
    angle := i * Pi / 3;
    shape := TShape.Create(nil, 'circle' + IntToStr(i), _root.getNextHighestDepth);
    shape.Circle(40, $CC3344 + i * $000022);
    shape.X := 250 + Cos(angle) * 90;
    shape.Y := 340 + Sin(angle) * 90;
    count := count + 1;
  end;
  shape := TShape.Create(nil, 'star', _root.getNextHighestDepth);
  shape.Star(5, 90, 38, $FFCC00);
  shape.X := 590;
  shape.Y := 340;
  count := count + 1;
  caption := TTextField.Create(nil, 'caption', _root.getNextHighestDepth, 20, 520, 760, 40);
  caption.text := IntToStr(count) + ' shapes drawn with the Flash unit';
  format := TTextFormat.Create('_sans', 22, $333333, true);
  format.align := 'center';
  caption.setTextFormat(format);
  trace(caption.text);
end.
