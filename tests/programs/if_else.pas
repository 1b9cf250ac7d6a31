program IfElse;
{ IF with and without ELSE, nested, ELSE binding to the nearest IF, empty branches. }
var
  i: Integer;
  b: Boolean;
begin
  for i := 1 to 4 do
  begin
    if i = 1 then trace('one')
    else if i = 2 then trace('two')
    else if i = 3 then
    begin
      trace('three');
      trace('still three')
    end
    else trace('other');
  end;
  b := false;
  if b then trace('not shown');
  if not b then trace('shown');
  if true then if b then trace('inner') else trace('inner else');
  if false then if true then trace('xx') else trace('yy');
  if b then ;
  if b then begin end else trace('empty then');
  if i > 3 then
    if i > 4 then
      trace('i > 4')
    else
      trace('i = 4')
  else
    trace('i < 4');
  if (i > 0) and (i < 10) then trace('in range');
  { After the loop i holds 5, the first value past the limit. }
  if b or (i = 5) then begin end else trace('never');
  trace('done');
end.
