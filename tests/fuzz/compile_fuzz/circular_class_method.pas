program P;
type TAnimal = class(TAnimal) procedure Speak; end;
begin
end.
