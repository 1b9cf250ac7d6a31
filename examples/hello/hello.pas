program Hello;
{ The smallest movie: a trace line (printed by velkaro run, shown in the IDE's output) and the
  same greeting on the stage. }
{$FRAME_WIDTH 480}
{$FRAME_HEIGHT 120}
{$BACKGROUND $FFF8E7}
uses Flash, FlashText;

var
  greeting: TTextField;

begin
  trace('Hello from Velkaro');
  greeting := TTextField.Create(nil, 'greeting', 1, 0, 35, 480, 50);
  greeting.text := 'Hello from Velkaro';
  greeting.setTextFormat(TTextFormat.Create('_sans', 32, $CC3300, true, false, false, '', '',
    'center'));
end.
