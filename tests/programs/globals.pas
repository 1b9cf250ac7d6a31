program Globals;
{ Program variables live on the main timeline under the names they were declared with; they
  start out undefined. }
var
  MyValue: Integer;
  Text: String;
  Flag: Boolean;
  Ratio: Double;
begin
  trace(IntToStr(MyValue));
  trace('[' + Text + ']');
  trace(BoolToStr(Flag));
  trace(FloatToStr(Ratio));
  myvalue := 5;
  trace(IntToStr(MYVALUE));
  MyVALUE := myValue * 2;
  trace(IntToStr(MyValue));
  text := 'set';
  trace(TEXT);
end.
