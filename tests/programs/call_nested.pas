program CallNested;
{ Calls inside calls and functions inside expressions, conditions, loop bounds and CASE
  selectors. }
var
  a, b: Integer;
  s: String;
  ok: Boolean;

function Sq(n: Integer): Integer;
begin
  Result := n * n;
end;

function Add(x, y: Integer): Integer;
begin
  Result := x + y;
end;

function Max3(x, y, z: Integer): Integer;
begin
  Result := x;
  if y > Result then Result := y;
  if z > Result then Result := z;
end;

function IsEven(n: Integer): Boolean;
begin
  Result := n mod 2 = 0;
end;

function Twice(s: String): String;
begin
  Result := s + s;
end;

function Wrap(s: String; left, right: Char): String;
begin
  Result := left + s + right;
end;

function Half(x: Double): Double;
begin
  Result := x / 2;
end;

function Compose(n: Integer): Integer;
begin
  Result := Sq(Add(n, 1)) - Sq(n);
end;

procedure Show(caption: String; value: Integer);
begin
  trace(caption + '=' + IntToStr(value));
end;

begin
  a := 3;
  b := 4;
  Show('sq', Sq(a) + Sq(b));
  Show('nested', Add(Sq(Add(a, 1)), Add(b, Sq(2))));
  Show('max', Max3(Sq(2), Add(a, b), Sq(a) - 1));
  Show('compose', Compose(10));
  Show('args', Add(Add(Add(1, 2), Add(3, 4)), Add(Add(5, 6), Add(7, 8))));
  if IsEven(Sq(b)) and not IsEven(Sq(a)) then trace('even odd');
  ok := IsEven(Add(a, b)) or IsEven(Max3(1, 2, 3) * 2);
  if ok then trace('ok');
  s := Wrap(Twice(Wrap('x', '(', ')')), '[', ']');
  trace(s);
  trace(Twice(IntToStr(Sq(Sq(2)))));
  trace(FloatToStr(Half(Half(Sq(a)))));
  while Sq(a) < 100 do
    a := Add(a, a);
  Show('grown', a);
  for b := Sq(1) to Add(1, 2) do
    Show('loop', Sq(b) * Compose(b));
  case Max3(1, Sq(2), 3) of
    4: trace('case four');
  else
    trace('case other');
  end;
end.
