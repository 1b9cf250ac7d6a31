unit FlashMedia;
{ Streams of video and sound: NetConnection and NetStream play FLV (and MP4) files, and the
  user's camera and microphone.

    connection := TNetConnection.Create;
    connection.connect(nil);                  (files over HTTP: no media server)
    stream := TNetStream.Create(connection);
    _root.attachAudio(stream);
    stream.play('clip.flv');

    mic := Microphone.get;                    (nil when the machine has none)

  A stream's picture shows in a Video object, which only a movie made with the Flash authoring
  tool has on its stage (the Player has no way to create one), so this unit declares no Video;
  a clip plays a stream's sound or a microphone's with attachAudio (Flash unit). The Player asks
  the user before it lets a movie use the camera or the microphone. Defaults of Player methods
  only mark arguments as optional (see the Flash unit). }

interface

uses Flash;

type
  { A handler told whether the camera or microphone sees activity (motion or sound). }
  TActivityEvent = procedure(active: Boolean) of object;

  { A connection for streams: to nothing, for files played over HTTP, or to a media server. }
  TNetConnection = external class(NetConnection)
    constructor Create;
    { nil for files played over HTTP; a media server's rtmp:// address otherwise }
    function connect(uri: TObject): Boolean;
    procedure close;
    property isConnected: Boolean;
    property uri: String;
    { tells how the connection goes: info.code such as 'NetConnection.Connect.Success' }
    property onStatus: TObjectEvent;
  end;

  { A stream of video and sound played over a connection. Times are in seconds. }
  TNetStream = external class(NetStream)
    constructor Create(connection: TNetConnection);
    { plays the file at url (a stream name on a media server) }
    procedure play(url: String);
    { pauses or goes on; toggles when paused is left out }
    procedure pause(paused: Boolean = false);
    { goes to offset seconds (the nearest key frame) }
    procedure seek(offset: Double);
    { stops playing and frees the stream }
    procedure close;
    { seconds to load before playing starts (0.1 when never set) }
    procedure setBufferTime(seconds: Double);
    property bufferTime: Double;
    { the seconds loaded ahead of the position }
    property bufferLength: Double;
    property bytesLoaded: Integer;
    property bytesTotal: Integer;
    { the position in seconds }
    property time: Double;
    { the frames shown a second }
    property currentFps: Double;
    { tells how the stream goes: info.code such as 'NetStream.Play.Stop' }
    property onStatus: TObjectEvent;
    { the file's description has arrived: info.duration, info.width, info.height... }
    property onMetaData: TObjectEvent;
    { a cue point of the file is reached: info.name, info.time, info.parameters }
    property onCuePoint: TObjectEvent;
  end;

  { A camera of the machine, as Camera.get answers it. }
  TCamera = external class(Camera)
    { the picture size and frames a second to capture (favorArea: keep the size rather than
      the rate when the camera cannot do both) }
    procedure setMode(width, height: Integer; fps: Double; favorArea: Boolean = true);
    { motion from 0 to 100 that counts as activity, and the milliseconds of none before
      onActivity(false) }
    procedure setMotionLevel(level: Integer; timeOut: Integer = 2000);
    { the bytes a second and the picture quality (1 to 100, 0: whatever the bandwidth allows) }
    procedure setQuality(bandwidth, quality: Integer);
    property activityLevel: Integer;
    property bandwidth: Integer;
    property currentFps: Double;
    property fps: Double;
    property width: Integer;
    property height: Integer;
    property index: Integer;
    property motionLevel: Integer;
    property motionTimeOut: Integer;
    { whether the user refused the camera }
    property muted: Boolean;
    property name: String;
    property quality: Integer;
    property onActivity: TActivityEvent;
    { the user has allowed or refused the camera: info.code 'Camera.Unmuted' or 'Camera.Muted' }
    property onStatus: TObjectEvent;
  end;

  { The Player's Camera class; Camera is the one object. }
  TCameraClass = external class(Camera)
    { the camera of that index (the user's default when left out), or nil when there is none }
    function get(index: Integer = 0): TCamera;
    { the names of the machine's cameras }
    property names: array of String;
  end;

  { A microphone of the machine, as Microphone.get answers it. }
  TMicrophone = external class(Microphone)
    { 0 to 100 (50 when never set) }
    procedure setGain(gain: Integer);
    { the kHz sampled: 5, 8, 11, 22 or 44 }
    procedure setRate(rate: Integer);
    { sound from 0 to 100 that counts as activity, and the milliseconds of silence before
      onActivity(false) }
    procedure setSilenceLevel(level: Integer; timeOut: Integer = 2000);
    procedure setUseEchoSuppression(suppress: Boolean);
    property activityLevel: Integer;
    property gain: Integer;
    property index: Integer;
    { whether the user refused the microphone }
    property muted: Boolean;
    property name: String;
    property rate: Integer;
    property silenceLevel: Integer;
    property silenceTimeOut: Integer;
    property useEchoSuppression: Boolean;
    property onActivity: TActivityEvent;
    { the user has allowed or refused the microphone }
    property onStatus: TObjectEvent;
  end;

  { The Player's Microphone class; Microphone is the one object. }
  TMicrophoneClass = external class(Microphone)
    { the microphone of that index (the user's default when left out), or nil }
    function get(index: Integer = 0): TMicrophone;
    property names: array of String;
  end;

var
  Camera: TCameraClass;
  Microphone: TMicrophoneClass;

implementation
end.
