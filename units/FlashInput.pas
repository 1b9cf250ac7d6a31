unit FlashInput;
{ The keyboard and the mouse.

    if Key.isDown(VK_LEFT) then ...
    Mouse.hide;
    Key.addListener(self);     (self's methods onKeyDown and onKeyUp are then called)

  The mouse position is a property of every clip: _root.MouseX, _root.MouseY (Flash unit). }

interface

uses Flash;

const
  { Key codes, as Key.getCode answers them and Key.isDown takes them; letters and digits have
    the codes of their upper-case characters, Ord('A') to Ord('Z') and Ord('0') to Ord('9'). }
  VK_BACKSPACE = 8;
  VK_TAB = 9;
  VK_ENTER = 13;
  VK_SHIFT = 16;
  VK_CONTROL = 17;
  VK_ALT = 18;
  VK_CAPSLOCK = 20;
  VK_ESCAPE = 27;
  VK_SPACE = 32;
  VK_PGUP = 33;
  VK_PGDN = 34;
  VK_END = 35;
  VK_HOME = 36;
  VK_LEFT = 37;
  VK_UP = 38;
  VK_RIGHT = 39;
  VK_DOWN = 40;
  VK_INSERT = 45;
  VK_DELETE = 46;
  VK_F1 = 112;
  VK_F2 = 113;
  VK_F3 = 114;
  VK_F4 = 115;
  VK_F5 = 116;
  VK_F6 = 117;
  VK_F7 = 118;
  VK_F8 = 119;
  VK_F9 = 120;
  VK_F10 = 121;
  VK_F11 = 122;
  VK_F12 = 123;

type
  TKey = external class(Key)
    function isDown(code: Integer): Boolean;
    function isToggled(code: Integer): Boolean;
    { the code and the character of the last key pressed or released }
    function getCode: Integer;
    function getAscii: Integer;
    { a listener's methods onKeyDown and onKeyUp are called on every key event }
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;
  end;

  TMouse = external class(Mouse)
    function show: Integer;
    function hide: Integer;
    { a listener's methods onMouseDown, onMouseUp, onMouseMove and onMouseWheel are called }
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;
  end;

var
  Key: TKey;
  Mouse: TMouse;

implementation
end.
