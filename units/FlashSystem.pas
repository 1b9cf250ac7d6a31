unit FlashSystem;
{ The Player itself: what the machine can do, security settings, timers that call a method
  of an object, URL encoding, and calls into the web page that holds the movie.

    id := setInterval(self, 'Tick', 1000);      (calls self.Tick every second)
    ...  clearInterval(id);
    trace(System.capabilities.version);

  The method of setInterval and setTimeout is named by its name as written in its class
  declaration, since the Player looks it up on the object by that name. The Player passes
  further arguments of setInterval, setTimeout and ExternalInterface.call on; the language
  has no calls with any number of arguments, so these take none (ExternalCall1 one).
  ExternalInterface.available is a property of a class, not of an object, and addCallback takes
  a function value: neither can be declared. The Player's fscommand is an action, not a
  function: it has no declaration here either. }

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

  { The Player's System object. }
  TSystem = external class(System)
    property capabilities: TCapabilities;
    property security: TSecurity;
    { whether external text files are read in the system's code page instead of Unicode }
    property useCodepage: Boolean;
    { whether coordinates are exact (the default for movies of Flash Player 7 and later) }
    property exactSettings: Boolean;
    { puts text on the system clipboard }
    procedure setClipboard(text: String);
    { opens the Player's settings panel (0 privacy, 1 storage, 2 microphone, 3 camera) }
    procedure showSettings(panel: Integer = 0);
  end;

var
  System: TSystem;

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
