unit FlashSound;
{ Sounds: a sound of the movie (embedded by a SOUND directive, which exports it under its
  name) or from a file, played, stopped and mixed. Sounds made on a clip are controlled
  together with that clip.

    (a SOUND directive in the program: $SOUND theme 'theme.mp3' in braces)
    music := TSound.Create(nil);
    music.attachSound('theme');
    music.start(0, 99);

  duration and position read undefined until a sound is attached or loaded; id3 is undefined
  until an MP3 file's ID3 tags have arrived. Defaults of Player methods only mark arguments as
  optional (see the Flash unit). }

interface

uses Flash;

type
  { How the two channels are mixed: ll and rl are the percentages (0 to 100) of the left
    input in the left and right speakers, lr and rr those of the right input. }
  TSoundTransform = external class(Object)
    constructor Create;
    property ll: Integer;
    property lr: Integer;
    property rl: Integer;
    property rr: Integer;
  end;

  { The ID3 tags of an MP3 file: artist, album, songname, year... }
  TID3 = external class(Object)
    property artist: String;
    property album: String;
    property songname: String;
    property track: String;
    property year: String;
    property genre: String;
    property comment: String;
  end;

  TSound = external class(Sound)
    { The sounds of target (every sound of the movie when target is nil). }
    constructor Create(target: TMovieClip = nil);
    { the library sound exported as id }
    procedure attachSound(id: String);
    { an MP3 file; a streaming one plays while it loads, an event sound after start }
    procedure loadSound(url: String; streaming: Boolean);
    { plays from offset seconds on, loops times }
    procedure start(offset: Double = 0; loops: Integer = 1);
    { stops every sound, or only the library sound id }
    procedure stop(id: String = '');
    { 0 to 100 }
    procedure setVolume(volume: Integer);
    function getVolume: Integer;
    { -100 (left) to 100 (right) }
    procedure setPan(pan: Integer);
    function getPan: Integer;
    procedure setTransform(transform: TSoundTransform);
    function getTransform: TSoundTransform;
    { how much of a loaded sound has arrived (Ruffle answers a stub value) }
    function getBytesLoaded: Integer;
    function getBytesTotal: Integer;
    { milliseconds: the length and how far it has played }
    property duration: Integer;
    property position: Integer;
    property id3: TID3;
    { loadSound has ended, with success or not }
    property onLoad: TSuccessEvent;
    { the sound has played to its end }
    property onSoundComplete: TEvent;
    { the ID3 tags have arrived }
    property onID3: TEvent;
  end;

implementation
end.
