unit FlashData;
{ The Player's Array and String objects, for what the language's own arrays and strings do
  not offer: lists that grow and shrink, joining and splitting, searching and case changes.

    parts := TFlashString.Create('a,b,c').split(',');   (needs a TFlashString variable
                                                          when assigned, see StrUtils)
    list := TStringList.Create();
    list.push('x');
    trace(list.join(' + '));

  Defaults of Player methods only mark arguments as optional (see the Flash unit). }

interface

type
  { An Array of strings. }
  TStringList = external class(Array)
    constructor Create;
    property [] : String;
    property Count: Integer as length;
    { adds at the end, answers the new count }
    function push(value: String): Integer;
    function pop: String;
    function shift: String;
    function unshift(value: String): Integer;
    { the elements joined with separator; a comma when it is left out }
    function join(separator: String = ''): String;
    procedure reverse;
    procedure sort_ as sort;
    { removes count elements from index start on }
    procedure splice(start, count: Integer);
    function slice(first: Integer; last: Integer = 0): TStringList;
  end;

  { An Array of numbers. }
  TNumberList = external class(Array)
    constructor Create;
    property [] : Double;
    property Count: Integer as length;
    function push(value: Double): Integer;
    function pop: Double;
    function shift: Double;
    function unshift(value: Double): Integer;
    function join(separator: String = ''): String;
    procedure reverse;
    procedure splice(start, count: Integer);
    function slice(first: Integer; last: Integer = 0): TNumberList;
  end;

  { A String object holding a string, for the Player's string methods. Indexes count from 0. }
  TFlashString = external class(String)
    constructor Create(value: String);
    property Len: Integer as length;
    function toUpperCase: String;
    function toLowerCase: String;
    function charAt(index: Integer): String;
    function charCodeAt(index: Integer): Integer;
    { the index of search from index from on, or -1 }
    function indexOf(search: String; from: Integer = 0): Integer;
    function lastIndexOf(search: String; from: Integer = 0): Integer;
    { count characters from index start on; the rest of the string when count is left out }
    function substr(start: Integer; count: Integer = 0): String;
    { the characters from index first up to, not including, index last }
    function substring(first: Integer; last: Integer = 0): String;
    function split(separator: String): TStringList;
    function concat(other: String): String;
    function toString: String;
  end;

implementation
end.
