program UnitSoundKeys;
{ The FlashSound and FlashInput units beyond the basics: a sound's channel mix set and read
  back, the stage's display state, and key codes of the whole keyboard. }
uses Flash, FlashSound, FlashInput;

var
  snd: TSound;
  mix: TSoundTransform;

begin
  snd := TSound.Create(nil);
  mix := TSoundTransform.Create;
  mix.ll := 50;
  mix.lr := 50;
  mix.rl := 0;
  mix.rr := 100;
  snd.setTransform(mix);
  mix := snd.getTransform;
  trace('mix ' + IntToStr(mix.ll) + ' ' + IntToStr(mix.lr) + ' ' + IntToStr(mix.rl) + ' ' +
    IntToStr(mix.rr));
  trace('display ' + Stage.displayState);
  trace('keys ' + IntToStr(VK_A) + ' ' + IntToStr(VK_Z) + ' ' + IntToStr(VK_0) + ' ' +
    IntToStr(VK_NUMPAD5) + ' ' + IntToStr(VK_F12) + ' ' + IntToStr(VK_SEMICOLON));
  if not Key.isToggled(VK_CAPSLOCK) then trace('caps lock off');
  Mouse.show;
  trace('mouse shown');
end.
