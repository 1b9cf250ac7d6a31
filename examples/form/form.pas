program Form;
{ A form with input fields checked as the user types: a name (letters, blanks and hyphens
  only), an age (digits only, 1 to 120) and an e-mail address (something, an @, something with
  a dot). The restrict property keeps other characters out of a field as they are typed; each
  field's box beside it turns green when what it holds is good and red when it is not. Tab
  goes from field to field; Send checks them all and puts the focus in the first one that is
  wrong, or thanks the sender. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$BACKGROUND $F4F6F7}
uses Flash, FlashText, StrUtils;

const
  Grey = $BDC3C7;
  Green = $27AE60;
  Red = $E74C3C;
  FieldLeft = 140;
  FieldWidth = 260;
  MarkLeft = 412;

type
  { The form: its fields, their marks, the Send button and a line for messages. The fields'
    onChanged handlers are its methods. }
  TForm = class(TMovieClip)
    fields: array of TTextField;
    marks: array of TMovieClip;
    button: TMovieClip;
    message: TTextField;
    procedure Setup;
    procedure Field(i: Integer; caption, restrict: String; maxChars: Integer);
    function Good(i: Integer): Boolean;
    procedure Paint(clip: TMovieClip; w, h: Double; colour: Integer);
    procedure Check(i: Integer);
    procedure Changed(sender: TObject);
    procedure Send;
  end;

var
  form: TForm;

procedure TForm.Paint(clip: TMovieClip; w, h: Double; colour: Integer);
begin
  clip.clear;
  clip.beginFill(colour);
  clip.moveTo(0, 0);
  clip.lineTo(w, 0);
  clip.lineTo(w, h);
  clip.lineTo(0, h);
  clip.endFill;
end;

{ A caption, an input field that takes only the characters of restrict (all when it is empty),
  and the field's mark. }
procedure TForm.Field(i: Integer; caption, restrict: String; maxChars: Integer);
var y: Double; name, input: TTextField; mark: TMovieClip;
begin
  y := 80 + i * 60;
  name := TTextField.Create(self, 'caption' + IntToStr(i), getNextHighestDepth, 30, y + 3, 100,
    24);
  name.text := caption;
  name.setTextFormat(TTextFormat.Create('_sans', 15, $2C3E50, true));
  input := TTextField.Create(self, 'field' + IntToStr(i), getNextHighestDepth, FieldLeft, y,
    FieldWidth, 28);
  input.FieldType := 'input';
  input.border := true;
  input.borderColor := $95A5A6;
  input.background := true;
  input.backgroundColor := $FFFFFF;
  if restrict <> '' then input.restrict := restrict;
  input.maxChars := maxChars;
  input.tabIndex := i + 1;
  input.setNewTextFormat(TTextFormat.Create('_sans', 16, $17202A));
  input.onChanged := Changed;
  fields[i] := input;
  mark := TMovieClip.Create(self, 'mark' + IntToStr(i), getNextHighestDepth);
  mark.X := MarkLeft;
  mark.Y := y + 5;
  Paint(mark, 18, 18, Grey);
  marks[i] := mark;
end;

procedure TForm.Setup;
var title: TTextField; label_: TTextField;
begin
  title := TTextField.Create(self, 'title', getNextHighestDepth, 30, 24, 420, 32);
  title.text := 'Sign up';
  title.setTextFormat(TTextFormat.Create('_sans', 22, $1B4F72, true));
  Field(0, 'Name', 'A-Za-z \-', 30);
  Field(1, 'Age', '0-9', 3);
  Field(2, 'E-mail', '', 40);
  button := TMovieClip.Create(self, 'send', getNextHighestDepth);
  button.X := FieldLeft;
  button.Y := 262;
  Paint(button, 120, 36, $2E86C1);
  label_ := TTextField.Create(button, 'label', 1, 0, 7, 120, 24);
  label_.text := 'Send';
  label_.selectable := false;
  label_.setTextFormat(TTextFormat.Create('_sans', 16, $FFFFFF, true, false, false, '', '',
    'center'));
  button.onRelease := Send;
  message := TTextField.Create(self, 'message', getNextHighestDepth, 30, 312, 420, 24);
  message.setNewTextFormat(TTextFormat.Create('_sans', 14, $566573, false, true));
  message.text := 'Tab moves to the next field.';
  Selection.setFocus(fields[0]);
end;

function TForm.Good(i: Integer): Boolean;
var text: String; at: Integer;
begin
  text := Trim(fields[i].text);
  case i of
    0: Result := Length(text) >= 2;
    1: Result := (text <> '') and (StrToInt(text) >= 1) and (StrToInt(text) <= 120);
  else
    begin
      at := Pos('@', text);
      Result := (at > 1) and (Pos('.', Copy(text, at + 2, Length(text))) > 0) and
        (text[Length(text)] <> '.');
    end;
  end;
end;

{ Grey while a field is empty, then green or red. }
procedure TForm.Check(i: Integer);
begin
  if fields[i].text = '' then Paint(marks[i], 18, 18, Grey)
  else if Good(i) then Paint(marks[i], 18, 18, Green)
  else Paint(marks[i], 18, 18, Red);
end;

procedure TForm.Changed(sender: TObject);
var i: Integer;
begin
  for i := 0 to 2 do
    if fields[i] = sender then Check(i);
end;

procedure TForm.Send;
var i, wrong: Integer;
begin
  wrong := -1;
  for i := 2 downto 0 do
    if not Good(i) then begin
      Paint(marks[i], 18, 18, Red);
      wrong := i;
    end;
  if wrong >= 0 then begin
    { the focus selects the whole text: the caret goes to its end instead, to go on typing }
    Selection.setFocus(fields[wrong]);
    Selection.setSelection(Length(fields[wrong].text), Length(fields[wrong].text));
    message.text := 'Please check the marked field.';
    trace('form: field ' + IntToStr(wrong + 1) + ' is not right');
  end else begin
    Paint(button, 120, 36, Green);
    message.text := 'Thank you, ' + Trim(fields[0].text) + '.';
    trace('form: sent for ' + Trim(fields[0].text) + ', ' + fields[1].text + ', ' +
      fields[2].text);
  end;
end;

begin
  form := TForm.Create(nil, 'form', 1);
  form.Setup;
  trace('form: ready');
end.
