program UnitGeom;
{ The FlashGeom unit: points, rectangles, matrices and colour transforms, and a clip's
  transform read and changed. }
uses Flash, FlashGeom, FlashMath;

var
  p, q: TPoint;
  r, s: TRectangle;
  m: TMatrix;
  ct: TColorTransform;
  clip: TMovieClip;
  t: TTransform;

begin
  p := TPoint.Create(3, 4);
  q := TPoint.Create(1, 1);
  trace(p.toString + ' length ' + FloatToStr(p.Len));
  trace('add ' + p.add(q).toString + ' subtract ' + p.subtract(q).toString);
  trace('distance ' + FloatToStr(PointDistance(p, q)));
  q := PointInterpolate(p, q, 0.5);
  trace('between ' + q.toString);
  q := PointPolar(2, Pi / 2);
  q.x := Round(q.x * 1000) / 1000;
  trace('polar ' + q.toString);
  p.normalize(1);
  trace('normalized ' + FloatToStr(p.x) + ',' + FloatToStr(p.y));
  r := TRectangle.Create(0, 0, 100, 50);
  s := TRectangle.Create(50, 25, 100, 50);
  trace(r.toString + ' right ' + FloatToStr(r.right) + ' bottom ' + FloatToStr(r.bottom));
  if r.contains(10, 10) and not r.contains(110, 10) then trace('contains 10,10 only');
  if r.intersects(s) then trace('intersection ' + r.intersection(s).toString);
  trace('union ' + r.union(s).toString);
  r.inflate(5, 5);
  trace('inflated ' + r.toString);
  m := TMatrix.Create;
  m.scale(2, 3);
  m.translate(10, 20);
  trace('matrix ' + m.toString);
  trace('moves (1,1) to ' + m.transformPoint(TPoint.Create(1, 1)).toString);
  m.identity;
  trace('identity ' + m.toString);
  m.createGradientBox(100, 100, 0, 0, 0);
  trace('gradient box a=' + FloatToStr(m.a) + ' tx=' + FloatToStr(m.tx));
  ct := TColorTransform.Create(1, 1, 1, 1, 0, 0, 0, 0);
  ct.rgb := $336699;
  trace('tint ' + IntToStr(ct.rgb) + ' offsets ' + FloatToStr(ct.redOffset) + ' ' +
    FloatToStr(ct.greenOffset) + ' ' + FloatToStr(ct.blueOffset));
  clip := TMovieClip.Create(nil, 'clip', 1);
  clip.beginFill($FF0000);
  clip.moveTo(0, 0);
  clip.lineTo(10, 0);
  clip.lineTo(10, 10);
  clip.endFill;
  t := clip.transform;
  m := t.matrix;
  m.translate(30, 40);
  m.scale(2, 2);
  t.matrix := m;
  clip.transform := t;
  trace('clip at ' + FloatToStr(clip.X) + ',' + FloatToStr(clip.Y) + ' scaled ' +
    FloatToStr(clip.XScale));
  t.colorTransform := ct;
  clip.transform := t;
  trace('clip tinted ' + IntToStr(clip.transform.colorTransform.rgb));
  trace('pixel bounds ' + clip.transform.pixelBounds.toString);
end.
