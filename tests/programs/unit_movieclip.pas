program UnitMovieClip;
{ Movie clips of the Flash unit: made on the main timeline and inside another clip, drawn
  with the drawing API, placed, scaled, measured, hit-tested, coloured and removed. }
uses Flash;

type
  { A clip that draws itself: the automatic constructor makes it with createEmptyMovieClip. }
  TSquare = class(TMovieClip)
    side: Double;
    procedure Draw(size: Double; color: Integer);
    function Area: Double;
  end;

var
  box: TSquare;
  child: TMovieClip;
  b: TBounds;
  p: TFlashPoint;
  c: TColor;
  depth: Integer;

procedure TSquare.Draw(size: Double; color: Integer);
begin
  side := size;
  clear;
  beginFill(color);
  moveTo(0, 0);
  lineTo(size, 0);
  lineTo(size, size);
  lineTo(0, size);
  lineTo(0, 0);
  endFill;
end;

function TSquare.Area: Double;
begin
  Result := side * side;
end;

procedure Triangle(clip: TMovieClip; size: Double);
begin
  clip.beginFill($FF0000, 50);
  clip.moveTo(0, 0);
  clip.lineTo(size, 0);
  clip.lineTo(0, size);
  clip.endFill;
end;

begin
  depth := _root.getNextHighestDepth;
  box := TSquare.Create(nil, 'box', depth);
  box.Draw(100, $3366CC);
  box.X := 50;
  box.Y := 40;
  trace(box.Name + ' at ' + FloatToStr(box.X) + ',' + FloatToStr(box.Y) + ' size ' +
    FloatToStr(box.Width) + 'x' + FloatToStr(box.Height) + ' area ' + FloatToStr(box.Area));
  trace('depth ' + IntToStr(box.getDepth) + ' next ' + IntToStr(_root.getNextHighestDepth - depth));
  b := box.getBounds(_root);
  trace('bounds ' + FloatToStr(b.xMin) + ' ' + FloatToStr(b.yMin) + ' ' + FloatToStr(b.xMax) +
    ' ' + FloatToStr(b.yMax));
  if box.hitTest(60, 50, true) and not box.hitTest(10, 10, true) then trace('hit inside only');
  child := TMovieClip.Create(box, 'child', box.getNextHighestDepth);
  Triangle(child, 10);
  child.X := 20;
  child.Y := 30;
  trace(child.Target + ' in ' + child.Parent.Name);
  p := TFlashPoint.Create;
  p.x := 0;
  p.y := 0;
  child.localToGlobal(p);
  trace('child at ' + FloatToStr(p.x) + ',' + FloatToStr(p.y));
  if box.hitTestClip(child) then trace('child overlaps');
  box.XScale := 50;
  box.YScale := 200;
  trace('scaled ' + FloatToStr(box.Width) + 'x' + FloatToStr(box.Height));
  c := TColor.Create(child);
  c.setRGB($00FF00);
  trace('colour ' + IntToStr(c.getRGB));
  box.Visible := false;
  if not box.Visible then trace('hidden');
  child.removeMovieClip;
  box.removeMovieClip;
  trace('removed');
end.
