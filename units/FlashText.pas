unit FlashText;
{ Text on the stage: text fields made on a clip, the formats and style sheets that style them,
  and the selection (the keyboard focus and the selected text).

    label := TTextField.Create(nil, 'label', 1, 10, 10, 200, 24);
    label.text := 'Hello';
    format := TTextFormat.Create('Arial', 18, $336699);
    label.setTextFormat(format);
    Selection.setFocus(label);

  Defaults of Player methods only mark arguments as optional (see the Flash unit). A text
  field's length is TextLength and its type FieldType here (LENGTH and TYPE are words of the
  language). Ruffle, the player the tests use, has no TextField.getFontList: FontList answers
  undefined there. }

interface

uses Flash, FlashData;

type
  TTextFormat = external class(TextFormat)
    { Every argument may be left out: TTextFormat.Create() is a format with nothing set. }
    constructor Create(font: String = ''; size: Integer = 0; color: Integer = 0;
      bold: Boolean = false; italic: Boolean = false; underline: Boolean = false;
      url: String = ''; target: String = ''; align: String = ''; leftMargin: Integer = 0;
      rightMargin: Integer = 0; indent: Integer = 0; leading: Integer = 0);
    { a font name, or '_sans', '_serif', '_typewriter' }
    property font: String;
    { points }
    property size: Integer;
    { $RRGGBB }
    property color: Integer;
    property bold: Boolean;
    property italic: Boolean;
    property underline: Boolean;
    { 'left', 'center', 'right' or 'justify' }
    property align: String;
    { pixels }
    property leftMargin: Integer;
    property rightMargin: Integer;
    { the indent of the first line of a paragraph }
    property indent: Integer;
    { the indent of every line of a paragraph }
    property blockIndent: Integer;
    { extra space between lines }
    property leading: Integer;
    { extra space between letters }
    property letterSpacing: Double;
    { whether pairs of letters are kerned (embedded fonts) }
    property kerning: Boolean;
    { whether paragraphs are bulleted }
    property bullet: Boolean;
    { the tab stops in pixels }
    property tabStops: array of Integer;
    { a link: the text is clickable and opens url in the window target }
    property url: String;
    property target: String;
    { the size that text takes in this format (width, height, ascent, descent, textFieldWidth,
      textFieldHeight), lines wrapped at width when given }
    function getTextExtent(text: String; width: Integer = 0): TObject;
  end;

  { A CSS style sheet for html text fields, TextField.StyleSheet. }
  TStyleSheet = external class(TextField.StyleSheet)
    constructor Create;
    { reads CSS text such as: h1 (font-size: 24px; color: #336699;) in braces; false on failure }
    function parseCSS(css: String): Boolean;
    { loads a CSS file; onLoad tells when it has arrived }
    procedure load(url: String);
    { the style of a selector, as an object with its properties (fontSize, color...) }
    function getStyle(name: String): TObject;
    procedure setStyle(name: String; style: TObject);
    function getStyleNames: TStringList;
    { the text format that a style object stands for }
    function transform(style: TObject): TTextFormat;
    { removes every style }
    procedure clear;
    property onLoad: TSuccessEvent;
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
    { the characters an input field accepts, such as 'A-Z 0-9' ('^' excludes); nil: all }
    property restrict: String;
    { whether html text collapses runs of blanks and line breaks }
    property condenseWhite: Boolean;
    { styles html text (set before htmlText) }
    property styleSheet: TStyleSheet;
    property embedFonts: Boolean;
    { 'normal' or 'advanced' }
    property antiAliasType: String;
    { 'none', 'pixel' or 'subpixel' (advanced anti-aliasing) }
    property gridFitType: String;
    { -400 to 400 (advanced anti-aliasing) }
    property sharpness: Double;
    { -200 to 200 (advanced anti-aliasing) }
    property thickness: Double;
    property textWidth: Double;
    property textHeight: Double;
    { the first line shown (from 1), the largest it can be, and the last line shown }
    property scroll: Integer;
    property maxscroll: Integer;
    property bottomScroll: Integer;
    { the horizontal scroll in pixels and the largest it can be }
    property hscroll: Integer;
    property maxhscroll: Integer;
    property mouseWheelEnabled: Boolean;
    { the filters (FlashFilters unit), as for clips }
    property filters: array of TObject;
    property tabEnabled: Boolean;
    property tabIndex: Integer;
    { the variable whose value the field shows }
    property variable: String;
    { the menu of a right click on the field; nil: the Player's }
    property menu: TContextMenu;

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

    { formats the whole text }
    procedure setTextFormat(format: TTextFormat);
    { formats the character at index }
    procedure setCharFormat(index: Integer; format: TTextFormat) as setTextFormat;
    { formats the characters from first up to, not including, last }
    procedure setRangeFormat(first, last: Integer; format: TTextFormat) as setTextFormat;
    { the format of the whole text (properties that vary are nil) }
    function getTextFormat: TTextFormat;
    function getCharFormat(index: Integer): TTextFormat as getTextFormat;
    function getRangeFormat(first, last: Integer): TTextFormat as getTextFormat;
    { the format of text typed or assigned from now on }
    procedure setNewTextFormat(format: TTextFormat);
    function getNewTextFormat: TTextFormat;
    { replaces the selection (the caret when nothing is selected) with text }
    procedure replaceSel(text: String);
    { replaces the characters from first up to, not including, last with text }
    procedure replaceText(first, last: Integer; text: String);
    function getDepth: Integer;
    procedure removeTextField;
    { a listener's methods onChanged and onScroller are called }
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;

    property onChanged: TObjectEvent;
    property onSetFocus: TObjectEvent;
    property onKillFocus: TObjectEvent;
    property onScroller: TObjectEvent;
  end;

  { The keyboard focus and the selected text; Selection is the one object. Indexes count
    from 0; -1 when no text field has the focus. }
  TSelection = external class(Selection)
    function getBeginIndex: Integer;
    function getEndIndex: Integer;
    function getCaretIndex: Integer;
    { the path of the object that has the focus, or nil }
    function getFocus: String;
    { gives the focus to a text field, button or clip (nil takes it away) }
    function setFocus(target: TObject): Boolean;
    { selects the characters from first up to, not including, last of the focused field }
    procedure setSelection(first, last: Integer);
    { a listener's method onSetFocus(oldFocus, newFocus) is called }
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;
  end;

var
  Selection: TSelection;

{ The names of the fonts on the machine (not in Ruffle, see above). }
function FontList: TStringList; external TextField.getFontList;

implementation
end.
