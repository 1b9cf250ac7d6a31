program GoldenPropertyWrite;
{ A property of a Flash object written and read back. }
type
  TThing = external class(Object)
    constructor Create;
    property Caption: String as label;
  end;
var
  t: TThing;
begin
  t := TThing.Create;
  t.Caption := 'hi';
  trace(t.Caption)
end.
