program GoldenClassMethods;
{ A class with two methods: its set-up code stores both functions into every new object. }
type
  TBall = class
    constructor Create;
    procedure Move;
    procedure Draw;
  end;
var
  b: TBall;

constructor TBall.Create; begin end;
procedure TBall.Move; begin trace('move') end;
procedure TBall.Draw; begin trace('draw') end;

begin
  b := TBall.Create;
  b.Move;
  b.Draw
end.
