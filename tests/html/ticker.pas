program Ticker;
{ Published by the html test: a movie with its own frame size and background that traces a
  line at once and then every 100 ms, so that a page that starts playing late still reads it. }
{$FRAME_WIDTH 320}
{$FRAME_HEIGHT 200}
{$BACKGROUND $336699}
uses Flash, FlashSystem;

type
  TTicker = class
    count: Integer;
    constructor Create;
    procedure Tick;
  end;

var
  ticker: TTicker;

constructor TTicker.Create;
begin
  count := 0;
end;

procedure TTicker.Tick;
begin
  count := count + 1;
  trace('tick ' + IntToStr(count) + ' on a stage of ' + IntToStr(Stage.width) + 'x' +
    IntToStr(Stage.height));
end;

begin
  trace('ticker started');
  ticker := TTicker.Create;
  setInterval(ticker, 'Tick', 100);
end.
