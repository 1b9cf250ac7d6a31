program CallInheritedMethod;
{ INHERITED calls the ancestor's method on the current object: its fields and its other
  methods are those of the object the call is made in. }
type
  TA = class
    n: Integer;
    constructor Create(k: Integer);
    procedure Hello;
    procedure Add(k: Integer);
  end;

  TB = class(TA)
    procedure Hello;
    procedure Add(k: Integer);
  end;

var
  b: TB;

constructor TA.Create(k: Integer);
begin
  n := k;
end;

procedure TA.Hello;
begin
  trace('A hello ' + IntToStr(n));
end;

procedure TA.Add(k: Integer);
begin
  n := n + k;
end;

procedure TB.Hello;
begin
  trace('B hello ' + IntToStr(n));
  inherited Hello;
end;

procedure TB.Add(k: Integer);
begin
  inherited Add(k * 10);
  trace('added ' + IntToStr(k));
end;

begin
  b := TB.Create(3);
  b.Hello;
  b.Add(2);
  trace(IntToStr(b.n));
end.
