program CallInheritedConstructor;
{ An explicit constructor of a class derived from a user class: INHERITED Create sets up the
  object being constructed, which keeps the ancestor's methods and gets its own. }
type
  TA = class
    n: Integer;
    constructor Create(k: Integer);
    procedure Hello;
  end;

  TB = class(TA)
    label_: String;
    constructor Create(k: Integer);
    procedure Bye;
  end;

var
  b: TB;

constructor TA.Create(k: Integer);
begin
  n := k;
end;

procedure TA.Hello;
begin
  trace('hello ' + IntToStr(n));
end;

constructor TB.Create(k: Integer);
begin
  inherited Create(k + 1);
  label_ := 'b';
end;

procedure TB.Bye;
begin
  trace('bye ' + label_ + ' ' + IntToStr(n));
end;

begin
  b := TB.Create(4);
  b.Hello;
  b.Bye;
end.
