program UnitLists;
{ The FlashData and FlashDate units beyond the basics: sorting with options and by a
  comparison method, sorting records by a field, splicing, slicing and joining lists,
  strings sliced and built from codes, and dates in UTC. }
uses FlashData, FlashDate;

type
  TScore = class
    name: String;
    points: Integer;
    constructor Create(aName: String; aPoints: Integer);
  end;

  TSorter = class
    constructor Create;
    function ByLength(a, b: String): Integer;
    procedure Sort(list: TStringList);
  end;

var
  words, more, part: TStringList;
  numbers: TNumberList;
  scores: TObjectList;
  s: TScore;
  sorter: TSorter;
  text: TFlashString;
  d: TDate;
  t: Double;
  i: Integer;

constructor TScore.Create(aName: String; aPoints: Integer);
begin
  name := aName;
  points := aPoints;
end;

constructor TSorter.Create;
begin
end;

function TSorter.ByLength(a, b: String): Integer;
begin
  Result := Length(a) - Length(b);
end;

{ A method reference names a method of the current object, so the sorting is done here. }
procedure TSorter.Sort(list: TStringList);
begin
  list.sortBy(ByLength);
end;

begin
  words := TStringList.Create;
  words.push('pear');
  words.push('Apple');
  words.push('fig');
  words.push('banana');
  words.sort_;
  trace('sorted ' + words.join(' '));
  words.sortWith(SORT_CASEINSENSITIVE);
  trace('ignoring case ' + words.join(' '));
  words.sortWith(SORT_CASEINSENSITIVE or SORT_DESCENDING);
  trace('descending ' + words.join(' '));
  sorter := TSorter.Create;
  sorter.Sort(words);
  trace('by length ' + words.join(' '));
  more := TStringList.Create;
  more.push('kiwi');
  part := words.concat(more);
  trace('joined ' + part.join(',') + ' count ' + IntToStr(part.Count));
  part := part.slice(1, 3);
  trace('slice ' + part.toString);
  part := words.splice(1, 2, 'plum');
  trace('spliced out ' + part.join(' ') + ', left ' + words.join(' '));

  numbers := TNumberList.Create;
  numbers.push(30);
  numbers.push(4);
  numbers.push(100);
  numbers.push(-2.5);
  numbers.sortWith(SORT_NUMERIC);
  trace('numbers ' + numbers.join(' '));
  numbers.sortWith(SORT_NUMERIC or SORT_DESCENDING);
  trace('numbers down ' + numbers.join(' '));

  scores := TObjectList.Create;
  scores.push(TScore.Create('Ann', 120));
  scores.push(TScore.Create('Bob', 95));
  scores.push(TScore.Create('Cy', 310));
  scores.sortOn('points', SORT_NUMERIC or SORT_DESCENDING);
  for i := 0 to scores.Count - 1 do begin
    s := scores[i];
    trace(IntToStr(i + 1) + '. ' + s.name + ' ' + IntToStr(s.points));
  end;

  text := TFlashString.Create('Hello, world');
  trace(text.slice(-5) + ' ' + text.slice(0, 5) + ' ' + IntToStr(text.Len));
  part := text.split(', ', 1);
  trace('first piece ' + part.join('|') + ' of ' + IntToStr(part.Count));
  trace(fromCharCode(80) + fromCharCode(97) + fromCharCode(115) + ' ' + text.valueOf);

  t := DateUTC(2024, 1, 29, 12, 30);
  d := TDate.Create(t);
  trace('utc ' + IntToStr(d.getUTCFullYear) + '-' + IntToStr(d.getUTCMonth + 1) + '-' +
    IntToStr(d.getUTCDate) + ' ' + IntToStr(d.getUTCHours) + ':' + IntToStr(d.getUTCMinutes) +
    ' day ' + IntToStr(d.getUTCDay));
  d.setUTCDate(1);
  d.setUTCHours(0);
  d.setUTCMinutes(0);
  trace('first of month ' + FloatToStr(d.getTime) + ' = ' + FloatToStr(DateUTC(2024, 1)));
  d.setUTCFullYear(2000, 0, 1);
  d.setUTCMilliseconds(250);
  trace('millennium ' + FloatToStr(d.valueOf) + ' ms ' + IntToStr(d.getUTCMilliseconds));
end.
