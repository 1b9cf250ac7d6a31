unit W;
interface
uses U;
implementation
end.
