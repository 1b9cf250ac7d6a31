program Bitmaps;
{ Bitmaps: an embedded bitmap shown as it is, tiled as a fill and recoloured; Perlin-noise
  clouds that drift (the bitmap scrolls a pixel every frame); noise turned into two colours by
  a threshold; and filters on a drawn shape. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $F0EDE5}
{$BITMAP Tile 'tile.bmp'}
uses Flash, FlashText, FlashGeom, FlashBitmap, FlashFilters, StrUtils;

type
  { Clouds that drift: the bitmap scrolls and its new column is copied from the other edge. }
  TClouds = class(TMovieClip)
    sky: TBitmapData;
    procedure Init;
    procedure Drift;
  end;

var
  tile, tinted, dots: TBitmapData;
  shown, filled, tintedClip, dotsClip, badge: TMovieClip;
  clouds: TClouds;
  title: TTextField;
  area: TRectangle;
  origin: TPoint;
  m: TMatrix;

procedure TClouds.Init;
begin
  sky := TBitmapData.Create(180, 128, false, $FF3A7CA5);
  sky.perlinNoise(90, 50, 4, 11, true, true, CHANNEL_BLUE or CHANNEL_GREEN, false);
  attachBitmap(sky, 1);
  onEnterFrame := Drift;
end;

procedure TClouds.Drift;
var edge: TBitmapData; r: TRectangle; p: TPoint;
begin
  edge := TBitmapData.Create(1, 128, false, 0);
  r := TRectangle.Create(179, 0, 1, 128);
  p := TPoint.Create(0, 0);
  edge.copyPixels(sky, r, p);
  sky.scroll(1, 0);
  r := TRectangle.Create(0, 0, 1, 128);
  sky.copyPixels(edge, r, p);
  edge.dispose;
end;

procedure Frame(clip: TMovieClip; w, h: Double);
begin
  clip.lineStyle(2, $1B263B);
  clip.moveTo(0, 0);
  clip.lineTo(w, 0);
  clip.lineTo(w, h);
  clip.lineTo(0, h);
  clip.lineTo(0, 0);
end;

begin
  title := TTextField.Create(nil, 'title', _root.getNextHighestDepth, 16, 10, 450, 30);
  title.text := 'Bitmaps: embedded, tiled, generated, filtered';
  title.setTextFormat(TTextFormat.Create('_sans', 18, $1B263B, true));
  origin := TPoint.Create(0, 0);

  { the embedded bitmap as it is }
  tile := BitmapLoad('Tile');
  shown := TMovieClip.Create(nil, 'shown', _root.getNextHighestDepth);
  shown.attachBitmap(tile, 1);
  shown.X := 16;
  shown.Y := 50;

  { the same bitmap as a fill, tiled over a larger shape and turned a little }
  filled := TMovieClip.Create(nil, 'filled', _root.getNextHighestDepth);
  m := TMatrix.Create;
  m.scale(0.5, 0.5);
  m.rotate(0.3);
  filled.beginBitmapFill(tile, m, true, true);
  filled.moveTo(0, 0);
  filled.lineTo(180, 0);
  filled.lineTo(180, 128);
  filled.lineTo(0, 128);
  filled.endFill;
  Frame(filled, 180, 128);
  filled.X := 92;
  filled.Y := 50;

  { clouds from Perlin noise, drifting }
  clouds := TClouds.Create(nil, 'clouds', _root.getNextHighestDepth);
  clouds.Init;
  clouds.X := 284;
  clouds.Y := 50;

  { a copy of the tile with its colours transformed: red and green swapped for a sunset }
  tinted := tile.clone;
  area := tinted.rectangle;
  tinted.colorTransform(area, TColorTransform.Create(1, 0.4, 0.3, 1, 80, 0, 0, 0));
  tintedClip := TMovieClip.Create(nil, 'tinted', _root.getNextHighestDepth);
  tintedClip.attachBitmap(tinted, 1);
  tintedClip.X := 16;
  tintedClip.Y := 122;

  { random noise made two-coloured by a threshold }
  dots := TBitmapData.Create(256, 140, false, $FF000000);
  dots.noise(42, 0, 255, CHANNEL_RED, true);
  area := dots.rectangle;
  dots.threshold(dots, area, origin, '>', $FF999999, $FFE76F51, $FFFFFFFF, false);
  dots.threshold(dots, area, origin, '<=', $FF999999, $FF264653, $FFFFFFFF, false);
  dotsClip := TMovieClip.Create(nil, 'dots', _root.getNextHighestDepth);
  dotsClip.attachBitmap(dots, 1);
  Frame(dotsClip, 256, 140);
  dotsClip.X := 16;
  dotsClip.Y := 200;

  { a shape with a drop shadow, a glow and a bevel (drawn where the renderer runs filters) }
  badge := TMovieClip.Create(nil, 'badge', _root.getNextHighestDepth);
  badge.beginFill($2A9D8F);
  badge.moveTo(-60, -45);
  badge.lineTo(60, -45);
  badge.lineTo(60, 45);
  badge.lineTo(-60, 45);
  badge.endFill;
  badge.X := 380;
  badge.Y := 268;
  badge.filters := [TDropShadowFilter.Create(6, 45, $000000, 0.6, 8, 8),
    TGlowFilter.Create($E9C46A, 0.8, 12, 12, 2, 2, true), TBevelFilter.Create(4)];
  trace('bitmaps: tile ' + IntToStr(tile.width) + 'x' + IntToStr(tile.height) + ', sun ' +
    IntToHex(tile.getPixel(32, 32)));
end.
