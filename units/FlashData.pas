unit FlashData;
{ The Player's Array, String, Number and Object objects, for what the language's own arrays,
  strings and numbers do not offer: lists that grow and shrink, joining and splitting,
  searching, sorting and case changes, numbers in other bases and the limits of Double, and
  the members every object has.

    parts := TFlashString.Create('a,b,c').split(',');   (needs a TFlashString variable
                                                          when assigned, see StrUtils)
    list := TStringList.Create();
    list.push('x');
    list.sortWith(SORT_CASEINSENSITIVE or SORT_DESCENDING);
    trace(list.join(' + '));

  Defaults of Player methods only mark arguments as optional (see the Flash unit). The Player's
  push, unshift, concat and splice take any number of values, and String.fromCharCode any
  number of codes; the language has no such calls, so they take one value here (call them
  again for more). An array's length is Count (LENGTH is a word of the language), and sort is
  sort_ or sortWith (SORT is one too).

    trace(TNumber.Create(255).toString(16));          (ff)
    if Number.MAX_VALUE > d then ...
    if TFlashObject(data).hasOwnProperty('best') then ...

  The Player calls the handlers of watch and addProperty on the watched object: a method of
  that object is the handler (inside a method: me := (TFlashObject(Self));
  me.watch('score', Changed)).
  The types of the handlers show the arguments; a method with other types of the same number
  of arguments is taken as well. }

interface

const
  { Options of sort and sortOn, to be combined with OR. }
  SORT_CASEINSENSITIVE = 1;  { Array.CASEINSENSITIVE }
  SORT_DESCENDING = 2;  { Array.DESCENDING }
  { sorting fails (answers 0, leaves the array as it is) when two elements are equal }
  SORT_UNIQUESORT = 4;  { Array.UNIQUESORT }
  { answers the sorted order as an array of indexes, leaving the array as it is }
  SORT_RETURNINDEXEDARRAY = 8;  { Array.RETURNINDEXEDARRAY }
  SORT_NUMERIC = 16;  { Array.NUMERIC }

