unit FlashGeom;
{ Geometry of the Player's flash.geom package: points, rectangles, matrices, colour transforms
  and the transform of a clip (Flash Player 8 and later).

    p := TPoint.Create(3, 4);            trace(FloatToStr(p.Len));          (5)
    r := TRectangle.Create(0, 0, 100, 50);
    if r.containsPoint(p) then ...
    m := TMatrix.Create;  m.rotate(Pi / 4);  m.translate(100, 0);
    clip.transform.matrix := m;          (Flash unit: every clip has a transform)

  Defaults of Player methods only mark arguments as optional: when one is left out nothing is
  passed and the Player uses its own default. Point's length is Len here (LENGTH is a word of
  the language). }

interface

type
  { A point, flash.geom.Point. }
  TPoint = external class(flash.geom.Point)
    { The point (x, y); (0, 0) when both are left out. }
    constructor Create(x: Double = 0; y: Double = 0);
    property x: Double;
    property y: Double;
    { the distance from (0, 0) }
    property Len: Double as length;
    { this point plus other, as a new point }
    function add(other: TPoint): TPoint;
    { this point minus other, as a new point }
    function subtract(other: TPoint): TPoint;
    function clone: TPoint;
    function equals(other: TPoint): Boolean;
    { scales the point so that its distance from (0, 0) is thickness }
    procedure normalize(thickness: Double);
    { moves the point by dx, dy }
    procedure offset(dx, dy: Double);
    { '(x=3, y=4)' }
    function toString: String;
  end;

  { A rectangle, flash.geom.Rectangle: its top-left corner and its size. }
  TRectangle = external class(flash.geom.Rectangle)
    { The rectangle at x, y of width by height; an empty one when everything is left out. }
    constructor Create(x: Double = 0; y: Double = 0; width: Double = 0; height: Double = 0);
    property x: Double;
    property y: Double;
    property width: Double;
    property height: Double;
    { the edges: left is x, top is y, right is x + width, bottom is y + height }
    property left: Double;
    property top: Double;
    property right: Double;
    property bottom: Double;
    { the corners and the size, as points }
    property topLeft: TPoint;
    property bottomRight: TPoint;
    property size: TPoint;
    function clone: TRectangle;
    { whether the point x, y lies inside }
    function contains(x, y: Double): Boolean;
    function containsPoint(point: TPoint): Boolean;
    { whether other lies wholly inside }
    function containsRectangle(other: TRectangle): Boolean;
    function equals(other: TRectangle): Boolean;
    { grows the rectangle by dx on the left and right and by dy on the top and bottom }
    procedure inflate(dx, dy: Double);
    procedure inflatePoint(point: TPoint);
    { the area both rectangles cover (an empty rectangle when there is none) }
    function intersection(other: TRectangle): TRectangle;
    function intersects(other: TRectangle): Boolean;
    function isEmpty: Boolean;
    procedure offset(dx, dy: Double);
    procedure offsetPoint(point: TPoint);
    { makes every property 0 }
    procedure setEmpty;
    { the smallest rectangle that holds both }
    function union(other: TRectangle): TRectangle;
    function toString: String;
  end;

  { A 2D affine transformation, flash.geom.Matrix: x' = a*x + c*y + tx, y' = b*x + d*y + ty. }
  TMatrix = external class(flash.geom.Matrix)
    { The identity when everything is left out. }
    constructor Create(a: Double = 1; b: Double = 0; c: Double = 0; d: Double = 1;
      tx: Double = 0; ty: Double = 0);
    property a: Double;
    property b: Double;
    property c: Double;
    property d: Double;
    property tx: Double;
    property ty: Double;
    function clone: TMatrix;
    { this matrix followed by other }
    procedure concat(other: TMatrix);
    { scales by scaleX, scaleY, rotates by rotation (radians), then moves by tx, ty }
    procedure createBox(scaleX, scaleY: Double; rotation: Double = 0; tx: Double = 0;
      ty: Double = 0);
    { the matrix that beginGradientFill wants for a gradient over a box of width by height }
    procedure createGradientBox(width, height: Double; rotation: Double = 0; tx: Double = 0;
      ty: Double = 0);
    { the point transformed without the translation }
    function deltaTransformPoint(point: TPoint): TPoint;
    procedure identity;
    procedure invert;
    procedure rotate(angle: Double);
    procedure scale(sx, sy: Double);
    function transformPoint(point: TPoint): TPoint;
    procedure translate(dx, dy: Double);
    function toString: String;
  end;

  { A colour transform, flash.geom.ColorTransform: each channel becomes
    value * multiplier + offset (offsets -255 to 255). }
  TColorTransform = external class(flash.geom.ColorTransform)
    { The identity (multipliers 1, offsets 0) when everything is left out. }
    constructor Create(redMultiplier: Double = 1; greenMultiplier: Double = 1;
      blueMultiplier: Double = 1; alphaMultiplier: Double = 1; redOffset: Double = 0;
      greenOffset: Double = 0; blueOffset: Double = 0; alphaOffset: Double = 0);
    property redMultiplier: Double;
    property greenMultiplier: Double;
    property blueMultiplier: Double;
    property alphaMultiplier: Double;
    property redOffset: Double;
    property greenOffset: Double;
    property blueOffset: Double;
    property alphaOffset: Double;
    { setting it tints everything with one colour $RRGGBB; reading answers that colour }
    property rgb: Integer;
    { this transform followed by second }
    procedure concat(second: TColorTransform);
    function toString: String;
  end;

  { How a clip is placed and coloured, flash.geom.Transform (a clip's transform property). }
  TTransform = external class(flash.geom.Transform)
    { The transform of clip (a movie clip). }
    constructor Create(clip: TObject);
    { the clip's own matrix and colour transform; assign a changed copy to change the clip }
    property matrix: TMatrix;
    property colorTransform: TColorTransform;
    { the same, combined with those of every parent up to the stage (read only) }
    property concatenatedMatrix: TMatrix;
    property concatenatedColorTransform: TColorTransform;
    { the clip's bounds on the stage, in pixels (read only) }
    property pixelBounds: TRectangle;
  end;

{ The distance between two points. }
function PointDistance(a, b: TPoint): Double; external flash.geom.Point.distance;
{ The point at f between b (f = 0) and a (f = 1). }
function PointInterpolate(a, b: TPoint; f: Double): TPoint;
  external flash.geom.Point.interpolate;
{ The point at distance len from (0, 0) in the direction angle (radians). }
function PointPolar(len, angle: Double): TPoint; external flash.geom.Point.polar;

implementation
end.
