program OpsBits;
{ Bitwise AND OR XOR NOT on integers and the three shifts, with negative operands and shift
  counts of 0, 31 and 32 (the player masks the count to five bits). }
var
  x, n: Integer;
begin
  trace(IntToStr(12 and 10));
  trace(IntToStr(12 or 10));
  trace(IntToStr(12 xor 10));
  trace(IntToStr(not 0));
  trace(IntToStr(not 5));
  trace(IntToStr(not -1));
  trace(IntToStr(-8 and 255));
  trace(IntToStr(-8 or 3));
  trace(IntToStr(-1 xor 5));
  x := -8;
  trace(IntToStr(1 shl 4));
  trace(IntToStr(1 << 31));
  trace(IntToStr(1 shl 32));
  trace(IntToStr(3 shl 30));
  trace(IntToStr(x shl 2));
  trace(IntToStr(x shri 1));
  trace(IntToStr(x >> 2));
  trace(IntToStr(5 shri 1));
  trace(IntToStr(x shr 1));
  trace(IntToStr(x >>> 28));
  trace(IntToStr(-1 >>> 1));
  trace(IntToStr(5 >>> 0));
  trace(IntToStr(-1 shr 31));
  trace(IntToStr(256 shr 4));
  n := 3;
  trace(IntToStr(1 shl n + 1));
  trace(IntToStr(x and $FF shl 4));
  trace(IntToStr(not x and 7));
  trace(IntToStr($F0F0 xor $FF00 or 1));
  x := 2147483647;
  trace(IntToStr(x + 1 or 0));
end.
