program GoldenEventHandler;
{ A handler of a user class assigned to an event property of a Flash object: the wrapper calls
  it on the object that assigned it. }
type
  TNotify = procedure(n: Integer) of object;
  TButton = external class(Object)
    constructor Create;
    property onPress: TNotify;
    procedure press(n: Integer) as onPress;
  end;
  TListener = class
    constructor Create;
    procedure Attach(b: TButton);
    procedure Pressed(n: Integer);
  end;
var
  button: TButton;
  listener: TListener;

constructor TListener.Create; begin end;
procedure TListener.Attach(b: TButton); begin b.onPress := Pressed end;
procedure TListener.Pressed(n: Integer); begin trace('pressed ' + IntToStr(n)) end;

begin
  button := TButton.Create;
  listener := TListener.Create;
  listener.Attach(button);
  button.press(7)
end.
