program Sort;
{ SORT uses the player's Array.sort, which compares the elements as strings. }
var
  a: array[0..5] of Integer;
  s: array[1..4] of String;
  o: array of String;
  i: Integer;
  line: String;
begin
  a[0] := 10;
  a[1] := 9;
  a[2] := 100;
  a[3] := 2;
  a[4] := 1;
  a[5] := -5;
  SORT(a);
  line := '';
  for i := 0 to 5 do
    line := line + IntToStr(a[i]) + ' ';
  trace(line);
  s[1] := 'pear';
  s[2] := 'apple';
  s[3] := 'Banana';
  s[4] := 'apple pie';
  sort(s);
  trace(s[1] + ',' + s[2] + ',' + s[3] + ',' + s[4]);
  o[0] := 'b';
  o[1] := 'a';
  SORT(o);
  trace(o[0] + o[1]);
end.
