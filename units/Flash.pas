unit Flash;
{ The Flash Player's display classes: movie clips with their drawing API and events, the
  stage, colours, and the points and rectangles their methods exchange.

  Pascal names stand for the Player's names: a property such as X stands for the clip's _x.
  A default value on a parameter of a Player method only marks the argument as optional:
  when it is left out nothing is passed and the Player uses its own default.

  A new clip is made on a parent clip:
    clip := TMovieClip.Create(nil, 'ball', 1);         (on the main timeline)
    child := TMovieClip.Create(clip, 'shadow', 2);      (inside clip)
  Event properties take a method of the object that assigns them:
    onEnterFrame := Step;          (inside a method of a class derived from TMovieClip)
    clip.onPress := Clicked;       (inside a method of any other class)
    clip.onPress := nil;           (removes the handler)
  Filters (FlashFilters unit) are set as a list: clip.filters := [blur, shadow];
  A menu of one's own replaces the Player's context menu (right click) on a clip or the stage:
    menu := TContextMenu.Create;
    menu.hideBuiltInItems;
    item := TContextMenuItem.Create('Restart');
    item.onSelect := Restart;          (a method with two TObject parameters)
    list := menu.customItems;          (a TObjectList variable: an element is added by push)
    list.push(item);
    _root.menu := menu;

  Geometry (TPoint, TRectangle, TMatrix, TColorTransform, TTransform) is in the FlashGeom unit
  and bitmaps (TBitmapData) in FlashBitmap; both are used here, so a program that uses Flash
  may name them too. }

interface

uses FlashGeom, FlashBitmap, FlashData;

