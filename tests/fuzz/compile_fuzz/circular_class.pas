program P;
type TAnimal = class(TAnimal) end;
var a: TAnimal;
begin
end.
