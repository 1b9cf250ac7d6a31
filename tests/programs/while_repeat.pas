program WhileRepeat;
{ WHILE tests before each pass (zero passes possible); REPEAT runs its body at least once and
  stops when its condition holds; an empty REPEAT body. }
var
  i, n: Integer;
  line: String;
begin
  i := 0;
  while i < 5 do
    i := i + 2;
  trace(IntToStr(i));
  n := 0;
  while false do
    n := n + 1;
  while n > 0 do
    n := n - 1;
  trace(IntToStr(n));
  i := 10;
  line := '';
  while i > 0 do
  begin
    line := line + IntToStr(i) + ' ';
    i := i div 2;
  end;
  trace(line);
  n := 0;
  repeat
    n := n + 1
  until true;
  trace(IntToStr(n));
  i := 0;
  repeat
    i := i + 1;
    n := n * 2;
  until n > 50;
  trace(IntToStr(i) + ' ' + IntToStr(n));
  repeat until true;
  i := 0;
  repeat
    i := i + 1;
    if i = 2 then
      trace('two');
  until i >= 3;
  trace(IntToStr(i));
  i := 0;
  n := 0;
  while i < 3 do
  begin
    repeat
      n := n + 1;
    until n mod 4 = 0;
    i := i + 1;
  end;
  trace(IntToStr(n));
end.
