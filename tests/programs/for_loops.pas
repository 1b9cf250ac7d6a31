program ForLoops;
{ FOR TO and DOWNTO: zero, one and several passes; the value after the loop is the first one
  past the limit; the limit is read again before every pass; the body may change the counter. }
var
  i, j, n, count: Integer;
  line: String;
begin
  line := '';
  for i := 1 to 5 do
    line := line + IntToStr(i);
  trace(line);
  trace(IntToStr(i));
  line := '';
  for i := 5 downto 1 do
    line := line + IntToStr(i);
  trace(line);
  trace(IntToStr(i));
  count := 0;
  for i := 1 to 0 do
    count := count + 1;
  trace(IntToStr(count) + ' ' + IntToStr(i));
  for i := 0 downto 1 do
    count := count + 1;
  trace(IntToStr(count) + ' ' + IntToStr(i));
  for i := 5 downto 5 do
    count := count + 1;
  trace(IntToStr(count) + ' ' + IntToStr(i));
  for i := 7 to 7 do
    count := count + 1;
  trace(IntToStr(count) + ' ' + IntToStr(i));
  for i := -2 to 2 do
    count := count + i;
  trace(IntToStr(count));
  n := 6;
  count := 0;
  for i := 1 to n do
  begin
    n := n - 1;
    count := count + 1;
  end;
  trace(IntToStr(count) + ' ' + IntToStr(n) + ' ' + IntToStr(i));
  count := 0;
  for i := 1 to 10 do
  begin
    count := count + 1;
    i := i + 2;
  end;
  trace(IntToStr(count) + ' ' + IntToStr(i));
  line := '';
  for i := 1 to 3 do
    for j := i downto 1 do
      line := line + IntToStr(i * 10 + j) + ' ';
  trace(line);
  for i := 1 to 3 do ;
  trace(IntToStr(i));
end.
