unit FlashSystem;
{ The Player itself: what the machine can do, security settings, the input method of East
  Asian languages, timers that call a method of an object, URL encoding, calls into and from
  the web page that holds the movie, and the quality of text rendering.

    id := setInterval(self, 'Tick', 1000);      (calls self.Tick every second)
    ...  clearInterval(id);
    trace(System.capabilities.version);
    if flash.external.ExternalInterface.available then
      flash.external.ExternalInterface.addCallback('greet', self, Greet);

  The method of setInterval and setTimeout is named by its name as written in its class
  declaration, since the Player looks it up on the object by that name. The Player passes
  further arguments of setInterval, setTimeout and ExternalInterface.call on; the language
  has no calls with any number of arguments, so these take none (ExternalCall1 one).
  The classes of the Player's packages (flash.external.ExternalInterface,
  flash.text.TextRenderer) are reached through flash, the package object. addCallback takes a
  method of instance (usually self, in a method of its class), which JavaScript's calls run on.
  The Player's fscommand is an action, not a function: it has no declaration here. }

interface

type
  { What the Player and the machine can do (read only). }
  TCapabilities = external class(Object)
    { such as 'WIN 9,0,115,0' }
    property version: String;
    { 'StandAlone', 'External', 'PlugIn' or 'ActiveX' }
    property playerType: String;
    { such as 'Windows XP', 'Linux' }
    property os: String;
    property manufacturer: String;
    { a language code such as 'en' }
    property language: String;
    property screenResolutionX: Integer;
    property screenResolutionY: Integer;
    property screenDPI: Integer;
    { 'color', 'gray' or 'bw' }
    property screenColor: String;
    property pixelAspectRatio: Double;
    property isDebugger: Boolean;
    property hasAudio: Boolean;
    property hasMP3: Boolean;
    property hasAudioEncoder: Boolean;
    property hasVideoEncoder: Boolean;
    property hasEmbeddedVideo: Boolean;
    property hasStreamingAudio: Boolean;
    property hasStreamingVideo: Boolean;
    property hasAccessibility: Boolean;
    property hasPrinting: Boolean;
    property hasIME: Boolean;
    property hasScreenBroadcast: Boolean;
    property hasScreenPlayback: Boolean;
    property avHardwareDisable: Boolean;
    property localFileReadDisable: Boolean;
    { all of these as one URL-encoded string }
    property serverString: String;
  end;

  { Which other movies may script this one, and where it may load data from. }
  TSecurity = external class(Object)
    { lets movies from domain script this one }
    procedure allowDomain(domain: String);
    procedure allowInsecureDomain(domain: String);
    { reads a policy file (crossdomain.xml) at url }
    procedure loadPolicyFile(url: String);
    { 'remote', 'localWithFile', 'localWithNetwork' or 'localTrusted' }
    property sandboxType: String;
  end;

  { The input method (IME) that composes East Asian text typed into text fields, System.IME;
    its constants name the conversion modes. A listener's method
    onIMEComposition(text: String) is called when a composition is done. }
  TIME = external class(Object)
    property ALPHANUMERIC_FULL: String;
    property ALPHANUMERIC_HALF: String;
    property CHINESE: String;
    property JAPANESE_HIRAGANA: String;
    property JAPANESE_KATAKANA_FULL: String;
    property JAPANESE_KATAKANA_HALF: String;
    property KOREAN: String;
    property UNKNOWN: String;
    { whether the input method is on }
    function getEnabled: Boolean;
    function setEnabled(enabled: Boolean): Boolean;
    { one of the constants above }
    function getConversionMode: String;
    function setConversionMode(mode: String): Boolean;
    { puts text into the composition window }
    function setCompositionString(text: String): Boolean;
    { turns the composition into text }
    function doConversion: Boolean;
    procedure addListener(listener: TObject);
    function removeListener(listener: TObject): Boolean;
  end;

  { The Player's System object. }
  TSystem = external class(System)
    property capabilities: TCapabilities;
    property security: TSecurity;
    property IME: TIME;
    { whether external text files are read in the system's code page instead of Unicode }
    property useCodepage: Boolean;
    { whether coordinates are exact (the default for movies of Flash Player 7 and later) }
    property exactSettings: Boolean;
    { puts text on the system clipboard }
    procedure setClipboard(text: String);
    { opens the Player's settings panel (0 privacy, 1 storage, 2 microphone, 3 camera) }
    procedure showSettings(panel: Integer = 0);
  end;

  { A method of an object that JavaScript calls through addCallback, with its argument;
    the result goes back to JavaScript. }
  TExternalHandler = function(argument: String): String of object;

  { The bridge to the web page's JavaScript, flash.external.ExternalInterface (calls into the
    page are ExternalCall below). }
  TExternalInterface = external class(flash.external.ExternalInterface)
    { whether the movie runs in a page that it can call and be called from }
    property available: Boolean;
    { lets JavaScript call method of instance as name (a function of the movie's element);
      false when the page cannot }
    function addCallback(name: String; instance: TObject; method: TExternalHandler): Boolean;
  end;

  { How the Player renders text with advanced anti-aliasing, flash.text.TextRenderer. }
  TTextRenderer = external class(flash.text.TextRenderer)
    { the largest font size drawn with advanced anti-aliasing (48 when never set) }
    property maxLevel: Integer;
    { tunes advanced anti-aliasing of fontName ('none', 'bold', 'italic', 'boldItalic') on
      colorType ('dark' or 'light' text) with a list of TObject settings, each with the
      members fontSize, insideCutOff and outsideCutOff }
    procedure setAdvancedAntialiasingTable(fontName, fontStyle, colorType: String;
      table: array of TObject);
  end;

  { The classes of the Player's flash.external package. }
  TFlashExternalPackage = external class(Object)
    property ExternalInterface: TExternalInterface;
  end;

  { The classes of the Player's flash.text package. }
  TFlashTextPackage = external class(Object)
    property TextRenderer: TTextRenderer;
  end;

  { The Player's flash packages, as flash names them. }
  TFlashPackages = external class(Object)
    property external: TFlashExternalPackage;
    property text: TFlashTextPackage;
  end;

var
  System: TSystem;
  { The Player's packages: flash.external.ExternalInterface, flash.text.TextRenderer. }
  flash: TFlashPackages;

{ Calls target's method (by name) every ms milliseconds; answers the timer's number. }
function setInterval(target: TObject; method: String; ms: Double): Integer; external;
procedure clearInterval(id: Integer); external;
{ Calls target's method (by name) once, after ms milliseconds. }
function setTimeout(target: TObject; method: String; ms: Double): Integer; external;
procedure clearTimeout(id: Integer); external;
{ Redraws the screen at once, from a mouse or key handler or a timer, not waiting for the next
  frame. }
procedure updateAfterEvent; external;
{ text URL-encoded (%20 for a blank...), and back }
function escape(text: String): String; external;
function unescape(text: String): String; external;
{ Calls the page's JavaScript function name, with no argument or one; answers its result. }
function ExternalCall(name: String): String; external flash.external.ExternalInterface.call;
function ExternalCall1(name, argument: String): String;
  external flash.external.ExternalInterface.call;

implementation
end.
