program Hello;
{ The smallest movie: a trace line (printed by velkaro run, shown in the IDE's output) and the
  same greeting on the stage. }
{$BACKGROUND $FFF8E7}
uses Flash, FlashText;

var
  greeting: TTextField;

begin
  trace('Hello from Velkaro');
  greeting := TTextField.Create(nil, 'greeting', 1, 0, 270, 800, 60);
  greeting.text := 'Hello from Velkaro';
  greeting.setTextFormat(TTextFormat.Create('_sans', 40, $CC3300, true, false, false, '', '',
    'center'));
end.
