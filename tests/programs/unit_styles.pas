program UnitStyles;
{ The FlashText unit beyond plain text: a style sheet on html text, formats of ranges and
  single characters, text replaced in place, restricted input, collapsed blanks, scrolling,
  and the selection. }
uses Flash, FlashText;

var
  field, input: TTextField;
  css: TStyleSheet;
  big, red, f: TTextFormat;
  names: TStringList;

begin
  css := TStyleSheet.Create;
  if css.parseCSS('.title { font-size: 20px; color: #FF0000; } p { font-family: _sans; }') then
    trace('css parsed');
  names := css.getStyleNames;
  names.sortWith(0);
  trace('styles ' + names.join(' '));
  field := TTextField.Create(nil, 'field', 1, 10, 10, 300, 100);
  field.html := true;
  field.multiline := true;
  field.styleSheet := css;
  field.htmlText := '<span class="title">Scores</span>';
  trace('shown ' + field.text);
  field.styleSheet := nil;
  field.html := false;
  field.condenseWhite := true;
  field.text := 'one two three';
  big := TTextFormat.Create('_serif', 24);
  red := TTextFormat.Create;
  red.color := $FF0000;
  red.bold := true;
  field.setTextFormat(big);
  field.setRangeFormat(4, 7, red);
  field.setCharFormat(0, red);
  f := field.getCharFormat(5);
  trace('char 5 ' + f.font + ' ' + IntToStr(f.size) + ' ' + IntToStr(f.color) + ' ' +
    BoolToStr(f.bold));
  f := field.getRangeFormat(8, 13);
  trace('last word ' + IntToStr(f.size) + ' bold ' + BoolToStr(f.bold));
  f := field.getTextFormat;
  trace('whole size ' + IntToStr(f.size));
  field.replaceText(4, 7, 'TWO');
  trace('replaced ' + field.text);
  input := TTextField.Create(nil, 'input', 2, 10, 120, 200, 24);
  input.FieldType := 'input';
  input.restrict := '0-9';
  input.maxChars := 4;
  trace('input ' + input.FieldType + ' ' + input.restrict + ' ' + IntToStr(input.maxChars));
  input.antiAliasType := 'advanced';
  trace('anti-alias ' + input.antiAliasType);
  field.multiline := true;
  field.wordWrap := true;
  field.text := 'a' + #13 + 'b' + #13 + 'c' + #13 + 'd' + #13 + 'e' + #13 + 'f' + #13 + 'g' +
    #13 + 'h' + #13 + 'i' + #13 + 'j';
  if field.maxscroll > 1 then trace('scrolls');
  field.scroll := 2;
  trace('scroll ' + IntToStr(field.scroll));
  Selection.setFocus(input);
  trace('focus ' + Selection.getFocus);
  input.text := '1234';
  Selection.setSelection(1, 3);
  trace('selected ' + IntToStr(Selection.getBeginIndex) + ' to ' +
    IntToStr(Selection.getEndIndex));
end.
