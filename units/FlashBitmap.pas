unit FlashBitmap;
{ Bitmaps of the Player's flash.display package (Flash Player 8 and later): pixels in memory,
  shown on a clip with attachBitmap or used as a fill with beginBitmapFill (Flash unit).

    bmp := TBitmapData.Create(200, 100, false, $336699);
    bmp.fillRect(TRectangle.Create(10, 10, 50, 50), $FF0000);
    bmp.noise(7);
    clip.attachBitmap(bmp, 1);
    photo := BitmapLoad('photo');        (a bitmap embedded and exported as photo)

  Colours are $RRGGBB, or $AARRGGBB for the 32-bit forms and for transparent bitmaps.
  In Ruffle, draw needs a renderer that can draw into bitmaps (its canvas renderer reports
  "Render backend does not support BitmapData.draw"), and applyFilter changes pixels only
  where its renderer runs filters.
  Defaults of Player methods only mark arguments as optional (see the Flash unit). }

interface

uses FlashGeom;

const
  { Colour channels of copyChannel, noise and perlinNoise, to be combined with OR. }
  CHANNEL_RED = 1;
  CHANNEL_GREEN = 2;
  CHANNEL_BLUE = 4;
  CHANNEL_ALPHA = 8;

type
  TBitmapData = external class(flash.display.BitmapData)
    { A bitmap of width by height pixels (at most 2880 each), filled with fillColor
      ($AARRGGBB; opaque white when left out); transparent unless told otherwise. }
    constructor Create(width, height: Integer; transparent: Boolean = true;
      fillColor: Integer = 0);
    { the size in pixels and as a rectangle at 0, 0 (read only) }
    property width: Integer;
    property height: Integer;
    property rectangle: TRectangle;
    { whether pixels have an alpha channel (read only) }
    property transparent: Boolean;

    { runs a filter (FlashFilters unit) over rect of source, writing at destPoint here }
    procedure applyFilter(source: TBitmapData; rect: TRectangle; destPoint: TPoint;
      filter: TObject);
    function clone: TBitmapData;
    { applies a colour transform to the pixels in rect }
    procedure colorTransform(rect: TRectangle; transform: TColorTransform);
    { 0 when both bitmaps are equal, else a bitmap of their differences or a negative code }
    function compare(other: TBitmapData): TObject;
    { copies one channel of source into a channel of this bitmap }
    procedure copyChannel(source: TBitmapData; rect: TRectangle; destPoint: TPoint;
      sourceChannel, destChannel: Integer);
    { copies the pixels of rect of source (a bitmap) to destPoint; with an alpha bitmap and
      mergeAlpha, blends them }
    procedure copyPixels(source: TBitmapData; rect: TRectangle; destPoint: TPoint;
      alphaBitmap: TBitmapData = nil; alphaPoint: TPoint = nil; mergeAlpha: Boolean = false);
    { frees the pixels; the bitmap cannot be used afterwards }
    procedure dispose;
    { draws source (a clip or a bitmap) on the bitmap, transformed by matrix when given }
    procedure draw(source: TObject; matrix: TMatrix = nil; colorTransform: TColorTransform = nil;
      blendMode: String = ''; clipRect: TRectangle = nil; smoothing: Boolean = false);
    { fills rect with one colour }
    procedure fillRect(rect: TRectangle; color: Integer);
    { fills the area of like colour around x, y, as a paint bucket }
    procedure floodFill(x, y, color: Integer);
    { the rectangle that filter would change when run over sourceRect }
    function generateFilterRect(sourceRect: TRectangle; filter: TObject): TRectangle;
    { the smallest rectangle holding every pixel whose colour and mask is color (or is not,
      when findColor is false) }
    function getColorBoundsRect(mask, color: Integer; findColor: Boolean = true): TRectangle;
    { the colour $RRGGBB of the pixel at x, y }
    function getPixel(x, y: Integer): Integer;
    { the colour with alpha, $AARRGGBB }
    function getPixel32(x, y: Integer): Integer;
    { whether the bitmap's pixels at firstPoint (those at least firstAlpha opaque) touch
      secondObject (a point, rectangle or bitmap) }
    function hitTest(firstPoint: TPoint; firstAlpha: Integer; secondObject: TObject;
      secondPoint: TPoint = nil; secondAlpha: Integer = 1): Boolean;
    { blends rect of source into this bitmap, channel by channel, by the multipliers 0 to 256 }
    procedure merge(source: TBitmapData; rect: TRectangle; destPoint: TPoint;
      redMult, greenMult, blueMult, alphaMult: Integer);
    { random pixels from seed, each channel between low and high }
    procedure noise(seed: Integer; low: Integer = 0; high: Integer = 255;
      channels: Integer = 7; grayScale: Boolean = false);
    { remaps each channel of rect of source through arrays of 256 colours }
    procedure paletteMap(source: TBitmapData; rect: TRectangle; destPoint: TPoint;
      redArray: array of Integer; greenArray: array of Integer; blueArray: array of Integer;
      alphaArray: array of Integer);
    { Perlin noise: clouds, marble, fire; offsets is a TObjectList of points, one per octave }
    procedure perlinNoise(baseX, baseY: Double; numOctaves, randomSeed: Integer;
      stitch, fractalNoise: Boolean; channels: Integer = 7; grayScale: Boolean = false;
      offsets: TObject = nil);
    { replaces numPixels pixels, chosen at random from seed, with those of source or with
      fillColor; answers the seed for the next call }
    function pixelDissolve(source: TBitmapData; rect: TRectangle; destPoint: TPoint;
      randomSeed: Integer = 0; numPixels: Integer = 0; fillColor: Integer = 0): Integer;
    { moves every pixel by x, y }
    procedure scroll(x, y: Integer);
    procedure setPixel(x, y, color: Integer);
    procedure setPixel32(x, y, color: Integer);
    { writes color (or the source pixel when copySource) where the source pixel, and mask,
      compares with value by operation ('<', '<=', '>', '>=', '==', '!='); answers the
      count of pixels changed }
    function threshold(source: TBitmapData; rect: TRectangle; destPoint: TPoint;
      operation: String; value: Integer; color: Integer = 0; mask: Integer = -1;
      copySource: Boolean = false): Integer;
  end;

{ A new bitmap holding the pixels of the bitmap exported as id (by the BITMAP directive). }
function BitmapLoad(id: String): TBitmapData; external flash.display.BitmapData.loadBitmap;

implementation
end.
