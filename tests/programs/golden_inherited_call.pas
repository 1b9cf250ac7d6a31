program GoldenInheritedCall;
{ A method that calls the method it overrides. }
type
  TA = class
    constructor Create;
    procedure Say(s: String);
  end;
  TB = class(TA)
    procedure Say(s: String);
  end;
var
  b: TB;

constructor TA.Create; begin end;
procedure TA.Say(s: String); begin trace('A ' + s) end;
procedure TB.Say(s: String); begin inherited Say(s); trace('B ' + s) end;

begin
  b := TB.Create;
  b.Say('x')
end.
