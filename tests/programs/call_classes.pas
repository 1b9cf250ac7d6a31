program CallClasses;
{ User classes: fields, methods that call each other, constructors with and without defaults,
  a derived class with the automatic constructor and a method that replaces its parent's,
  objects linked to objects, array fields, and a function that answers an object. }
type
  TCounter = class
    count: Integer;
    step: Integer;
    constructor Create(start: Integer; stepBy: Integer = 1);
    procedure Tick;
    procedure TickTimes(n: Integer);
    function Value: Integer;
  end;

  TAnimal = class
    name: String;
    legs: Integer;
    constructor Create(aName: String; aLegs: Integer);
    function Describe: String;
    function Sound: String;
    procedure Speak;
  end;

  { No constructor of its own: the automatic one takes the object from TAnimal's and adds
    TDog's methods, so Sound is TDog's for TAnimal's Describe and Speak too. }
  TDog = class(TAnimal)
    tricks: Integer;
    function Sound: String;
    procedure Teach(n: Integer);
    function Trick: String;
  end;

  TNode = class
    value: Integer;
    next: TNode;
    constructor Create(v: Integer; rest: TNode);
    function Sum: Integer;
    function Count: Integer;
  end;

  TStack = class
    items: array of Integer;
    top: Integer;
    constructor Create;
    procedure Push(v: Integer);
    function Pop: Integer;
    function Empty: Boolean;
  end;

var
  c, c2: TCounter;
  a: TAnimal;
  d: TDog;
  list: TNode;
  st, st2: TStack;
  i: Integer;
  line: String;

constructor TCounter.Create(start: Integer; stepBy: Integer);
begin
  count := start;
  step := stepBy;
end;

procedure TCounter.Tick;
begin
  count := count + step;
end;

procedure TCounter.TickTimes(n: Integer);
var i: Integer;
begin
  for i := 1 to n do
    Tick;
end;

function TCounter.Value: Integer;
begin
  Result := count;
end;

constructor TAnimal.Create(aName: String; aLegs: Integer);
begin
  name := aName;
  legs := aLegs;
end;

function TAnimal.Describe: String;
begin
  Result := name + ' has ' + IntToStr(legs) + ' legs and says ' + Sound;
end;

function TAnimal.Sound: String;
begin
  Result := '...';
end;

procedure TAnimal.Speak;
begin
  trace(name + ': ' + Sound);
end;

function TDog.Sound: String;
begin
  Result := 'woof';
end;

procedure TDog.Teach(n: Integer);
begin
  tricks := n;
end;

function TDog.Trick: String;
begin
  if tricks > 1 then Result := IntToStr(tricks) + ' tricks' else Result := 'one trick';
end;

constructor TNode.Create(v: Integer; rest: TNode);
begin
  value := v;
  next := rest;
end;

function TNode.Sum: Integer;
begin
  Result := value;
  if next <> nil then Result := Result + next.Sum;
end;

function TNode.Count: Integer;
begin
  Result := 1;
  if next = nil then exit;
  Result := 1 + next.Count;
end;

constructor TStack.Create;
begin
  top := 0;
end;

procedure TStack.Push(v: Integer);
begin
  items[top] := v;
  top := top + 1;
end;

function TStack.Pop: Integer;
begin
  Result := -1;
  if top = 0 then exit;
  top := top - 1;
  Result := items[top];
end;

function TStack.Empty: Boolean;
begin
  Result := top = 0;
end;

function MakeCounter(start: Integer): TCounter;
begin
  Result := TCounter.Create(start, 2);
  Result.TickTimes(3);
end;

begin
  c := TCounter.Create(10);
  c.Tick;
  c.Tick;
  c2 := TCounter.Create(0, 5);
  c2.TickTimes(3);
  trace(IntToStr(c.Value) + ' ' + IntToStr(c2.Value) + ' ' + IntToStr(c.count + c2.count));
  c := MakeCounter(7);
  trace(IntToStr(c.Value));
  a := TAnimal.Create('Cat', 4);
  trace(a.Describe);
  a.Speak;
  d := TDog.Create('Rex', 4);
  trace(d.Describe);
  d.Speak;
  d.Teach(1);
  trace(d.Trick);
  d.Teach(3);
  trace(d.Trick);
  trace(d.name + ' ' + IntToStr(d.legs));
  list := TNode.Create(1, TNode.Create(2, TNode.Create(3, nil)));
  trace(IntToStr(list.Sum) + ' ' + IntToStr(list.next.Sum) + ' ' + IntToStr(list.next.next.value) +
    ' ' + IntToStr(list.Count));
  st := TStack.Create;
  for i := 1 to 4 do
    st.Push(i * i);
  st2 := TStack.Create;
  st2.Push(99);
  line := '';
  while not st.Empty do
    line := line + IntToStr(st.Pop) + ' ';
  trace(line + IntToStr(st.Pop));
  trace(IntToStr(st2.Pop) + ' ' + IntToStr(st2.Pop));
end.
