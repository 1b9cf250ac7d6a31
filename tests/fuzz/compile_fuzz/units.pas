program P;
uses U, V;
{$FRAME_RATE 24}{$NOTE x}
begin
end.
