unit FlashFilters;
{ The bitmap filters of the Player's flash.filters package (Flash Player 8 and later), for a
  clip's filters property (Flash unit) and BitmapData.applyFilter (FlashBitmap unit).

    shadow := TDropShadowFilter.Create(4, 45, $000000, 0.5);
    clip.filters := [shadow];          (the list is copied: assign a new list to change it)

  A constructor argument with a default may be left out, and the filter has the Player's
  default then; the arrays of gradients and matrices must be given.
  Angles are in degrees, alphas 0 to 1, blur sizes in pixels, quality 1 (low) to 3 (high).
  Defaults of Player methods only mark arguments as optional (see the Flash unit). }

interface

uses FlashBitmap, FlashGeom;

type
  { A blur of blurX by blurY pixels. }
  TBlurFilter = external class(flash.filters.BlurFilter)
    constructor Create(blurX: Double = 4; blurY: Double = 4; quality: Integer = 1);
    property blurX: Double;
    property blurY: Double;
    property quality: Integer;
    function clone: TBlurFilter;
  end;

  { A shadow of color cast distance pixels away in the direction angle. }
  TDropShadowFilter = external class(flash.filters.DropShadowFilter)
    constructor Create(distance: Double = 4; angle: Double = 45; color: Integer = 0;
      alpha: Double = 1; blurX: Double = 4; blurY: Double = 4; strength: Double = 1;
      quality: Integer = 1; inner: Boolean = false; knockout: Boolean = false;
      hideObject: Boolean = false);
    property distance: Double;
    property angle: Double;
    property color: Integer;
    property alpha: Double;
    property blurX: Double;
    property blurY: Double;
    { how strongly the shadow is imprinted, 0 to 255 }
    property strength: Double;
    property quality: Integer;
    { a shadow inside the object's edges }
    property inner: Boolean;
    { the object itself becomes transparent, showing the background through its shadow }
    property knockout: Boolean;
    { only the shadow is drawn }
    property hideObject: Boolean;
    function clone: TDropShadowFilter;
  end;

  { A glow of color around (or, inner, inside) the object's edges. }
  TGlowFilter = external class(flash.filters.GlowFilter)
    constructor Create(color: Integer = $FF0000; alpha: Double = 1; blurX: Double = 6;
      blurY: Double = 6; strength: Double = 2; quality: Integer = 1; inner: Boolean = false;
      knockout: Boolean = false);
    property color: Integer;
    property alpha: Double;
    property blurX: Double;
    property blurY: Double;
    property strength: Double;
    property quality: Integer;
    property inner: Boolean;
    property knockout: Boolean;
    function clone: TGlowFilter;
  end;

  { A bevel: a highlight and a shadow on opposite edges, making the object look raised. }
  TBevelFilter = external class(flash.filters.BevelFilter)
    constructor Create(distance: Double = 4; angle: Double = 45; highlightColor: Integer = $FFFFFF;
      highlightAlpha: Double = 1; shadowColor: Integer = 0; shadowAlpha: Double = 1;
      blurX: Double = 4; blurY: Double = 4; strength: Double = 1; quality: Integer = 1;
      bevelType: String = 'inner'; knockout: Boolean = false);
    property distance: Double;
    property angle: Double;
    property highlightColor: Integer;
    property highlightAlpha: Double;
    property shadowColor: Integer;
    property shadowAlpha: Double;
    property blurX: Double;
    property blurY: Double;
    property strength: Double;
    property quality: Integer;
    { 'inner', 'outer' or 'full' }
    property type: String;
    property knockout: Boolean;
    function clone: TBevelFilter;
  end;

  { A glow whose colour runs through a gradient (colors, alphas 0 to 1, ratios 0 to 255). }
  TGradientGlowFilter = external class(flash.filters.GradientGlowFilter)
    constructor Create(distance, angle: Double; colors: array of Integer;
      alphas: array of Double; ratios: array of Integer; blurX: Double = 4;
      blurY: Double = 4; strength: Double = 1; quality: Integer = 1; glowType: String = 'inner';
      knockout: Boolean = false);
    property distance: Double;
    property angle: Double;
    property colors: array of Integer;
    property alphas: array of Double;
    property ratios: array of Integer;
    property blurX: Double;
    property blurY: Double;
    property strength: Double;
    property quality: Integer;
    { 'inner', 'outer' or 'full' }
    property type: String;
    property knockout: Boolean;
    function clone: TGradientGlowFilter;
  end;

  { A bevel whose colours run through a gradient, as TGradientGlowFilter. }
  TGradientBevelFilter = external class(flash.filters.GradientBevelFilter)
    constructor Create(distance, angle: Double; colors: array of Integer;
      alphas: array of Double; ratios: array of Integer; blurX: Double = 4;
      blurY: Double = 4; strength: Double = 1; quality: Integer = 1; bevelType: String = 'inner';
      knockout: Boolean = false);
    property distance: Double;
    property angle: Double;
    property colors: array of Integer;
    property alphas: array of Double;
    property ratios: array of Integer;
    property blurX: Double;
    property blurY: Double;
    property strength: Double;
    property quality: Integer;
    property type: String;
    property knockout: Boolean;
    function clone: TGradientBevelFilter;
  end;

  { A colour matrix: 20 numbers, 4 rows of 5 (red, green, blue, alpha, offset), giving each
    channel from the others. }
  TColorMatrixFilter = external class(flash.filters.ColorMatrixFilter)
    constructor Create(matrix: array of Double);
    property matrix: array of Double;
    function clone: TColorMatrixFilter;
  end;

  { A convolution: each pixel from its matrixX by matrixY neighbours, weighted by matrix,
    divided by divisor, plus bias. }
  TConvolutionFilter = external class(flash.filters.ConvolutionFilter)
    constructor Create(matrixX, matrixY: Integer; matrix: array of Double;
      divisor: Double = 1; bias: Double = 0; preserveAlpha: Boolean = true;
      clamp: Boolean = true; color: Integer = 0; alpha: Double = 0);
    property matrixX: Integer;
    property matrixY: Integer;
    property matrix: array of Double;
    property divisor: Double;
    property bias: Double;
    property preserveAlpha: Boolean;
    { edge pixels are repeated (true) or taken as color with alpha (false) }
    property clamp: Boolean;
    property color: Integer;
    property alpha: Double;
    function clone: TConvolutionFilter;
  end;

  { Moves each pixel by the colour of the matching pixel of a map bitmap. }
  TDisplacementMapFilter = external class(flash.filters.DisplacementMapFilter)
    constructor Create(mapBitmap: TBitmapData = nil; mapPoint: TPoint = nil;
      componentX: Integer = 0; componentY: Integer = 0; scaleX: Double = 0; scaleY: Double = 0;
      mode: String = 'wrap'; color: Integer = 0; alpha: Double = 0);
    property mapBitmap: TBitmapData;
    property mapPoint: TPoint;
    { the channel (CHANNEL_ of FlashBitmap) that moves pixels across and down }
    property componentX: Integer;
    property componentY: Integer;
    property scaleX: Double;
    property scaleY: Double;
    { 'wrap', 'clamp', 'ignore' or 'color' }
    property mode: String;
    property color: Integer;
    property alpha: Double;
    function clone: TDisplacementMapFilter;
  end;

implementation
end.
