program UnitStrUtils;
{ The string helpers of the StrUtils unit: routines with Pascal bodies defined in the unit,
  whose definitions run before the program's own code. }
uses StrUtils;

var
  s: String;

begin
  trace(UpperCase('abc') + ' ' + LowerCase('DeF'));
  trace(IntToStr(Pos('lo', 'hello')) + ' ' + IntToStr(Pos('z', 'hello')) + ' ' +
    IntToStr(Pos('h', 'hello')));
  trace('[' + Trim('  x y  ') + '][' + Trim('') + '][' + Trim('   ') + '][' + Trim('ab') + ']');
  trace(StringOfChar('*', 5) + StringOfChar('-', 0) + '|');
  trace(PadLeft('7', 3, '0') + ' [' + PadRight('ab', 4) + '] ' + PadLeft('long', 2));
  trace(StringReplace('a-b-c', '-', ' + ') + ' ' + StringReplace('aaa', 'a', 'bb'));
  trace(IntToStr(StrToInt('123') + 1) + ' ' + IntToStr(StrToIntDef('zz', -1)) + ' ' +
    IntToStr(StrToInt('42abc')));
  trace(FloatToStr(StrToFloat('2.5') * 2));
  trace(IntToHex(255) + ' ' + IntToHex(255, 4) + ' ' + IntToHex(-1) + ' ' + IntToHex(0));
  s := 'Mixed Case';
  trace(UpperCase(s) + ' ' + IntToStr(Length(LowerCase(s))));
end.
