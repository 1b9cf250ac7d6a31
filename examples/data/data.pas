program Data;
{ Data: a high-score table parsed from XML text, sorted by points and shown in a text field
  with tab stops; a local shared object counts the visits and keeps the best score between
  them. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$BACKGROUND $F6F1E9}
uses Flash, FlashText, FlashData, FlashNet, StrUtils;

const
  Scores = '<?xml version="1.0"?>' +
    '<scores game="Breakout">' +
    '  <score name="Ann" points="1250" level="7"/>' +
    '  <score name="Bob" points="980" level="5"/>' +
    '  <score name="Cy" points="1710" level="9"/>' +
    '  <score name="Dee" points="640" level="4"/>' +
    '  <score name="Eve" points="1420" level="8"/>' +
    '</scores>';

type
  TEntry = class
    name: String;
    points, level: Integer;
    constructor Create(node: TXMLNode);
  end;

var
  doc: TXML;
  node: TXMLNode;
  entries: TObjectList;
  entry: TEntry;
  store: TSharedObject;
  saved: TSharedData;
  title, table, footer: TTextField;
  head, rows, f: TTextFormat;
  band: TMovieClip;
  visits, i: Integer;
  text: String;

constructor TEntry.Create(node: TXMLNode);
begin
  name := node.attributes['name'];
  points := StrToInt(node.attributes['points']);
  level := StrToInt(node.attributes['level']);
end;

begin
  doc := TXML.Create;
  doc.ignoreWhite := true;
  doc.parseXML(Scores);
  if doc.status <> 0 then trace('bad XML: ' + IntToStr(doc.status));
  entries := TObjectList.Create;
  node := doc.firstChild.firstChild;
  while node <> nil do begin
    entries.push(TEntry.Create(node));
    node := node.nextSibling;
  end;
  entries.sortOn('points', SORT_NUMERIC or SORT_DESCENDING);

  band := TMovieClip.Create(nil, 'band', _root.getNextHighestDepth);
  band.beginFill($3D405B);
  band.moveTo(0, 0);
  band.lineTo(480, 0);
  band.lineTo(480, 60);
  band.lineTo(0, 60);
  band.endFill;
  title := TTextField.Create(nil, 'title', _root.getNextHighestDepth, 20, 14, 440, 36);
  title.text := 'High scores: ' + doc.firstChild.attributes['game'];
  title.setTextFormat(TTextFormat.Create('_sans', 22, $F4F1DE, true));

  head := TTextFormat.Create('_sans', 15, $81B29A, true);
  head.tabStops := [50, 230, 350];
  rows := TTextFormat.Create('_sans', 15, $3D405B);
  rows.tabStops := [50, 230, 350];
  table := TTextField.Create(nil, 'table', _root.getNextHighestDepth, 20, 80, 440, 200);
  table.multiline := true;
  text := '#' + #9 + 'Name' + #9 + 'Points' + #9 + 'Level';
  for i := 0 to entries.Count - 1 do begin
    entry := entries[i];
    text := text + #13 + IntToStr(i + 1) + '.' + #9 + entry.name + #9 + IntToStr(entry.points) +
      #9 + IntToStr(entry.level);
  end;
  table.text := text;
  table.setTextFormat(rows);
  table.setRangeFormat(0, 20, head);
  f := TTextFormat.Create;
  f.leading := 8;
  table.setTextFormat(f);

  store := SharedObjectGetLocal('velkaro-data-example');
  saved := store.data;
  visits := StrToIntDef(saved['visits'], 0) + 1;
  saved['visits'] := IntToStr(visits);
  entry := entries[0];
  saved['best'] := entry.name;
  store.flush;
  footer := TTextField.Create(nil, 'footer', _root.getNextHighestDepth, 20, 300, 440, 40);
  footer.text := 'Visit ' + IntToStr(visits) + ' (kept in a shared object); best: ' +
    saved['best'];
  footer.setTextFormat(TTextFormat.Create('_sans', 13, $E07A5F, false, true));
  trace('data: ' + IntToStr(entries.Count) + ' scores, best ' + entry.name);
end.
