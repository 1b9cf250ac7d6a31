program UnitBitmap;
{ The FlashBitmap and FlashFilters units: a bitmap filled, drawn on, copied, thresholded and
  shown on a clip; filters set on a clip and run over a bitmap. }
uses Flash, FlashGeom, FlashBitmap, FlashFilters, StrUtils;

var
  bmp, copy2: TBitmapData;
  clip: TMovieClip;
  blur: TBlurFilter;
  shadow: TDropShadowFilter;
  glow: TGlowFilter;
  bevel: TBevelFilter;
  gray: TColorMatrixFilter;
  sharpen: TConvolutionFilter;
  list: array of TObject;
  changed: Integer;
  whole: TRectangle;
  origin: TPoint;

function Hex(c: Integer): String;
begin
  Result := IntToHex(c, 6);
end;

begin
  bmp := TBitmapData.Create(40, 30, false, $FF336699);
  trace('bitmap ' + IntToStr(bmp.width) + 'x' + IntToStr(bmp.height) + ' ' +
    bmp.rectangle.toString + ' transparent ' + BoolToStr(bmp.transparent));
  trace('pixel ' + Hex(bmp.getPixel(0, 0)));
  bmp.fillRect(TRectangle.Create(10, 10, 10, 10), $FFFF0000);
  trace('filled ' + Hex(bmp.getPixel(15, 15)) + ' outside ' + Hex(bmp.getPixel(5, 5)));
  bmp.setPixel(1, 1, $00FF00);
  trace('set ' + Hex(bmp.getPixel(1, 1)));
  copy2 := TBitmapData.Create(40, 30, false, 0);
  copy2.copyPixels(bmp, TRectangle.Create(10, 10, 10, 10), TPoint.Create(0, 0));
  trace('copied ' + Hex(copy2.getPixel(5, 5)) + ' ' + Hex(copy2.getPixel(15, 15)));
  whole := copy2.rectangle;
  origin := TPoint.Create(0, 0);
  changed := copy2.threshold(copy2, whole, origin, '==', $FFFF0000,
    $FF0000FF);
  trace('threshold changed ' + IntToStr(changed) + ' now ' + Hex(copy2.getPixel(5, 5)));
  copy2.noise(1, 0, 255, CHANNEL_RED, false);
  if copy2.getPixel(20, 20) and $00FFFF = 0 then trace('noise in red only');
  copy2.perlinNoise(20, 20, 2, 7, false, true, CHANNEL_BLUE, false);
  if copy2.getPixel(20, 20) and $FFFF00 = 0 then trace('perlin noise in blue only');
  clip := TMovieClip.Create(nil, 'pic', 1);
  clip.attachBitmap(bmp, 1);
  clip.X := 20;
  clip.Y := 20;
  trace('clip ' + FloatToStr(clip.Width) + 'x' + FloatToStr(clip.Height));

  blur := TBlurFilter.Create(8, 8, 2);
  shadow := TDropShadowFilter.Create(4, 45, $000000, 1);
  glow := TGlowFilter.Create($FFCC00);
  bevel := TBevelFilter.Create;
  bevel.type := 'outer';
  gray := TColorMatrixFilter.Create([0.3, 0.59, 0.11, 0, 0, 0.3, 0.59, 0.11, 0, 0,
    0.3, 0.59, 0.11, 0, 0, 0, 0, 0, 1, 0]);
  sharpen := TConvolutionFilter.Create(3, 3, [0, -1, 0, -1, 5, -1, 0, -1, 0]);
  clip.filters := [blur, shadow, glow, bevel];
  list := clip.filters;
  trace('filters ' + IntToStr(Length(list)));
  trace('blur ' + FloatToStr(blur.blurX) + ' quality ' + IntToStr(blur.quality) +
    ', shadow alpha ' + FloatToStr(shadow.alpha) + ', glow ' + Hex(glow.color) +
    ', bevel ' + bevel.type);
  bmp.applyFilter(bmp, whole, origin, gray);
  trace('gray filter of ' + IntToStr(Length(gray.matrix)) + ' numbers applied');
  bmp.applyFilter(bmp, whole, origin, sharpen);
  trace('sharpened matrix ' + IntToStr(sharpen.matrixX) + 'x' + IntToStr(sharpen.matrixY) +
    ' divisor ' + FloatToStr(sharpen.divisor));
  clip.filters := [];
  list := clip.filters;
  trace('filters ' + IntToStr(Length(list)));
  bmp.dispose;
  trace('disposed');
end.
