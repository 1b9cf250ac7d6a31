program Controls;
{ A small user interface drawn with the drawing API: push buttons that show when the mouse is
  over them and when they are held down, a counter they change, an on/off switch, and a slider
  dragged along its track. Each control is a clip that draws itself again in the state that
  its button events (onRollOver, onRollOut, onPress, onRelease, onReleaseOutside) give it. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $ECF0F1}
uses Flash, FlashText, FlashMath;

const
  Up = 0;
  Over = 1;
  Down = 2;
  Cells = 10;
  TrackLeft = 60;
  TrackWidth = 300;
  SliderY = 290;

type
  { A push button: its face in the colour of its state, and a caption. }
  TButton = class(TMovieClip)
    kind, state: Integer;
    procedure Setup(aKind: Integer; caption: String);
    procedure Draw;
    procedure RollOver;
    procedure RollOut;
    procedure Press;
    procedure Release;
    procedure ReleaseOutside;
  end;

  { The panel: the counter, the switch and the slider. }
  TPanel = class(TMovieClip)
    count: Integer;
    on_: Boolean;
    counter, switch, knob, fill: TMovieClip;
    readout: TTextField;
    procedure Setup;
    procedure Clicked(kind: Integer);
    procedure DrawCounter;
    procedure DrawSwitch;
    procedure Toggle;
    procedure Grab;
    procedure Drop;
    procedure Slide;
  end;

var
  panel: TPanel;

procedure Box(clip: TMovieClip; x, y, w, h: Double; colour: Integer);
begin
  clip.beginFill(colour);
  clip.moveTo(x, y);
  clip.lineTo(x + w, y);
  clip.lineTo(x + w, y + h);
  clip.lineTo(x, y + h);
  clip.endFill;
end;

procedure TButton.Setup(aKind: Integer; caption: String);
var text: TTextField;
begin
  kind := aKind;
  state := Up;
  Draw;
  text := TTextField.Create(self, 'caption', 1, 0, 9, 100, 24);
  text.text := caption;
  text.selectable := false;
  text.setTextFormat(TTextFormat.Create('_sans', 15, $FFFFFF, true, false, false, '', '',
    'center'));
  onRollOver := RollOver;
  onRollOut := RollOut;
  onPress := Press;
  onRelease := Release;
  onReleaseOutside := ReleaseOutside;
end;

{ Up: blue; the mouse over it: lighter; held down: darker, and a little lower. }
procedure TButton.Draw;
var colours: array[0..2] of Integer;
begin
  colours := [$2980B9, $5DADE2, $1A5276];
  clear;
  Box(self, 0, 4, 100, 40, $95A5A6);
  if state = Down then Box(self, 0, 3, 100, 40, colours[state])
  else Box(self, 0, 0, 100, 40, colours[state]);
end;

procedure TButton.RollOver;
begin
  state := Over;
  Draw;
end;

procedure TButton.RollOut;
begin
  state := Up;
  Draw;
end;

procedure TButton.Press;
begin
  state := Down;
  Draw;
end;

procedure TButton.Release;
begin
  state := Over;
  Draw;
  panel.Clicked(kind);
end;

procedure TButton.ReleaseOutside;
begin
  state := Up;
  Draw;
end;

procedure TPanel.Setup;
var i: Integer; b: TButton; names: array[0..2] of String; title: TTextField;
begin
  names := ['minus', 'plus', 'reset'];
  for i := 0 to 2 do begin
    b := TButton.Create(self, 'button' + IntToStr(i), getNextHighestDepth);
    b.X := 60 + i * 120;
    b.Y := 40;
    b.Setup(i, names[i]);
  end;
  counter := TMovieClip.Create(self, 'counter', getNextHighestDepth);
  counter.X := TrackLeft;
  counter.Y := 110;
  count := 0;
  DrawCounter;

  title := TTextField.Create(self, 'switchLabel', getNextHighestDepth, 140, 184, 200, 24);
  title.text := 'switch (click it)';
  title.setTextFormat(TTextFormat.Create('_sans', 14, $34495E));
  switch := TMovieClip.Create(self, 'switch', getNextHighestDepth);
  switch.X := TrackLeft;
  switch.Y := 180;
  on_ := false;
  DrawSwitch;
  switch.onRelease := Toggle;

  fill := TMovieClip.Create(self, 'fill', getNextHighestDepth);
  Box(fill, 0, 0, TrackWidth, 8, $BDC3C7);
  fill.X := TrackLeft;
  fill.Y := SliderY - 4;
  knob := TMovieClip.Create(self, 'knob', getNextHighestDepth);
  Box(knob, -10, -14, 20, 28, $34495E);
  knob.X := TrackLeft;
  knob.Y := SliderY;
  knob.onPress := Grab;
  knob.onRelease := Drop;
  knob.onReleaseOutside := Drop;
  readout := TTextField.Create(self, 'readout', getNextHighestDepth, TrackLeft + TrackWidth + 16,
    SliderY - 12, 80, 24);
  readout.setNewTextFormat(TTextFormat.Create('_sans', 15, $34495E, true));
  Slide;
end;

{ A row of cells, as many filled as the count. }
procedure TPanel.DrawCounter;
var i: Integer;
begin
  counter.clear;
  for i := 0 to Cells - 1 do
    if i < count then Box(counter, i * 30, 0, 26, 26, $F39C12)
    else Box(counter, i * 30, 0, 26, 26, $D5D8DC);
end;

procedure TPanel.Clicked(kind: Integer);
begin
  case kind of
    0: if count > 0 then count := count - 1;
    1: if count < Cells then count := count + 1;
  else
    count := 0;
  end;
  DrawCounter;
  trace('count ' + IntToStr(count));
end;

{ The switch's track is green when on, grey when off; its knob on the right or the left. }
procedure TPanel.DrawSwitch;
begin
  switch.clear;
  if on_ then begin
    Box(switch, 0, 0, 64, 30, $27AE60);
    Box(switch, 36, 2, 26, 26, $FFFFFF);
  end else begin
    Box(switch, 0, 0, 64, 30, $AAB7B8);
    Box(switch, 2, 2, 26, 26, $FFFFFF);
  end;
end;

procedure TPanel.Toggle;
begin
  on_ := not on_;
  DrawSwitch;
  trace('switch ' + BoolToStr(on_));
end;

{ The knob follows the mouse along the track while it is held. }
procedure TPanel.Grab;
begin
  knob.startDrag(false, TrackLeft, SliderY, TrackLeft + TrackWidth, SliderY);
  onEnterFrame := Slide;
end;

procedure TPanel.Drop;
begin
  knob.stopDrag;
  onEnterFrame := nil;
  Slide;
  trace('slider ' + readout.text);
end;

{ The track filled up to the knob, and the value from 0 to 100. }
procedure TPanel.Slide;
begin
  fill.clear;
  Box(fill, 0, 0, TrackWidth, 8, $BDC3C7);
  Box(fill, 0, 0, knob.X - TrackLeft, 8, $8E44AD);
  readout.text := IntToStr(Round((knob.X - TrackLeft) * 100 / TrackWidth));
end;

begin
  panel := TPanel.Create(nil, 'panel', 1);
  panel.Setup;
  trace('controls: ready');
end.