type
  { An event handler: a method without parameters of the object that assigns it. }
  TEvent = procedure of object;
  { A handler that receives an object: the object that had (or gets) the focus, the text
    field that changed, an information object... }
  TObjectEvent = procedure(sender: TObject) of object;
  { A handler told whether a load succeeded. }
  TSuccessEvent = procedure(success: Boolean) of object;
  { A handler that receives loaded text as it arrived (undefined when the load failed). }
  TDataEvent = procedure(data: String) of object;
  { A handler of a context menu's choice: the object the menu was opened on, and the item
    chosen (the menu for TContextMenu.onSelect). }
  TMenuEvent = procedure(target, item: TObject) of object;

  { A rectangle, as answered by getBounds and getRect, and as TPrintJob.addPage takes it. }
  TBounds = external class(Object)
    constructor Create;
    property xMin: Double;
    property xMax: Double;
    property yMin: Double;
    property yMax: Double;
  end;

  { A point in a clip's coordinates, for localToGlobal and globalToLocal (a TPoint of
    FlashGeom serves as well). }
  TFlashPoint = external class(Object)
    constructor Create;
    property x: Double;
    property y: Double;
  end;

  { One character of static text, as getTextRunInfo answers it. }
  TTextRun = external class(Object)
    { its index in the text }
    property indexInRun: Integer;
    property selected: Boolean;
    { the font's name, the colour ($RRGGBB) and the height in pixels }
    property font: String;
    property color: Integer;
    property height: Double;
    { the matrix that places the character (scale and skew a to d, translation tx, ty) }
    property matrix_a: Double;
    property matrix_b: Double;
    property matrix_c: Double;
    property matrix_d: Double;
    property matrix_tx: Double;
    property matrix_ty: Double;
    { the corners of its box, in the clip's coordinates: top left, top right, bottom right,
      bottom left }
    property corner0x: Double;
    property corner0y: Double;
    property corner1x: Double;
    property corner1y: Double;
    property corner2x: Double;
    property corner2y: Double;
    property corner3x: Double;
    property corner3y: Double;
  end;

  { The static text of a clip, as answered by getTextSnapshot. Indexes count characters
    from 0. }
  TTextSnapshot = external class(TextSnapshot)
    { the index of the first text at or after start, or -1 }
    function findText(start: Integer; text: String; caseSensitive: Boolean): Integer;
    { the count of characters }
    function getCount: Integer;
    { whether any character from first up to last is selected }
    function getSelected(first, last: Integer): Boolean;
    function getSelectedText(includeLineEndings: Boolean = false): String;
    function getText(first, last: Integer; includeLineEndings: Boolean = false): String;
    { the index of the character nearest x, y within maxDistance, or -1 }
    function hitTestTextNearPos(x, y: Double; maxDistance: Double = 0): Integer;
    procedure setSelectColor(color: Integer);
    procedure setSelected(first, last: Integer; selected: Boolean);
    { a description of every character from first up to, not including, last }
    function getTextRunInfo(first, last: Integer): array of TTextRun;
  end;

  { Which of the Player's own items a context menu shows (all of them when new). }
  TContextMenuBuiltIns = external class(Object)
    property forward_back: Boolean;
    property loop: Boolean;
    property play: Boolean;
    property print: Boolean;
    property quality: Boolean;
    property rewind: Boolean;
    property save: Boolean;
    property zoom: Boolean;
  end;

  { An item of a context menu of one's own. }
  TContextMenuItem = external class(ContextMenuItem)
    constructor Create(caption: String);
    property caption: String;
    { whether the item can be chosen (it shows greyed when not) and whether it shows }
    property enabled: Boolean;
    property visible: Boolean;
    { whether a line separates it from the item above }
    property separatorBefore: Boolean;
    function copy: TContextMenuItem;
    { the item was chosen }
    property onSelect: TMenuEvent;
  end;

  { The context menu of a clip, a text field or the stage (_root.menu), with items of one's
    own (TContextMenuItem objects in customItems, at most 15) after the Player's. }
  TContextMenu = external class(ContextMenu)
    constructor Create;
    property builtInItems: TContextMenuBuiltIns;
    property customItems: TObjectList;
    { hides the Player's items but Settings and About }
    procedure hideBuiltInItems;
    function copy: TContextMenu;
    { the menu is about to open }
    property onSelect: TMenuEvent;
  end;

  TMovieClip = external class(MovieClip)
    { A new empty clip inside parent (the main timeline when parent is nil), at depth. }
    constructor Create(parent: TMovieClip; name: String; depth: Integer)
      as parent.createEmptyMovieClip;

    { place and look }
    property X: Double as _x;
    property Y: Double as _y;
    property XScale: Double as _xscale;
    property YScale: Double as _yscale;
    property Width: Double as _width;
    property Height: Double as _height;
    { degrees, clockwise }
    property Rotation: Double as _rotation;
    { 0 (transparent) to 100 }
    property Alpha: Double as _alpha;
    property Visible: Boolean as _visible;
    property Name: String as _name;
    property Parent: TMovieClip as _parent;
    { the clip's path, such as /box/child }
    property Target: String as _target;
    property MouseX: Double as _xmouse;
    property MouseY: Double as _ymouse;
    { the path of the clip under this one when a drag ended }
    property DropTarget: String as _droptarget;
    { the address the clip's movie was loaded from }
    property Url: String as _url;
    { 'LOW', 'MEDIUM', 'HIGH' or 'BEST', for the whole movie }
    property Quality: String as _quality;
    { whether a focused clip shows a yellow rectangle }
    property FocusRect: Boolean as _focusrect;
    { seconds of streaming sound buffered before it plays }
    property SoundBufTime: Integer as _soundbuftime;
    { whether _root inside a movie loaded into this clip means this clip }
    property LockRoot: Boolean as _lockroot;
    { whether button events (onPress...) reach the clip }
    property enabled: Boolean;
    property useHandCursor: Boolean;
    property buttonMode: Boolean as useHandCursor;
    { whether the clip is drawn once into a bitmap and reused while it only moves }
    property cacheAsBitmap: Boolean;
    { 'normal', 'layer', 'multiply', 'screen', 'lighten', 'darken', 'difference', 'add',
      'subtract', 'invert', 'alpha', 'erase', 'overlay' or 'hardlight' }
    property blendMode: String;
    { the filters (FlashFilters unit); reading answers a copy, so assign a whole new list }
    property filters: array of TObject;
    { the clip's matrix and colour transform; assign a changed copy to change the clip }
    property transform: TTransform;
    { the part of the clip that is shown, scrolled to its x, y; nil shows all of it }
    property scrollRect: TRectangle;
    { the part that stretches when the clip is scaled (corners keep their size); nil when unset
      (Ruffle keeps it without using it) }
    property scale9Grid: TRectangle;
    { a colour $RRGGBB the clip is drawn on (as an opaque bitmap), nil when unset }
    property opaqueBackground: Integer;
    { another clip that reacts to the mouse for this one, nil when unset }
    property hitArea: TMovieClip;
    { whether the clip can take the keyboard focus; nil (undefined) when unset }
    property focusEnabled: Boolean;
    { Tab key order: whether the clip and its children take part, and its place }
    property tabEnabled: Boolean;
    property tabChildren: Boolean;
    property tabIndex: Integer;
    { whether the clip takes button events that start on another clip }
    property trackAsMenu: Boolean;
    { the menu of a right click on the clip (on the stage for _root); nil: the Player's }
    property menu: TContextMenu;

    { depth and lifetime }
    function getNextHighestDepth: Integer;
    function getDepth: Integer;
    procedure swapDepths(depth: Integer);
    procedure swapWith(other: TMovieClip) as swapDepths;
    function getInstanceAtDepth(depth: Integer): TMovieClip;
    function duplicateMovieClip(name: String; depth: Integer): TMovieClip;
    { a new instance of the library symbol exported as id }
    function attachMovie(id: String; name: String; depth: Integer): TMovieClip;
    procedure removeMovieClip;

    { the timeline }
    property CurrentFrame: Integer as _currentframe;
    property TotalFrames: Integer as _totalframes;
    property FramesLoaded: Integer as _framesloaded;
    procedure play;
    procedure stop;
    procedure gotoAndPlay(frame: Integer);
    procedure gotoAndStop(frame: Integer);
    procedure gotoLabelAndPlay(frameLabel: String) as gotoAndPlay;
    procedure gotoLabelAndStop(frameLabel: String) as gotoAndStop;
    procedure nextFrame;
    procedure prevFrame;

    { loading }
    { loads a movie or image (JPEG, PNG, GIF, SWF) from url into this clip, replacing it;
      method 'GET' or 'POST' sends the clip's variables }
    procedure loadMovie(url: String; method: String = '');
    procedure unloadMovie;
    { loads name=value pairs from url as variables of the clip }
    procedure loadVariables(url: String; method: String = '');
    { opens url in a browser window ('_self', '_blank', ...) }
    procedure getURL(url: String; window: String = ''; method: String = '');
    function getBytesLoaded: Integer;
    function getBytesTotal: Integer;
    { the version of the movie the clip comes from }
    function getSWFVersion: Integer;
    function getTextSnapshot: TTextSnapshot;

    { drawing }
    procedure clear;
    { thickness 0 is a hairline; capsStyle 'round', 'square' or 'none'; jointStyle 'round',
      'bevel' or 'miter'; scaleMode 'normal', 'none', 'vertical' or 'horizontal' }
    procedure lineStyle(thickness: Double = 0; color: Integer = 0; alpha: Double = 100;
      pixelHinting: Boolean = false; scaleMode: String = ''; capsStyle: String = '';
      jointStyle: String = ''; miterLimit: Double = 3);
    { a gradient for the lines drawn next (after lineStyle), as beginGradientFill }
    procedure lineGradientStyle(fillType: String; colors: array of Integer;
      alphas: array of Double; ratios: array of Integer; matrix: TMatrix = nil;
      spreadMethod: String = ''; interpolationMethod: String = '';
      focalPointRatio: Double = 0);
    procedure beginFill(color: Integer; alpha: Double = 100);
    { fillType 'linear' or 'radial'; colors $RRGGBB, alphas 0 to 100 and ratios 0 to 255,
      one each per colour; the matrix places the gradient (TMatrix.createGradientBox);
      spreadMethod 'pad', 'reflect' or 'repeat'; interpolationMethod 'RGB' or 'linearRGB' }
    procedure beginGradientFill(fillType: String; colors: array of Integer;
      alphas: array of Double; ratios: array of Integer; matrix: TMatrix = nil;
      spreadMethod: String = ''; interpolationMethod: String = '';
      focalPointRatio: Double = 0);
    { a fill with the pixels of a bitmap, placed by matrix, tiled unless repeating is false }
    procedure beginBitmapFill(bitmap: TBitmapData; matrix: TMatrix = nil;
      repeating: Boolean = true; smoothing: Boolean = false);
    procedure moveTo(x, y: Double);
    procedure lineTo(x, y: Double);
    procedure curveTo(controlX, controlY, anchorX, anchorY: Double);
    procedure endFill;
    { shows a bitmap in the clip at depth; pixelSnapping 'auto', 'always' or 'never' }
    procedure attachBitmap(bitmap: TBitmapData; depth: Integer; pixelSnapping: String = '';
      smoothing: Boolean = false);
    { plays the sound of a microphone or a net stream through the clip }
    procedure attachAudio(source: TObject);

    { geometry }
    function hitTest(x, y: Double; shapeFlag: Boolean = false): Boolean;
    function hitTestClip(other: TMovieClip): Boolean as hitTest;
    { the bounds in the coordinates of space, strokes included }
    function getBounds(space: TMovieClip): TBounds;
    { the bounds without strokes }
    function getRect(space: TMovieClip): TBounds;
    procedure localToGlobal(point: TFlashPoint);
    procedure globalToLocal(point: TFlashPoint);
    { shows the clip only where mask (another clip) is; nil removes the mask }
    procedure setMask(mask: TMovieClip);
    { the clip follows the mouse, its centre on the pointer with lockCenter, within the
      rectangle left, top, right, bottom of the parent's coordinates when given }
    procedure startDrag(lockCenter: Boolean = false; left: Double = 0; top: Double = 0;
      right: Double = 0; bottom: Double = 0);
    procedure stopDrag;

    { events }
    property onEnterFrame: TEvent;
    { the clip appeared on the stage / was removed from it }
    property onLoad: TEvent;
    property onUnload: TEvent;
    { variables loaded by loadVariables (or a movie by loadMovie) have arrived }
    property onData: TEvent;
    property onPress: TEvent;
    property onRelease: TEvent;
    property onReleaseOutside: TEvent;
    property onRollOver: TEvent;
    property onRollOut: TEvent;
    property onDragOver: TEvent;
    property onDragOut: TEvent;
    property onMouseDown: TEvent;
    property onMouseUp: TEvent;
    property onMouseMove: TEvent;
    property onKeyDown: TEvent;
    property onKeyUp: TEvent;
    property onSetFocus: TObjectEvent;
    property onKillFocus: TObjectEvent;
  end;

  { The stage: the size of the Player's display area and how the movie fits it. }
  TStage = external class(Stage)
    { the display area in pixels (the movie's size unless scaleMode is 'noScale'; read only) }
    property width: Integer;
    property height: Integer;
    { 'showAll', 'exactFit', 'noBorder' or 'noScale' }
    property scaleMode: String;
    { where the movie sits: '' (centre), 'T', 'B', 'L', 'R', 'TL', 'TR', 'BL' or 'BR' }
    property align: String;
    { whether the Player's context menu shows all its items }
    property showMenu: Boolean;
    { 'normal' or 'fullScreen' (full screen only after a click or key press) }
    property displayState: String;
    { a listener's methods onResize and onFullScreen are called }
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;
  end;

  { The colour transform of a clip as Color.getTransform answers it and setTransform takes it:
    multipliers ra, ga, ba, aa in percent (-100 to 100) and offsets rb, gb, bb, ab (-255 to 255). }
  TColorInfo = external class(Object)
    constructor Create;
    property ra: Double;
    property rb: Double;
    property ga: Double;
    property gb: Double;
    property ba: Double;
    property bb: Double;
    property aa: Double;
    property ab: Double;
  end;

  { A colour transform of a clip's colour, the Player's Color class (TTransform in FlashGeom
    does the same and more). }
  TColor = external class(Color)
    constructor Create(target: TMovieClip);
    { tints the whole clip with color $RRGGBB }
    procedure setRGB(color: Integer);
    function getRGB: Integer;
    procedure setTransform(info: TColorInfo);
    function getTransform: TColorInfo;
  end;

  { How addPage prints: printAsBitmap prints the clip as a bitmap (for alpha and colour
    effects) instead of as vectors. }
  TPrintOptions = external class(Object)
    constructor Create;
    property printAsBitmap: Boolean;
  end;

  { A print of clips, page by page, after the user has agreed in the print dialog. Sizes are
    in points (1/72 inch). }
  TPrintJob = external class(PrintJob)
    constructor Create;
    { opens the print dialog; false when the user cancels }
    function start: Boolean;
    { a page of target's frame (its current one when left out, from 1), the part printArea
      of it (all of it when nil) }
    function addPage(target: TMovieClip; printArea: TBounds = nil;
      options: TPrintOptions = nil; frame: Integer = 0): Boolean;
    { prints the pages added }
    procedure send;
    property paperWidth: Integer;
    property paperHeight: Integer;
    property pageWidth: Integer;
    property pageHeight: Integer;
    { 'portrait' or 'landscape' }
    property orientation: String;
  end;

var
  { The movie's main timeline. }
  _root: TMovieClip;
  { The one stage of the Player. }
  Stage: TStage;

implementation
end.
