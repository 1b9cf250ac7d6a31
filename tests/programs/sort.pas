program Sort;
{ SORT of numbers orders them by value (negative numbers, doubles and equal keys included),
  strings and string fields as the player compares text, objects by a numeric field by value. }
type
  TItem = class
    Name: String;
    Rank: Integer;
    Weight: Double;
    constructor Create(n: String; r: Integer; w: Double);
  end;
var
  a: array[0..7] of Integer;
  d: array of Double;
  s: array[1..4] of String;
  o: array of String;
  items: array[0..4] of TItem;
  i: Integer;
  line: String;

constructor TItem.Create(n: String; r: Integer; w: Double);
begin
  Name := n;
  Rank := r;
  Weight := w
end;

procedure ShowItems;
var k: Integer;
begin
  line := '';
  for k := 0 to 4 do
    line := line + items[k].Name + ' ';
  trace(line)
end;

begin
  a[0] := 10;
  a[1] := 9;
  a[2] := 100;
  a[3] := 2;
  a[4] := 1;
  a[5] := -5;
  a[6] := 9;
  a[7] := -40;
  SORT(a);
  line := '';
  for i := 0 to 7 do
    line := line + IntToStr(a[i]) + ' ';
  trace(line);
  d[0] := 2.5;
  d[1] := -0.5;
  d[2] := 10;
  d[3] := 2.25;
  d[4] := -12.75;
  SORT(d);
  line := '';
  for i := 0 to 4 do
    line := line + FloatToStr(d[i]) + ' ';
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
  items[0] := TItem.Create('e', 30, 1.5);
  items[1] := TItem.Create('b', 4, -2);
  items[2] := TItem.Create('d', 100, 0.25);
  items[3] := TItem.Create('a', -7, 20);
  items[4] := TItem.Create('c', 4, 3);
  SORT(items, Rank);
  trace(IntToStr(items[0].Rank) + ' ' + IntToStr(items[1].Rank) + ' ' + IntToStr(items[2].Rank) +
    ' ' + IntToStr(items[3].Rank) + ' ' + IntToStr(items[4].Rank));
  SORT(items, Weight);
  ShowItems;
  SORT(items, Name);
  ShowItems
end.
