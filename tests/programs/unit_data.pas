program UnitData;
{ The Player's Array, String and Date objects through the FlashData and FlashDate units. }
uses FlashData, FlashDate;

var
  words, parts: TStringList;
  numbers: TNumberList;
  text: TFlashString;
  d: TDate;
  started: Double;
  i: Integer;
  sum: Double;

begin
  words := TStringList.Create;
  words.push('b');
  words.push('c');
  words.unshift('a');
  trace(words.join + ' ' + words.join(' | ') + ' ' + IntToStr(words.Count) + ' ' + words[1]);
  words[1] := 'B';
  trace(words.pop + words.shift + ' ' + IntToStr(words.Count) + ' ' + words[0]);
  text := TFlashString.Create('one,two,three');
  parts := text.split(',');
  parts.reverse;
  trace(parts.join('<') + ' ' + IntToStr(text.Len) + ' ' + text.toUpperCase);
  trace(IntToStr(text.indexOf('t')) + ' ' + IntToStr(text.indexOf('t', 5)) + ' ' +
    IntToStr(text.lastIndexOf('e')) + ' ' + IntToStr(text.indexOf('x')));
  trace(text.substr(4) + ' ' + text.substr(4, 3) + ' ' + text.substring(0, 3) + ' ' +
    text.charAt(2) + ' ' + IntToStr(text.charCodeAt(0)));
  numbers := TNumberList.Create;
  for i := 1 to 5 do
    numbers.push(i / 2);
  sum := 0;
  for i := 0 to numbers.Count - 1 do
    sum := sum + numbers[i];
  numbers.splice(1, 3);
  trace(FloatToStr(sum) + ' ' + numbers.join(' '));
  d := TDate.Create(2024, 1, 29, 13, 45, 30);
  trace(IntToStr(d.getFullYear) + '-' + IntToStr(d.getMonth + 1) + '-' + IntToStr(d.getDate) +
    ' ' + IntToStr(d.getHours) + ':' + IntToStr(d.getMinutes) + ':' + IntToStr(d.getSeconds) +
    ' weekday ' + IntToStr(d.getDay));
  d.setDate(d.getDate + 1);
  trace(IntToStr(d.getMonth + 1) + '-' + IntToStr(d.getDate));
  started := Now;
  d := TDate.Create();
  if (d.getFullYear >= 2024) and (Now >= started) then trace('the clock runs');
end.