type
  { Compares two strings for sortBy: negative when a comes first, 0 when equal, else positive.
    The Player calls it on no object, so it must not use its own object's fields. }
  TStringCompare = function(a, b: String): Integer of object;
  { Compares two numbers for sortBy, as TStringCompare. }
  TNumberCompare = function(a, b: Double): Integer of object;
  { Called before the watched member name changes from oldValue to newValue; answers the
    value to store (newValue to let the change happen). }
  TWatchHandler = function(name: String; oldValue, newValue, data: TObject): TObject of object;
  { Answers the value of a member made by addProperty. }
  TPropertyGetter = function: TObject of object;
  { Stores the value given to a member made by addProperty. }
  TPropertySetter = procedure(value: TObject) of object;

  { The members every object has (the Player's Object): any object typecast to it,
    TFlashObject(o), or a new empty object, TFlashObject.Create. }
  TFlashObject = external class(Object)
    constructor Create;
    { whether the object itself has the member name (not one of its class) }
    function hasOwnProperty(name: String): Boolean;
    { whether a for..in loop of the Player would list the member name }
    function isPropertyEnumerable(name: String): Boolean;
    { whether the object is in the prototype chain of other }
    function isPrototypeOf(other: TObject): Boolean;
    { calls handler before the member name is changed; false when it cannot be watched }
    function watch(name: String; handler: TWatchHandler; data: TObject = nil): Boolean;
    { stops watching the member name }
    function unwatch(name: String): Boolean;
    { a member name read through getter and written through setter (nil: read only) }
    function addProperty(name: String; getter: TPropertyGetter;
      setter: TPropertySetter): Boolean;
    { '[object Object]', or what the object's class makes of it }
    function toString: String;
    function valueOf: TObject;
  end;

  { A Number object holding a number, for the Player's number methods. }
  TNumber = external class(Number)
    constructor Create(value: Double = 0);
    { the number written in base radix, 2 to 36 (10 when it is left out) }
    function toString(radix: Integer = 10): String;
    function valueOf: Double;
  end;

  { The Player's Number class: the limits of a Double. Number is the one object. }
  TNumberClass = external class(Number)
    { the largest Double, about 1.8 * 10^308 }
    property MAX_VALUE: Double;
    { the smallest Double above 0, about 5 * 10^-324 }
    property MIN_VALUE: Double;
    { not a number (isNaN of StrUtils tells it; it equals nothing, not even itself) }
    property NaN: Double;
    property POSITIVE_INFINITY: Double;
    property NEGATIVE_INFINITY: Double;
  end;

  { An Array of strings. }
  TStringList = external class(Array)
    constructor Create;
    property [] : String;
    property Count: Integer as length;
    { adds at the end, answers the new count }
    function push(value: String): Integer;
    { removes the last element and answers it }
    function pop: String;
    { removes the first element and answers it }
    function shift: String;
    { adds at the start, answers the new count }
    function unshift(value: String): Integer;
    { the elements joined with separator; a comma when it is left out }
    function join(separator: String = ''): String;
    procedure reverse;
    { sorts as text, by character codes }
    procedure sort_ as sort;
    { sorts with the SORT_ options }
    procedure sortWith(options: Integer) as sort;
    { sorts by a comparison method (see TStringCompare) }
    procedure sortBy(compare: TStringCompare) as sort;
    { removes count elements from index start on (all of them when count is left out) and
      puts value there when given; answers the removed elements }
    function splice(start: Integer; count: Integer = 0; value: String = ''): TStringList;
    { the elements from index first up to, not including, index last (negative counts from
      the end; to the end when last is left out) }
    function slice(first: Integer = 0; last: Integer = 0): TStringList;
    { a new list: these elements, then those of other }
    function concat(other: TStringList): TStringList;
    { the elements joined with commas }
    function toString: String;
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
    { sorts as text: add SORT_NUMERIC (sortWith) to sort by value }
    procedure sort_ as sort;
    procedure sortWith(options: Integer) as sort;
    procedure sortBy(compare: TNumberCompare) as sort;
    function splice(start: Integer; count: Integer = 0; value: Double = 0): TNumberList;
    function slice(first: Integer = 0; last: Integer = 0): TNumberList;
    function concat(other: TNumberList): TNumberList;
    function toString: String;
  end;

  { An Array of objects: records, clips, filters... }
  TObjectList = external class(Array)
    constructor Create;
    property [] : TObject;
    property Count: Integer as length;
    function push(value: TObject): Integer;
    function pop: TObject;
    function shift: TObject;
    function unshift(value: TObject): Integer;
    function join(separator: String = ''): String;
    procedure reverse;
    { sorts the objects by the member called field, with the SORT_ options }
    procedure sortOn(field: String; options: Integer = 0);
    function splice(start: Integer; count: Integer = 0; value: TObject = nil): TObjectList;
    function slice(first: Integer = 0; last: Integer = 0): TObjectList;
    function concat(other: TObjectList): TObjectList;
    function toString: String;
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
    { the index of the last search at or before index from, or -1 }
    function lastIndexOf(search: String; from: Integer = 0): Integer;
    { count characters from index start on; the rest of the string when count is left out }
    function substr(start: Integer; count: Integer = 0): String;
    { the characters from index first up to, not including, index last }
    function substring(first: Integer; last: Integer = 0): String;
    { as substring, but a negative index counts from the end }
    function slice(first: Integer; last: Integer = 0): String;
    { the pieces between the separators, at most limit of them when given }
    function split(separator: String; limit: Integer = 0): TStringList;
    function concat(other: String): String;
    function toString: String;
    function valueOf: String;
  end;

var
  Number: TNumberClass;

{ The one-character string of a character code (the Player's String.fromCharCode). }
function fromCharCode(code: Integer): String; external String.fromCharCode;

implementation
end.
