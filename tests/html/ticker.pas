program Ticker;
{ Published by the html test: a movie with its own frame size and background, a square of its
  own colour in each corner of the stage (where the test looks to see the whole stage shown),
  that traces a line at once and then every 100 ms, so that a page that starts playing late
  still reads it. }
{$FRAME_WIDTH 640}
{$FRAME_HEIGHT 400}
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
  corners: TMovieClip;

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

procedure Square(colour: Integer; x, y: Double);
begin
  corners.beginFill(colour, 100);
  corners.moveTo(x, y);
  corners.lineTo(x + 40, y);
  corners.lineTo(x + 40, y + 40);
  corners.lineTo(x, y + 40);
  corners.endFill;
end;

begin
  trace('ticker started');
  corners := TMovieClip.Create(nil, 'corners', 1);
  Square($FF0000, 0, 0);
  Square($00FF00, 600, 0);
  Square($0000FF, 0, 360);
  Square($FFFF00, 600, 360);
  ticker := TTicker.Create;
  setInterval(ticker, 'Tick', 100);
end.
