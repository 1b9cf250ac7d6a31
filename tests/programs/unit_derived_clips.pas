program UnitDerivedClips;
{ Classes derived from the Flash unit's TMovieClip: automatic constructors two levels deep,
  an explicit constructor that calls the Flash constructor first, and a class derived from
  it; each object is a real clip with the methods of every class on its way. }
uses Flash;

type
  TA = class(TMovieClip)
    procedure Hi;
  end;

  TB = class(TA)
    procedure Bye;
  end;

  TC = class(TMovieClip)
    tag: String;
    constructor Create(parent: TMovieClip; name: String; depth: Integer; aTag: String);
    procedure Show;
  end;

  TD = class(TC)
    procedure More;
  end;

var
  b: TB;
  d: TD;

procedure TA.Hi;
begin
  trace('hi from ' + Name);
end;

procedure TB.Bye;
begin
  trace('bye from ' + Name + ' at depth ' + IntToStr(getDepth));
end;

constructor TC.Create(parent: TMovieClip; name: String; depth: Integer; aTag: String);
begin
  inherited Create(parent, name, depth);
  tag := aTag;
end;

procedure TC.Show;
begin
  trace(Name + ' tagged ' + tag);
end;

procedure TD.More;
begin
  trace('more ' + tag + ' in [' + Parent.Name + ']');
end;

begin
  b := TB.Create(nil, 'bee', 7);
  b.Hi;
  b.Bye;
  d := TD.Create(b, 'dee', 3, 'x');
  d.Show;
  d.More;
  trace(d.Target);
  d := TD.Create(nil, 'top', 8, 'y');
  d.More;
end.
