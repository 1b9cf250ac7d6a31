unit Flash;
{ The Flash Player's display classes: movie clips with their drawing API and events, the
  stage, and the points and rectangles their methods exchange.

  Pascal names stand for the Player's names: a property such as X stands for the clip's _x.
  A default value on a parameter of a Player method only marks the argument as optional:
  when it is left out nothing is passed and the Player uses its own default.

  A new clip is made on a parent clip:
    clip := TMovieClip.Create(nil, 'ball', 1);         (on the main timeline)
    child := TMovieClip.Create(clip, 'shadow', 2);      (inside clip)
  Event properties take a method of the object that assigns them:
    onEnterFrame := Step;          (inside a method of a class derived from TMovieClip)
    clip.onPress := Clicked;       (inside a method of any other class)
    clip.onPress := nil;           (removes the handler) }

interface

type
  { An event handler: a method without parameters of the object that assigns it. }
  TEvent = procedure of object;

  { A rectangle, as answered by getBounds. }
  TBounds = external class(Object)
    property xMin: Double;
    property xMax: Double;
    property yMin: Double;
    property yMax: Double;
  end;

  { A point in a clip's coordinates, for localToGlobal and globalToLocal. }
  TFlashPoint = external class(Object)
    constructor Create;
    property x: Double;
    property y: Double;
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
    property Rotation: Double as _rotation;
    property Alpha: Double as _alpha;
    property Visible: Boolean as _visible;
    property Name: String as _name;
    property Parent: TMovieClip as _parent;
    property Target: String as _target;
    property MouseX: Double as _xmouse;
    property MouseY: Double as _ymouse;
    property DropTarget: String as _droptarget;
    property enabled: Boolean;
    property useHandCursor: Boolean;
    property buttonMode: Boolean as useHandCursor;
    property cacheAsBitmap: Boolean;
    property blendMode: String;

    { depth and lifetime }
    function getNextHighestDepth: Integer;
    function getDepth: Integer;
    procedure swapDepths(depth: Integer);
    procedure swapWith(other: TMovieClip) as swapDepths;
    function getInstanceAtDepth(depth: Integer): TMovieClip;
    function duplicateMovieClip(name: String; depth: Integer): TMovieClip;
    function attachMovie(id: String; name: String; depth: Integer): TMovieClip;
    procedure removeMovieClip;

    { the timeline }
    property CurrentFrame: Integer as _currentframe;
    property TotalFrames: Integer as _totalframes;
    procedure play;
    procedure stop;
    procedure gotoAndPlay(frame: Integer);
    procedure gotoAndStop(frame: Integer);
    procedure gotoLabelAndPlay(frameLabel: String) as gotoAndPlay;
    procedure gotoLabelAndStop(frameLabel: String) as gotoAndStop;
    procedure nextFrame;
    procedure prevFrame;

    { drawing }
    procedure clear;
    procedure lineStyle(thickness: Double = 0; color: Integer = 0; alpha: Double = 100);
    procedure beginFill(color: Integer; alpha: Double = 100);
    procedure moveTo(x, y: Double);
    procedure lineTo(x, y: Double);
    procedure curveTo(controlX, controlY, anchorX, anchorY: Double);
    procedure endFill;

    { geometry }
    function hitTest(x, y: Double; shapeFlag: Boolean = false): Boolean;
    function hitTestClip(other: TMovieClip): Boolean as hitTest;
    function getBounds(space: TMovieClip): TBounds;
    procedure localToGlobal(point: TFlashPoint);
    procedure globalToLocal(point: TFlashPoint);
    procedure setMask(mask: TMovieClip);
    procedure startDrag(lockCenter: Boolean = false);
    procedure stopDrag;

    { events }
    property onEnterFrame: TEvent;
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
    property onSetFocus: TEvent;
    property onKillFocus: TEvent;
    property onUnload: TEvent;
  end;

  { The stage: the size of the Player's display area and how the movie fits it. }
  TStage = external class(Stage)
    property width: Integer;
    property height: Integer;
    property scaleMode: String;
    property align: String;
    property showMenu: Boolean;
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;
  end;

  { A colour transform of a clip's colour, the Player's Color class. }
  TColor = external class(Color)
    constructor Create(target: TMovieClip);
    procedure setRGB(color: Integer);
    function getRGB: Integer;
  end;

var
  { The movie's main timeline. }
  _root: TMovieClip;
  { The one stage of the Player. }
  Stage: TStage;

implementation
end.
