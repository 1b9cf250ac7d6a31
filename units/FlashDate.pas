unit FlashDate;
{ Dates and times, the Player's Date class; months count from 0 (January) to 11.

    today := TDate.Create();
    day := TDate.Create(2024, 0, 31);
    started := Now;  ...  trace(FloatToStr(Now - started) + ' ms'); }

interface

type
  TDate = external class(Date)
    { Now when every argument is left out; a year, month and day (and a time of day) when
      given. A single number is a time in milliseconds since 1 January 1970 UTC. }
    constructor Create(yearOrTime: Double = 0; month: Integer = 0; day: Integer = 1;
      hour: Integer = 0; minute: Integer = 0; second: Integer = 0;
      millisecond: Integer = 0);
    function getFullYear: Integer;
    function getMonth: Integer;
    function getDate: Integer;
    { 0 for Sunday to 6 for Saturday }
    function getDay: Integer;
    function getHours: Integer;
    function getMinutes: Integer;
    function getSeconds: Integer;
    function getMilliseconds: Integer;
    { milliseconds since 1 January 1970 UTC }
    function getTime: Double;
    function getTimezoneOffset: Integer;
    function getUTCFullYear: Integer;
    function getUTCMonth: Integer;
    function getUTCDate: Integer;
    function getUTCHours: Integer;
    procedure setFullYear(year: Integer; month: Integer = 0; day: Integer = 1);
    procedure setMonth(month: Integer);
    procedure setDate(day: Integer);
    procedure setHours(hour: Integer);
    procedure setMinutes(minute: Integer);
    procedure setSeconds(second: Integer);
    procedure setTime(time: Double);
    function toString: String;
  end;

{ The time now, in milliseconds since 1 January 1970 UTC. }
function Now: Double;
begin
  Result := TDate.Create().getTime;
end;

implementation
end.
