program CallRecursion;
{ Routines that call themselves: results of deep and branching recursion, recursion over
  strings, a procedure that recurses twice per call, and one that builds a global value. }
var
  i: Integer;
  line: String;

function Fact(n: Integer): Integer;
begin
  if n <= 1 then Result := 1 else Result := n * Fact(n - 1);
end;

function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;

function Gcd(a, b: Integer): Integer;
begin
  if b = 0 then Result := a else Result := Gcd(b, a mod b);
end;

function IntPower(base, e: Integer): Integer;
begin
  if e = 0 then
    Result := 1
  else if e mod 2 = 0 then
    Result := IntPower(base * base, e div 2)
  else
    Result := base * IntPower(base, e - 1);
end;

function Reverse(s: String): String;
begin
  if Length(s) <= 1 then
    Result := s
  else
    Result := Reverse(Copy(s, 2, Length(s) - 1)) + s[1];
end;

function Ackermann(m, n: Integer): Integer;
begin
  if m = 0 then
    Result := n + 1
  else if n = 0 then
    Result := Ackermann(m - 1, 1)
  else
    Result := Ackermann(m - 1, Ackermann(m, n - 1));
end;

function SumTo(n: Integer): Integer;
begin
  if n = 0 then Result := 0 else Result := n + SumTo(n - 1);
end;

procedure Hanoi(n: Integer; src, dst, via: String);
begin
  if n > 0 then begin
    Hanoi(n - 1, src, via, dst);
    trace('move ' + IntToStr(n) + ' ' + src + '>' + dst);
    Hanoi(n - 1, via, dst, src);
  end;
end;

procedure CountDown(n: Integer);
begin
  if n >= 0 then begin
    line := line + IntToStr(n) + ' ';
    CountDown(n - 1);
  end;
end;

begin
  trace(IntToStr(Fact(10)));
  trace(IntToStr(Fact(12)));
  line := '';
  for i := 0 to 15 do
    line := line + IntToStr(Fib(i)) + ',';
  trace(line);
  trace(IntToStr(Gcd(1071, 462)) + ' ' + IntToStr(Gcd(17, 5)));
  trace(IntToStr(IntPower(3, 13)) + ' ' + IntToStr(IntPower(2, 30)));
  trace(Reverse('recursion') + ' ' + Reverse('') + Reverse('a'));
  trace(IntToStr(Ackermann(2, 3)));
  trace(IntToStr(SumTo(200)));
  Hanoi(3, 'A', 'C', 'B');
  line := '';
  CountDown(5);
  trace(line + 'go');
end.
