program HandlerGlobal;
{ A global routine assigned as an event handler is the routine that runs: from the main program,
  where there is no current object, and from a method of another class; the event's arguments
  reach it. }
uses Flash;
type
  TTick = procedure(n: Integer; s: String) of object;
  THost = external class(Object)
    constructor Create;
    property onTick: TTick;
    procedure Fire(n: Integer; s: String) as onTick;
  end;
  TWirer = class
    constructor Create;
    procedure Wire(host: THost);
  end;
var
  clip: TMovieClip;
  host, other: THost;
  wirer: TWirer;
  frames: Integer;
procedure Ticked(n: Integer; s: String);
begin
  trace('ticked ' + IntToStr(n) + ' ' + s);
end;
procedure Step;
begin
  frames := frames + 1;
  trace('frame ' + IntToStr(frames));
  if frames = 2 then clip.onEnterFrame := nil;
end;
constructor TWirer.Create;
begin
end;
procedure TWirer.Wire(host: THost);
begin
  host.onTick := Ticked;
end;
begin
  frames := 0;
  host := THost.Create;
  host.onTick := Ticked;
  host.Fire(7, 'seven');
  other := THost.Create;
  wirer := TWirer.Create;
  wirer.Wire(other);
  other.Fire(8, 'eight');
  clip := TMovieClip.Create(nil, 'clip', 1);
  clip.onEnterFrame := Step;
end.
