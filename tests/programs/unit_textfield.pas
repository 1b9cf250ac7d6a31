program UnitTextField;
{ Text fields and formats of the FlashText unit: a field made on the main timeline and one
  inside a clip, their text written and traced back, formats set and read. }
uses Flash, FlashText;

var
  t, inner: TTextField;
  f, g: TTextFormat;
  holder: TMovieClip;

begin
  t := TTextField.Create(nil, 'label', 1, 10, 20, 200, 30);
  t.text := 'Hello, field';
  trace(t.text);
  trace(IntToStr(t.TextLength) + ' ' + t.Name + ' ' + FloatToStr(t.X) + ',' + FloatToStr(t.Y));
  t.text := t.text + '!';
  trace(t.text);
  f := TTextFormat.Create('Arial', 24, $FF0000, true);
  t.setTextFormat(f);
  g := t.getTextFormat;
  trace(g.font + ' ' + IntToStr(g.size) + ' ' + IntToStr(g.color) + ' ' + BoolToStr(g.bold) + ' ' +
    BoolToStr(g.italic));
  f := TTextFormat.Create();
  f.italic := true;
  f.align := 'center';
  t.setTextFormat(f);
  g := t.getTextFormat;
  trace(g.font + ' ' + BoolToStr(g.bold) + ' ' + BoolToStr(g.italic) + ' ' + g.align);
  t.textColor := $00FF00;
  trace(IntToStr(t.textColor));
  t.border := true;
  t.background := true;
  t.backgroundColor := $FFFFCC;
  t.autoSize := 'left';
  trace(t.autoSize);
  t.FieldType := 'input';
  trace(t.FieldType);
  t.html := true;
  t.htmlText := '<b>bold</b> text';
  trace(t.text);
  holder := TMovieClip.Create(nil, 'holder', 2);
  holder.X := 100;
  inner := TTextField.Create(holder, 'inner', 1, 0, 0, 50, 20);
  inner.text := 'inner';
  trace(inner.Parent.Name + ' ' + inner.text);
  inner.removeTextField;
  trace('removed');
end.
