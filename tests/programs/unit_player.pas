program UnitPlayer;
{ The Player's stage, keyboard, mouse and sound objects through the Flash, FlashInput and
  FlashSound units. }
uses Flash, FlashInput, FlashSound;

type
  TListener = class(TFlashPoint)
    procedure onKeyDown;
  end;

var
  snd: TSound;
  listener: TListener;

procedure TListener.onKeyDown;
begin
  trace('key ' + IntToStr(Key.getCode));
end;

begin
  trace('stage ' + IntToStr(Stage.width) + 'x' + IntToStr(Stage.height));
  if not Key.isDown(VK_LEFT) and not Key.isDown(VK_SPACE) and not Key.isDown(Ord('A')) then
    trace('no key down');
  trace(IntToStr(VK_ENTER) + ' ' + IntToStr(VK_ESCAPE) + ' ' + IntToStr(VK_F1));
  listener := TListener.Create;
  Key.addListener(listener);
  if Key.removeListener(listener) then trace('listener removed');
  Mouse.addListener(listener);
  if Mouse.removeListener(listener) then trace('mouse listener removed');
  snd := TSound.Create(nil);
  snd.setVolume(70);
  snd.setPan(-50);
  trace('volume ' + IntToStr(snd.getVolume) + ' pan ' + IntToStr(snd.getPan));
  snd := TSound.Create(_root);
  trace('clip volume ' + IntToStr(snd.getVolume));
end.
