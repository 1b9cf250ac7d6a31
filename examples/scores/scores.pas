program Scores;
{ A high-score table kept between runs in a local shared object. A round is three seconds of
  clicking the big button as often as you can; then you type your name and press Enter, and
  the score takes its place among the best five. The table is read back from the shared
  object when the movie starts, so it is still there the next time the movie is played (in
  the same browser, or in the editor's preview while its window is open). }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $FEF9E7}
uses Flash, FlashText, FlashInput, FlashNet, FlashMath, StrUtils;

const
  Best = 5;
  RoundMs = 3000;
  BarLeft = 300;
  BarScale = 12; { pixels a point }

type
  { The game: the button, the clock of a round, the name field and the table. }
  TGame = class(TMovieClip)
    button, bars: TMovieClip;
    info, table: TTextField;
    nameField: TTextField;
    store: TSharedObject;
    names: array[0..5] of String;
    points: array[0..5] of Integer;
    entries, clicks, started: Integer;
    running: Boolean;
    procedure Setup;
    procedure Load;
    procedure Save;
    procedure ShowTable;
    procedure Click;
    procedure Tick;
    procedure Enter;
  end;

  { Told of every key (Key.addListener): Enter takes the name typed. }
  TKeys = class
    constructor Create;
    procedure onKeyDown;
  end;

var
  game: TGame;
  keys: TKeys;

procedure Box(clip: TMovieClip; x, y, w, h: Double; colour: Integer);
begin
  clip.beginFill(colour);
  clip.moveTo(x, y);
  clip.lineTo(x + w, y);
  clip.lineTo(x + w, y + h);
  clip.lineTo(x, y + h);
  clip.endFill;
end;

procedure TGame.Setup;
var title, caption: TTextField;
begin
  title := TTextField.Create(self, 'title', getNextHighestDepth, 24, 16, 440, 30);
  title.text := 'Clicks in three seconds';
  title.setTextFormat(TTextFormat.Create('_sans', 20, $7E5109, true));
  button := TMovieClip.Create(self, 'button', getNextHighestDepth);
  Box(button, 0, 0, 180, 120, $E67E22);
  button.X := 40;
  button.Y := 80;
  caption := TTextField.Create(button, 'caption', 1, 0, 46, 180, 28);
  caption.text := 'click!';
  caption.selectable := false;
  caption.setTextFormat(TTextFormat.Create('_sans', 22, $FFFFFF, true, false, false, '', '',
    'center'));
  button.onPress := Click;
  info := TTextField.Create(self, 'info', getNextHighestDepth, 24, 216, 230, 60);
  info.multiline := true;
  info.wordWrap := true;
  info.setNewTextFormat(TTextFormat.Create('_sans', 14, $6E2C00));
  info.text := 'Click the button to start.';
  nameField := TTextField.Create(self, 'name', getNextHighestDepth, 40, 290, 180, 26);
  nameField.FieldType := 'input';
  nameField.border := true;
  nameField.background := true;
  nameField.backgroundColor := $FFFFFF;
  nameField.maxChars := 12;
  nameField.restrict := 'A-Za-z0-9 ';
  nameField.setNewTextFormat(TTextFormat.Create('_sans', 15, $000000));
  nameField.Visible := false;
  table := TTextField.Create(self, 'table', getNextHighestDepth, BarLeft - 40, 60, 200, 40);
  table.setNewTextFormat(TTextFormat.Create('_sans', 15, $7E5109, true));
  table.text := 'Best five';
  bars := TMovieClip.Create(self, 'bars', getNextHighestDepth);
  Load;
  ShowTable;
end;

{ The table as the shared object holds it: entries, and name1, points1, name2...; nothing on
  the first run. }
procedure TGame.Load;
var data: TSharedData; i: Integer;
begin
  store := SharedObjectGetLocal('velkaro-scores-example');
  data := store.data;
  entries := StrToIntDef(data['entries'], 0);
  for i := 0 to entries - 1 do begin
    names[i] := data['name' + IntToStr(i + 1)];
    points[i] := StrToIntDef(data['points' + IntToStr(i + 1)], 0);
  end;
  trace('scores: ' + IntToStr(entries) + ' kept from before');
end;

procedure TGame.Save;
var data: TSharedData; i: Integer;
begin
  data := store.data;
  data['entries'] := IntToStr(entries);
  for i := 0 to entries - 1 do begin
    data['name' + IntToStr(i + 1)] := names[i];
    data['points' + IntToStr(i + 1)] := IntToStr(points[i]);
  end;
  store.flush;
end;

{ A row per entry: its rank, name and points, and a bar as long as the points. }
procedure TGame.ShowTable;
var i: Integer; row: TTextField; y: Double;
begin
  bars.clear;
  for i := 0 to Best - 1 do begin
    y := 100 + i * 44;
    row := TTextField.Create(self, 'row' + IntToStr(i), 20 + i, BarLeft - 40, y, 180, 22);
    row.setNewTextFormat(TTextFormat.Create('_sans', 14, $6E2C00));
    if i < entries then begin
      row.text := IntToStr(i + 1) + '.  ' + names[i] + '  ' + IntToStr(points[i]);
      Box(bars, BarLeft - 40, y + 22, Max(2, points[i] * BarScale), 10, $AF601A);
    end else
      row.text := IntToStr(i + 1) + '.  -';
  end;
end;

procedure TGame.Click;
begin
  if nameField.Visible then exit;
  if not running then begin
    running := true;
    clicks := 0;
    started := GetTimer;
    onEnterFrame := Tick;
  end;
  clicks := clicks + 1;
  info.text := IntToStr(clicks) + ' clicks';
end;

{ The round ends after three seconds: the name is asked for. }
procedure TGame.Tick;
begin
  if GetTimer - started < RoundMs then exit;
  onEnterFrame := nil;
  running := false;
  info.text := IntToStr(clicks) + ' clicks! Type your name and press Enter.';
  nameField.Visible := true;
  nameField.text := '';
  Selection.setFocus(nameField);
  trace('round over: ' + IntToStr(clicks) + ' clicks');
end;

{ The entry goes in before the first one it beats; the table keeps the best five. }
procedure TGame.Enter;
var i, at: Integer; name: String;
begin
  if not nameField.Visible then exit;
  name := Trim(nameField.text);
  if name = '' then name := 'anonymous';
  at := entries;
  for i := entries - 1 downto 0 do
    if clicks > points[i] then at := i;
  for i := entries downto at + 1 do begin
    names[i] := names[i - 1];
    points[i] := points[i - 1];
  end;
  names[at] := name;
  points[at] := clicks;
  if entries < Best then entries := entries + 1;
  Save;
  ShowTable;
  nameField.Visible := false;
  Selection.setFocus(nil);
  info.text := 'Saved. Click the button for another round.';
  trace('saved ' + name + ' with ' + IntToStr(clicks) + ' at place ' + IntToStr(at + 1));
end;

constructor TKeys.Create;
begin
end;

procedure TKeys.onKeyDown;
begin
  if Key.getCode = VK_ENTER then game.Enter;
end;

begin
  game := TGame.Create(nil, 'game', 1);
  game.Setup;
  keys := TKeys.Create;
  Key.addListener(keys);
end.
