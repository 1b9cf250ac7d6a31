program Text;
{ Text and formatting: a title in a large font, a paragraph of html text styled with a style
  sheet, a bordered box with a background whose words are formatted range by range, and an
  input field with restricted characters. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 360}
{$BACKGROUND $FAF7F0}
uses Flash, FlashText;

var
  title, story, box, input, hint: TTextField;
  css: TStyleSheet;
  plain, loud, quiet: TTextFormat;

begin
  title := TTextField.Create(nil, 'title', 1, 20, 14, 440, 44);
  title.text := 'Text and formatting';
  title.setTextFormat(TTextFormat.Create('_serif', 30, $7A2E1F, true));

  css := TStyleSheet.Create;
  css.parseCSS('p { font-family: _sans; font-size: 15px; color: #333333; } ' +
    '.hot { color: #D62828; font-weight: bold; } .cool { color: #1D70A2; font-style: italic; }');
  story := TTextField.Create(nil, 'story', 2, 20, 66, 440, 70);
  story.multiline := true;
  story.wordWrap := true;
  story.html := true;
  story.styleSheet := css;
  story.htmlText := '<p>Html text takes a <span class="hot">style sheet</span>: classes for ' +
    '<span class="cool">words and phrases</span>, set once and used in every field.</p>';

  box := TTextField.Create(nil, 'box', 3, 20, 150, 440, 100);
  box.border := true;
  box.borderColor := $264653;
  box.background := true;
  box.backgroundColor := $E9F5F2;
  box.multiline := true;
  box.wordWrap := true;
  box.text := 'Formats apply to ranges: bold red here, small grey there, and a big ' +
    'blue word at the end: DONE';
  plain := TTextFormat.Create('_sans', 16, $264653);
  plain.leftMargin := 10;
  plain.rightMargin := 10;
  plain.leading := 6;
  box.setTextFormat(plain);
  loud := TTextFormat.Create;
  loud.bold := true;
  loud.color := $D62828;
  box.setRangeFormat(25, 33, loud);
  quiet := TTextFormat.Create;
  quiet.size := 11;
  quiet.color := $8D99AE;
  box.setRangeFormat(40, 50, quiet);
  loud := TTextFormat.Create('_serif', 26, $1D70A2, true);
  box.setRangeFormat(box.TextLength - 4, box.TextLength, loud);

  hint := TTextField.Create(nil, 'hint', 4, 20, 282, 200, 24);
  hint.text := 'Digits only:';
  hint.setTextFormat(TTextFormat.Create('_sans', 15, $333333));
  input := TTextField.Create(nil, 'input', 5, 120, 280, 120, 26);
  input.FieldType := 'input';
  input.border := true;
  input.background := true;
  input.backgroundColor := $FFFFFF;
  input.restrict := '0-9';
  input.maxChars := 6;
  input.setNewTextFormat(TTextFormat.Create('_typewriter', 16, $000000));
  input.text := '2024';
  Selection.setFocus(input);
  trace('text: ' + IntToStr(box.TextLength) + ' characters in the box');
end.
