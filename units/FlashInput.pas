unit FlashInput;
{ The keyboard and the mouse.

    if Key.isDown(VK_LEFT) then ...
    Mouse.hide;
    Key.addListener(self);     (self's methods onKeyDown and onKeyUp are then called)

  The mouse position is a property of every clip: _root.MouseX, _root.MouseY (Flash unit).
  The Key object's constants (Key.LEFT...) are the VK_ constants here, each with the Key name in
  its comment: they could not be members of TKey, since Key.END is a word of the language in a
  class declaration. }

interface

uses Flash;

const
  { Key codes, as Key.getCode answers them and Key.isDown takes them: the codes of the keys,
    whatever the layout (a letter key has the code of its upper-case letter, Ord('A') to
    Ord('Z'), the digit keys Ord('0') to Ord('9')); getAscii answers the character typed. }
  VK_BACKSPACE = 8;  { Key.BACKSPACE }
  VK_TAB = 9;  { Key.TAB }
  VK_ENTER = 13;  { Key.ENTER }
  VK_SHIFT = 16;  { Key.SHIFT }
  VK_CONTROL = 17;  { Key.CONTROL }
  VK_ALT = 18;
  VK_PAUSE = 19;
  VK_CAPSLOCK = 20;  { Key.CAPSLOCK }
  VK_ESCAPE = 27;  { Key.ESCAPE }
  VK_SPACE = 32;  { Key.SPACE }
  VK_PGUP = 33;  { Key.PGUP }
  VK_PGDN = 34;  { Key.PGDN }
  VK_END = 35;  { Key.END }
  VK_HOME = 36;  { Key.HOME }
  VK_LEFT = 37;  { Key.LEFT }
  VK_UP = 38;  { Key.UP }
  VK_RIGHT = 39;  { Key.RIGHT }
  VK_DOWN = 40;  { Key.DOWN }
  VK_INSERT = 45;  { Key.INSERT }
  VK_DELETE = 46;  { Key.DELETEKEY }
  VK_0 = 48;
  VK_1 = 49;
  VK_2 = 50;
  VK_3 = 51;
  VK_4 = 52;
  VK_5 = 53;
  VK_6 = 54;
  VK_7 = 55;
  VK_8 = 56;
  VK_9 = 57;
  VK_A = 65;
  VK_B = 66;
  VK_C = 67;
  VK_D = 68;
  VK_E = 69;
  VK_F = 70;
  VK_G = 71;
  VK_H = 72;
  VK_I = 73;
  VK_J = 74;
  VK_K = 75;
  VK_L = 76;
  VK_M = 77;
  VK_N = 78;
  VK_O = 79;
  VK_P = 80;
  VK_Q = 81;
  VK_R = 82;
  VK_S = 83;
  VK_T = 84;
  VK_U = 85;
  VK_V = 86;
  VK_W = 87;
  VK_X = 88;
  VK_Y = 89;
  VK_Z = 90;
  { the numeric keypad }
  VK_NUMPAD0 = 96;
  VK_NUMPAD1 = 97;
  VK_NUMPAD2 = 98;
  VK_NUMPAD3 = 99;
  VK_NUMPAD4 = 100;
  VK_NUMPAD5 = 101;
  VK_NUMPAD6 = 102;
  VK_NUMPAD7 = 103;
  VK_NUMPAD8 = 104;
  VK_NUMPAD9 = 105;
  VK_MULTIPLY = 106;
  VK_ADD = 107;
  VK_NUMPAD_ENTER = 108;
  VK_SUBTRACT = 109;
  VK_DECIMAL = 110;
  VK_DIVIDE = 111;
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
  VK_F13 = 124;
  VK_F14 = 125;
  VK_F15 = 126;
  VK_NUMLOCK = 144;
  VK_SCROLLLOCK = 145;
  { punctuation, as on a US keyboard }
  VK_SEMICOLON = 186;
  VK_EQUAL = 187;
  VK_COMMA = 188;
  VK_MINUS = 189;
  VK_PERIOD = 190;
  VK_SLASH = 191;
  VK_BACKQUOTE = 192;
  VK_LEFTBRACKET = 219;
  VK_BACKSLASH = 220;
  VK_RIGHTBRACKET = 221;
  VK_QUOTE = 222;

type
  TKey = external class(Key)
    { whether the key is held down now }
    function isDown(code: Integer): Boolean;
    { whether Caps Lock (VK_CAPSLOCK) or Num Lock (VK_NUMLOCK) is on }
    function isToggled(code: Integer): Boolean;
    { the code and the character of the last key pressed or released }
    function getCode: Integer;
    function getAscii: Integer;
    { whether the Player's settings let screen readers read the key presses (Ruffle lacks
      it) }
    function isAccessible: Boolean;
    { a listener's methods onKeyDown and onKeyUp are called on every key event }
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;
  end;

  TMouse = external class(Mouse)
    { shows or hides the pointer; both answer whether it was shown before (1 or 0) }
    function show: Integer;
    function hide: Integer;
    { a listener's methods onMouseDown, onMouseUp, onMouseMove and
      onMouseWheel(delta: Integer; target: TObject) are called }
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;
  end;

var
  { The one keyboard. }
  Key: TKey;
  { The one mouse. }
  Mouse: TMouse;

implementation
end.
