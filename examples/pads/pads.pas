program Pads;
{ Sound pads: four notes embedded with the SOUND directive, played by clicking a pad or
  pressing the keys 1 to 4. A pad lights up while its note plays and goes dark when the note
  has played to its end (onSoundComplete). The notes are WAV files made by make_sounds.py. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $17202A}
{$SOUND NoteC 'c.wav'}
{$SOUND NoteE 'e.wav'}
{$SOUND NoteG 'g.wav'}
{$SOUND NoteC2 'c2.wav'}
uses Flash, FlashText, FlashInput, FlashSound;

const
  PadCount = 4;
  Names: array[0..3] of String = ('NoteC', 'NoteE', 'NoteG', 'NoteC2');
  Dark: array[0..3] of Integer = ($7B241C, $7E5109, $145A32, $1B4F72);
  Lit: array[0..3] of Integer = ($E74C3C, $F39C12, $2ECC71, $3498DB);

type
  { A pad: a square that plays its note, and the note as a sound of its own clip (so that
    each pad's sound is controlled apart from the others). }
  TPad = class(TMovieClip)
    index, plays: Integer;
    note: TSound;
    procedure Setup(i: Integer);
    procedure Draw(colour: Integer);
    procedure Play;
    procedure Done;
  end;

  { Told of every key (Key.addListener): 1 to 4 play the pads. }
  TKeys = class
    constructor Create;
    procedure onKeyDown;
  end;

var
  pads: array[0..3] of TPad;
  keys: TKeys;
  i: Integer;
  title: TTextField;

procedure TPad.Draw(colour: Integer);
begin
  clear;
  beginFill(colour);
  moveTo(8, 0);
  lineTo(92, 0);
  curveTo(100, 0, 100, 8);
  lineTo(100, 132);
  curveTo(100, 140, 92, 140);
  lineTo(8, 140);
  curveTo(0, 140, 0, 132);
  lineTo(0, 8);
  curveTo(0, 0, 8, 0);
  endFill;
end;

procedure TPad.Setup(i: Integer);
var caption: TTextField;
begin
  index := i;
  plays := 0;
  Draw(Dark[i]);
  caption := TTextField.Create(self, 'key', 1, 0, 100, 100, 30);
  caption.text := IntToStr(i + 1);
  caption.selectable := false;
  caption.setTextFormat(TTextFormat.Create('_sans', 20, $FDFEFE, true, false, false, '', '',
    'center'));
  note := TSound.Create(self);
  note.attachSound(Names[i]);
  note.onSoundComplete := Done;
  onPress := Play;
end;

procedure TPad.Play;
begin
  plays := plays + 1;
  Draw(Lit[index]);
  note.stop;
  note.start;
  trace(Names[index] + ' (' + IntToStr(note.duration) + ' ms), played ' + IntToStr(plays) +
    ' times');
end;

procedure TPad.Done;
begin
  Draw(Dark[index]);
end;

constructor TKeys.Create;
begin
end;

procedure TKeys.onKeyDown;
var code: Integer;
begin
  code := Key.getCode - Ord('1');
  if (code >= 0) and (code < PadCount) then pads[code].Play;
end;

begin
  title := TTextField.Create(nil, 'title', 1, 20, 20, 440, 30);
  title.text := 'Click a pad, or press 1 to 4';
  title.setTextFormat(TTextFormat.Create('_sans', 18, $D5D8DC, true));
  for i := 0 to PadCount - 1 do begin
    pads[i] := TPad.Create(nil, 'pad' + IntToStr(i), 10 + i);
    pads[i].X := 30 + i * 110;
    pads[i].Y := 120;
    pads[i].Setup(i);
  end;
  keys := TKeys.Create;
  Key.addListener(keys);
  trace('pads: ' + IntToStr(PadCount) + ' notes');
end.
