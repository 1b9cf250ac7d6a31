program PackageClasses;
{ Flash classes inside a package (flash.geom) are constructed through their package object;
  a user class derived from one gets them from its automatic constructor too. }
type
  TPoint = external class(flash.geom.Point)
    constructor Create(x, y: Double);
    function toString: String;
    property x: Double;
    property y: Double;
  end;
  TRectangle = external class(flash.geom.Rectangle)
    constructor Create(x, y, width, height: Double);
    function containsPoint(p: TPoint): Boolean;
    property width: Double;
  end;
  TSpot = class(TPoint)
    function Sum: Double;
  end;
var
  p: TPoint;
  r: TRectangle;
  s: TSpot;

function TSpot.Sum: Double;
begin
  Result := x + y
end;

begin
  p := TPoint.Create(3, 4);
  trace(p.toString);
  r := TRectangle.Create(0, 0, 10, 5);
  trace(BoolToStr(r.containsPoint(p)));
  trace(BoolToStr(r.containsPoint(TPoint.Create(12, 1))));
  trace(FloatToStr(r.width));
  s := TSpot.Create(1.5, 2);
  trace(FloatToStr(s.Sum) + ' ' + s.toString)
end.
