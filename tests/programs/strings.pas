program Strings;
{ Concatenation of strings and characters, indexing from 1, COPY, LENGTH, ORD and CHR. }
var
  s, t: String;
  c: Char;
  i: Integer;
begin
  s := 'hello';
  t := s + ', ' + 'world';
  trace(t);
  trace('a' + 'b');
  trace('x' + '');
  trace('' + '');
  trace(IntToStr(LENGTH(s)));
  trace(IntToStr(LENGTH('')));
  trace(IntToStr(LENGTH(t)));
  trace(s[1] + s[5]);
  c := s[2];
  trace(c + '');
  trace('[' + s[0] + ']');
  trace('[' + s[6] + ']');
  trace(COPY(s, 2, 3));
  trace(COPY(s, 1, 5));
  trace(COPY(s, 4, 10));
  trace('[' + COPY(s, 3, 0) + ']');
  trace(IntToStr(ORD('A')));
  trace(IntToStr(ORD(s[1])));
  trace(IntToStr(ORD(#9)));
  trace(CHR(72) + CHR(105));
  trace(CHR(ORD('a') + 1) + '');
  t := '';
  for i := LENGTH(s) downto 1 do
    t := t + s[i];
  trace(t);
  t := '';
  for i := 1 to 3 do
    t := t + CHR(ORD('0') + i);
  trace(t);
  trace('it''s');
  trace('tab'#9'end');
  trace(#72#105);
  trace('a' + #66 + 'c');
  s := 'x';
  trace(s);
  c := 'y';
  s := c;
  trace(s + c);
  trace(IntToStr(LENGTH(s + 'abc')));
  trace("double quoted");
end.
