program GoldenConstStrings;
{ A typed constant array of strings, set up before the main block. }
const
  Names: array[0..2] of String = ('ann', 'bob', 'cy');
begin
  trace(Names[0] + Names[2])
end.
