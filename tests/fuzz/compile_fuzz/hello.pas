program Hello;

begin
  trace('Hello from Velkaro');
end.
