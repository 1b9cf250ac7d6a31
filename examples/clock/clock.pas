program Clock;
{ An analog clock: a face with hour and minute marks drawn once, three hands that are clips
  turned every frame from the time now (the second hand sweeps with the milliseconds), and
  the date written under the face. }
{$FRAME_WIDTH 360}
{$FRAME_HEIGHT 360}
{$FRAME_RATE 30}
{$BACKGROUND $2B2D42}
uses Flash, FlashText, FlashDate, FlashMath, StrUtils;

const
  Cx = 180;
  Cy = 170;
  Radius = 140;

type
  TClock = class(TMovieClip)
    hours, minutes, seconds: TMovieClip;
    caption: TTextField;
    procedure Build;
    function Hand(name: String; len, width: Double; color: Integer): TMovieClip;
    procedure Tick;
  end;

var
  clock: TClock;

function TClock.Hand(name: String; len, width: Double; color: Integer): TMovieClip;
begin
  Result := TMovieClip.Create(self, name, getNextHighestDepth);
  Result.lineStyle(width, color, 100, false, 'normal', 'round');
  Result.moveTo(0, len * 0.15);
  Result.lineTo(0, -len);
end;

procedure TClock.Build;
var i: Integer; a, inner: Double; face, cap: TMovieClip;
begin
  face := TMovieClip.Create(self, 'face', getNextHighestDepth);
  face.lineStyle(6, $8D99AE);
  face.beginFill($EDF2F4);
  face.moveTo(Radius, 0);
  for i := 1 to 72 do begin
    a := i * Pi / 36;
    face.lineTo(Radius * Cos(a), Radius * Sin(a));
  end;
  face.endFill;
  for i := 0 to 59 do begin
    a := i * Pi / 30;
    if i mod 5 = 0 then begin
      face.lineStyle(4, $2B2D42);
      inner := Radius - 22;
    end else begin
      face.lineStyle(1, $8D99AE);
      inner := Radius - 10;
    end;
    face.moveTo(inner * Sin(a), -inner * Cos(a));
    face.lineTo((Radius - 4) * Sin(a), -(Radius - 4) * Cos(a));
  end;
  hours := Hand('hours', 70, 8, $2B2D42);
  minutes := Hand('minutes', 105, 5, $2B2D42);
  seconds := Hand('seconds', 118, 2, $EF233C);
  cap := TMovieClip.Create(self, 'cap', getNextHighestDepth);
  cap.beginFill($EF233C);
  cap.moveTo(7, 0);
  for i := 1 to 24 do begin
    a := i * Pi / 12;
    cap.lineTo(7 * Cos(a), 7 * Sin(a));
  end;
  cap.endFill;
  caption := TTextField.Create(_root, 'caption', _root.getNextHighestDepth, 0, 322, 360, 30);
  caption.setNewTextFormat(TTextFormat.Create('_sans', 16, $EDF2F4, false, false, false, '',
    '', 'center'));
  X := Cx;
  Y := Cy;
  Tick;
  onEnterFrame := Tick;
end;

procedure TClock.Tick;
var now: TDate; s, m, h: Double;
begin
  now := TDate.Create();
  s := now.getSeconds + now.getMilliseconds / 1000;
  m := now.getMinutes + s / 60;
  h := now.getHours mod 12 + m / 60;
  seconds.Rotation := s * 6;
  minutes.Rotation := m * 6;
  hours.Rotation := h * 30;
  caption.text := IntToStr(now.getFullYear) + '-' + PadLeft(IntToStr(now.getMonth + 1), 2, '0') +
    '-' + PadLeft(IntToStr(now.getDate), 2, '0') + '  ' + PadLeft(IntToStr(now.getHours), 2, '0') +
    ':' + PadLeft(IntToStr(now.getMinutes), 2, '0') + ':' +
    PadLeft(IntToStr(now.getSeconds), 2, '0');
end;

begin
  clock := TClock.Create(nil, 'clock', 1);
  clock.Build;
  trace('clock running');
end.
