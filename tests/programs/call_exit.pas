program CallExit;
{ EXIT leaves a function with the result it has so far, or a procedure, from anywhere in the
  body: straight code, IF, CASE arms (also nested and inside loops), FOR, WHILE and REPEAT. }
var
  i: Integer;
  line: String;

function Sign(n: Integer): Integer;
begin
  Result := 0;
  if n = 0 then exit;
  Result := 1;
  if n > 0 then exit;
  Result := -1;
end;

function Name(n: Integer): String;
begin
  Result := 'many';
  case n of
    0: begin
      Result := 'none';
      exit;
    end;
    1: begin
      Result := 'one';
      exit
    end;
    2: Result := 'two';
  end;
  Result := Result + '!';
end;

function Classify(a, b: Integer): String;
begin
  Result := '';
  case a of
    1: case b of
         1: begin
           Result := 'one-one';
           exit;
         end;
         2: Result := 'one-two';
       end;
    2: exit;
  else
    Result := 'other';
  end;
  Result := Result + '.';
end;

function FirstSquareOver(limit: Integer): Integer;
var k: Integer;
begin
  Result := -1;
  for k := 1 to 1000 do
    if k * k > limit then begin
      Result := k;
      exit;
    end;
end;

function IndexOf(c: Char; s: String): Integer;
var k: Integer;
begin
  Result := 0;
  k := 1;
  while k <= Length(s) do begin
    if s[k] = c then begin
      Result := k;
      exit;
    end;
    k := k + 1;
  end;
end;

function Digits(n: Integer): Integer;
begin
  Result := 0;
  repeat
    Result := Result + 1;
    n := n div 10;
    if n = 0 then exit;
  until false;
end;

procedure Report(n: Integer);
begin
  if n < 0 then begin
    trace('negative');
    exit;
  end;
  trace('value ' + IntToStr(n));
end;

procedure Scan(limit: Integer);
var k: Integer;
begin
  for k := 1 to 10 do begin
    case k mod 3 of
      0: if k > limit then exit;
    end;
    line := line + IntToStr(k);
  end;
end;

procedure FindProduct(p: Integer);
var a, b: Integer;
begin
  for a := 1 to 5 do
    for b := 1 to 5 do
      if a * b = p then begin
        trace('found ' + IntToStr(a) + '*' + IntToStr(b));
        exit;
      end;
  trace('no product ' + IntToStr(p));
end;

begin
  trace(IntToStr(Sign(-5)) + ' ' + IntToStr(Sign(0)) + ' ' + IntToStr(Sign(7)));
  for i := 0 to 3 do
    trace(Name(i));
  trace(Classify(1, 1) + ' ' + Classify(1, 2) + ' ' + Classify(1, 3) + ' [' + Classify(2, 1) +
    '] ' + Classify(3, 0));
  trace(IntToStr(FirstSquareOver(50)) + ' ' + IntToStr(FirstSquareOver(2000000)));
  trace(IntToStr(IndexOf('c', 'abcabc')) + ' ' + IntToStr(IndexOf('z', 'abc')));
  trace(IntToStr(Digits(0)) + ' ' + IntToStr(Digits(7)) + ' ' + IntToStr(Digits(12345)));
  Report(-1);
  Report(3);
  line := '';
  Scan(4);
  trace(line);
  line := '';
  Scan(100);
  trace(line);
  FindProduct(6);
  FindProduct(7);
  trace('done');
end.
