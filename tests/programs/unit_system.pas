program UnitSystem;
{ The FlashSystem unit: a timer that calls a method of an object three times and then sets a
  timeout that runs once, a timeout that is cancelled, URL encoding, and what the Player says
  about itself. }
uses Flash, FlashSystem;

type
  TTicker = class
    count, timer: Integer;
    constructor Create;
    procedure Tick;
    procedure Once;
    procedure Never;
  end;

var
  ticker: TTicker;
  cancelled: Integer;

constructor TTicker.Create;
begin
  count := 0;
end;

procedure TTicker.Tick;
begin
  count := count + 1;
  trace('tick ' + IntToStr(count));
  if count = 3 then begin
    clearInterval(timer);
    trace('stopped');
    setTimeout(self, 'Once', 20);
  end;
end;

procedure TTicker.Once;
begin
  trace('timeout ran');
end;

procedure TTicker.Never;
begin
  trace('cancelled timeout ran');
end;

begin
  trace(escape('a b&c=d/é') + ' ' + unescape('New%20York%3F'));
  if System.capabilities.version <> '' then trace('version known');
  if System.capabilities.screenResolutionX > 0 then trace('screen known');
  trace('sandbox ' + BoolToStr(System.security.sandboxType <> ''));
  ticker := TTicker.Create;
  ticker.timer := setInterval(ticker, 'Tick', 50);
  cancelled := setTimeout(ticker, 'Never', 100);
  clearTimeout(cancelled);
  trace('timers started');
end.
