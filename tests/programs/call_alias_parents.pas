program AliasParents;
{ A constructor alias on its parent argument: NIL makes the clip on the main timeline, SELF
  inside the current object, a variable inside that clip, and a variable that holds NIL on the
  main timeline again. }
uses Flash;

type
  TBox = class(TMovieClip)
    procedure AddChild(name: String);
  end;

var
  box: TBox;
  top, inner, none: TMovieClip;

procedure TBox.AddChild(name: String);
var kid: TMovieClip;
begin
  kid := TMovieClip.Create(self, name, 1);
  trace(kid.Target)
end;

begin
  top := TMovieClip.Create(nil, 'top', 1);
  trace(top.Target);
  box := TBox.Create(nil, 'box', 2);
  box.AddChild('kid');
  inner := TMovieClip.Create(top, 'inner', 1);
  trace(inner.Target);
  none := nil;
  inner := TMovieClip.Create(none, 'loose', 3);
  trace(inner.Target)
end.
