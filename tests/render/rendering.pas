program Rendering;
{ What a renderer that draws the movie right draws, checked at the pixels listed in pixels.txt:
  a drop shadow, a blur, a blend mode, and a 32-bit bitmap whose left half is blue 200 at half
  alpha (halves.bmp, 40 x 40: left half blue 200 at alpha 128, right half opaque red) over
  green. A renderer without filters leaves white where the shadow and the blur's edge are, one
  without blend modes white where the difference is, and one that takes the bitmap's colours as
  not premultiplied draws its blue half too dark. }
{$FRAME_WIDTH 200} {$FRAME_HEIGHT 120} {$BACKGROUND $FFFFFF}
{$BITMAP Halves 'halves.bmp'}
uses Flash, FlashBitmap, FlashFilters;
var
  shadowed, blurred, under, over, ground, picture: TMovieClip;

procedure Box(clip: TMovieClip; colour: Integer; x, y, w, h: Double);
begin
  clip.beginFill(colour, 100);
  clip.moveTo(x, y);
  clip.lineTo(x + w, y);
  clip.lineTo(x + w, y + h);
  clip.lineTo(x, y + h);
  clip.endFill;
end;

begin
  { a hard black shadow 20 pixels away at 45 degrees }
  shadowed := TMovieClip.Create(nil, 'shadowed', 1);
  Box(shadowed, $0000FF, 10, 10, 40, 40);
  shadowed.filters := [TDropShadowFilter.Create(20, 45, $000000, 1, 0, 0)];
  { a red square blurred past its edges }
  blurred := TMovieClip.Create(nil, 'blurred', 2);
  Box(blurred, $FF0000, 80, 10, 40, 40);
  blurred.filters := [TBlurFilter.Create(16, 16, 2)];
  { white over yellow by difference: blue }
  under := TMovieClip.Create(nil, 'under', 3);
  Box(under, $FFFF00, 140, 10, 50, 40);
  over := TMovieClip.Create(nil, 'over', 4);
  Box(over, $FFFFFF, 150, 20, 30, 20);
  over.blendMode := 'difference';
  { the bitmap over green }
  ground := TMovieClip.Create(nil, 'ground', 5);
  Box(ground, $00FF00, 10, 70, 80, 40);
  picture := TMovieClip.Create(nil, 'picture', 6);
  picture.attachBitmap(BitmapLoad('Halves'), 1);
  picture.X := 30;
  picture.Y := 70;
  trace('drawn');
end.
