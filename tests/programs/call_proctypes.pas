program CallProcTypes;
{ Values of procedure types: a handler stored in an event property of the object itself, the
  wrapper that calls a handler of another object, NIL removing a handler, and a method passed
  to a Player method that calls it back. }
uses Flash;

type
  TCompare = function(a, b: String): Integer of object;

  TWords = external class(Array)
    constructor Create;
    function push(value: String): Integer;
    function join(separator: String = ''): String;
    procedure sortWith(compare: TCompare) as sort;
  end;

  TTicker = class(TMovieClip)
    ticks: Integer;
    procedure Start;
    procedure Tick;
  end;

  TGame = class
    clip: TMovieClip;
    frames: Integer;
    constructor Create;
    procedure Start;
    procedure Frame;
    function ByLength(a, b: String): Integer;
    procedure SortWords;
  end;

var
  ticker: TTicker;
  game: TGame;

procedure TTicker.Start;
begin
  ticks := 0;
  onEnterFrame := Tick;
end;

procedure TTicker.Tick;
begin
  ticks := ticks + 1;
  trace('tick ' + IntToStr(ticks));
  if ticks = 3 then begin
    ticker.onEnterFrame := nil;
    game.Start;
  end;
end;

constructor TGame.Create;
begin
  frames := 0;
end;

procedure TGame.Start;
begin
  clip := TMovieClip.Create(nil, 'game', 5);
  clip.onEnterFrame := Frame;
end;

procedure TGame.Frame;
begin
  frames := frames + 1;
  trace('frame ' + IntToStr(frames));
  if frames = 2 then begin
    clip.onEnterFrame := nil;
    SortWords;
    trace('done');
  end;
end;

function TGame.ByLength(a, b: String): Integer;
begin
  Result := Length(a) - Length(b);
end;

procedure TGame.SortWords;
var words: TWords;
begin
  words := TWords.Create;
  words.push('pear');
  words.push('fig');
  words.push('banana');
  words.push('apricot');
  words.sortWith(ByLength);
  trace(words.join(' '));
end;

begin
  game := TGame.Create;
  ticker := TTicker.Create(nil, 'ticker', 1);
  ticker.Start;
  trace('started');
end.
