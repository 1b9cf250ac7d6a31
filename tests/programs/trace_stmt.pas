program TraceStmt;
{ TRACE prints any STRING expression as one line, also an empty one. }
const
  S = 'constant';
var
  t: String;
begin
  trace('plain');
  trace('');
  trace(S);
  t := 'var';
  trace(t);
  trace(t + t);
  trace('a' + '');
  TRACE('upper');
  Trace(COPY('abcdef', 2, 2));
  trace(IntToStr(1) + IntToStr(2));
  trace('    spaces   ');
end.
