program CallDefaults;
{ Parameters with default values: left out at the end of a list, after a trailing comma,
  and for a routine named without parentheses whose every parameter has a default; in
  functions, procedures, methods and constructors. }
type
  TGreeter = class
    greeting: String;
    constructor Create(text: String = 'Hello');
    function Greet(name: String = 'world'; times: Integer = 1): String;
  end;

var
  g: TGreeter;

function Describe(n: Integer; unitName: String = 'items'; verbose: Boolean = false): String;
begin
  Result := IntToStr(n) + ' ' + unitName;
  if verbose then Result := 'there are ' + Result;
end;

function Scale(x: Double; factor: Double = 2.5): Double;
begin
  Result := x * factor;
end;

function Next(n: Integer = 41): Integer;
begin
  Result := n + 1;
end;

function Span(first: Integer = 1; last: Integer = 10): String;
begin
  Result := IntToStr(first) + '..' + IntToStr(last);
end;

procedure Show(s: String = 'nothing' + ' to say');
begin
  trace(s);
end;

constructor TGreeter.Create(text: String);
begin
  greeting := text;
end;

function TGreeter.Greet(name: String; times: Integer): String;
var i: Integer;
begin
  Result := '';
  for i := 1 to times do begin
    if i > 1 then Result := Result + ' ';
    Result := Result + greeting + ', ' + name + '!';
  end;
end;

begin
  trace(Describe(3));
  trace(Describe(3, 'boxes'));
  trace(Describe(3, 'boxes', true));
  trace(Describe(4,));
  trace(FloatToStr(Scale(2)) + ' ' + FloatToStr(Scale(2, 4)));
  trace(IntToStr(Next) + ' ' + IntToStr(Next()) + ' ' + IntToStr(Next(1)));
  trace(Span + ' ' + Span(5) + ' ' + Span(5, 6) + ' ' + Span(3,));
  Show;
  Show();
  Show('something');
  g := TGreeter.Create;
  trace(g.Greet);
  trace(g.Greet('Ada'));
  trace(g.Greet('Bob', 2));
  g := TGreeter.Create('Hi');
  trace(g.Greet);
end.
