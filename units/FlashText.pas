unit FlashText;
{ Text on the stage: text fields made on a clip and the formats that style them.

    label := TTextField.Create(nil, 'label', 1, 10, 10, 200, 24);
    label.text := 'Hello';
    format := TTextFormat.Create('Arial', 18, $336699);
    label.setTextFormat(format);

  Defaults of Player methods only mark arguments as optional (see the Flash unit). }

interface

uses Flash;

type
  TTextFormat = external class(TextFormat)
    { Every argument may be left out: TTextFormat.Create() is a format with nothing set. }
    constructor Create(font: String = ''; size: Integer = 0; color: Integer = 0;
      bold: Boolean = false; italic: Boolean = false; underline: Boolean = false);
    property font: String;
    property size: Integer;
    property color: Integer;
    property bold: Boolean;
    property italic: Boolean;
    property underline: Boolean;
    { 'left', 'center', 'right' or 'justify' }
    property align: String;
    property leftMargin: Integer;
    property rightMargin: Integer;
    property indent: Integer;
    property leading: Integer;
    property url: String;
    property target: String;
  end;

  TTextField = external class(TextField)
    { A new text field inside parent (the main timeline when parent is nil). }
    constructor Create(parent: TMovieClip; name: String; depth: Integer;
      x, y, width, height: Double) as parent.createTextField;

    property text: String;
    property htmlText: String;
    property html: Boolean;
    property TextLength: Integer as length;
    property textColor: Integer;
    property background: Boolean;
    property backgroundColor: Integer;
    property border: Boolean;
    property borderColor: Integer;
    { 'none', 'left', 'center' or 'right' }
    property autoSize: String;
    property multiline: Boolean;
    property wordWrap: Boolean;
    property selectable: Boolean;
    { 'dynamic' or 'input' }
    property FieldType: String as type;
    property maxChars: Integer;
    property password: Boolean;
    property embedFonts: Boolean;
    property textWidth: Double;
    property textHeight: Double;
    property scroll: Integer;
    property maxscroll: Integer;

    property X: Double as _x;
    property Y: Double as _y;
    property Width: Double as _width;
    property Height: Double as _height;
    property Rotation: Double as _rotation;
    property Alpha: Double as _alpha;
    property Visible: Boolean as _visible;
    property Name: String as _name;
    property Parent: TMovieClip as _parent;

    procedure setTextFormat(format: TTextFormat);
    procedure setRangeFormat(first, last: Integer; format: TTextFormat) as setTextFormat;
    function getTextFormat: TTextFormat;
    procedure setNewTextFormat(format: TTextFormat);
    function getNewTextFormat: TTextFormat;
    procedure replaceSel(text: String);
    procedure removeTextField;

    property onChanged: TEvent;
    property onSetFocus: TEvent;
    property onKillFocus: TEvent;
    property onScroller: TEvent;
  end;

implementation
end.
