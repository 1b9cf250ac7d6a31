unit FlashSound;
{ Sounds: a sound from the library (exported with a linkage name) or from a file, played,
  stopped and mixed. Sounds made on a clip are controlled together with that clip.

    music := TSound.Create(nil);
    music.attachSound('theme');
    music.start(0, 99); }

interface

uses Flash;

type
  TSound = external class(Sound)
    { The sounds of target (every sound of the movie when target is nil). }
    constructor Create(target: TMovieClip = nil);
    procedure attachSound(id: String);
    procedure loadSound(url: String; streaming: Boolean);
    procedure start(offset: Double = 0; loops: Integer = 1);
    procedure stop(id: String = '');
    procedure setVolume(volume: Integer);
    function getVolume: Integer;
    procedure setPan(pan: Integer);
    function getPan: Integer;
    { milliseconds }
    property duration: Integer;
    property position: Integer;
    property onSoundComplete: TEvent;
  end;

implementation
end.
