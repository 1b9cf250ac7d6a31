program CaseStmt;
{ CASE with one label an arm, ELSE with and without ';', no match without ELSE, labels that
  are expressions (the first equal one wins), selectors of every type, nested CASE. }
var
  i, k: Integer;
  s: String;
  c: Char;
  line: String;
begin
  line := '';
  for i := 0 to 5 do
    case i of
      1: line := line + 'a';
      2: line := line + 'b';
      4: line := line + 'd';
    else
      line := line + '-'
    end;
  trace(line);
  line := '';
  for i := 0 to 3 do
    case i of
      1: line := line + 'x';
      3: begin
        line := line + 'y';
        line := line + 'z';
      end;
    end;
  trace(line);
  k := 2;
  case 4 of
    k + 1: trace('three');
    k * 2: trace('four');
    4: trace('four again');
  else trace('else');
  end;
  case -1 of
    -1: trace('minus one');
  end;
  s := 'beta';
  case s of
    'alpha': trace('AA');
    'beta': trace('BB');
    'b': trace('char b');
  end;
  c := 'z';
  case c of
    'y': trace('yy');
    'z': trace('zz');
  end;
  case c = 'z' of
    false: trace('false arm');
    true: trace('true arm');
  end;
  case 2.5 of
    2: trace('two');
    2.5: trace('two and a half');
  end;
  for i := 1 to 2 do
    case i of
      1: case k of
           2: trace('1/2');
         else trace('1/else');
         end;
      2: case k of
           3: trace('2/3');
         else trace('2/else')
         end;
    end;
  case 7 of
    1: trace('one');
  else
    begin
      trace('else block');
      trace('else block 2')
    end;
  end;
  trace('end');
end.
