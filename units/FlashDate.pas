unit FlashDate;
{ Dates and times, the Player's Date class; months count from 0 (January) to 11.

    today := TDate.Create();
    day := TDate.Create(2024, 0, 31);
    t := DateUTC(2024, 0, 31);       (milliseconds since 1 January 1970 UTC)

  To measure how long something takes, use the language's GetTimer (milliseconds since the
  movie started): Now follows the machine's clock, which may be set back or forward.

  The getters and setters without UTC use the machine's time zone, those with UTC universal
  time. Defaults of Player methods only mark arguments as optional (see the Flash unit). }

interface

type
  TDate = external class(Date)
    { Now when every argument is left out; a year, month and day (and a time of day) when
      given. A single number is a time in milliseconds since 1 January 1970 UTC. }
    constructor Create(yearOrTime: Double = 0; month: Integer = 0; day: Integer = 1;
      hour: Integer = 0; minute: Integer = 0; second: Integer = 0;
      millisecond: Integer = 0);
    function getFullYear: Integer;
    { the year minus 1900 }
    function getYear: Integer;
    function getMonth: Integer;
    { the day of the month, 1 to 31 }
    function getDate: Integer;
    { 0 for Sunday to 6 for Saturday }
    function getDay: Integer;
    function getHours: Integer;
    function getMinutes: Integer;
    function getSeconds: Integer;
    function getMilliseconds: Integer;
    { milliseconds since 1 January 1970 UTC }
    function getTime: Double;
    { minutes between the machine's time zone and UTC }
    function getTimezoneOffset: Integer;
    function getUTCFullYear: Integer;
    function getUTCYear: Integer;
    function getUTCMonth: Integer;
    function getUTCDate: Integer;
    function getUTCDay: Integer;
    function getUTCHours: Integer;
    function getUTCMinutes: Integer;
    function getUTCSeconds: Integer;
    function getUTCMilliseconds: Integer;
    { each setter answers the new time in milliseconds }
    function setFullYear(year: Integer; month: Integer = 0; day: Integer = 1): Double;
    { a year 0 to 99 means 1900 to 1999 }
    function setYear(year: Integer): Double;
    function setMonth(month: Integer; day: Integer = 1): Double;
    function setDate(day: Integer): Double;
    function setHours(hour: Integer): Double;
    function setMinutes(minute: Integer): Double;
    function setSeconds(second: Integer): Double;
    function setMilliseconds(millisecond: Integer): Double;
    function setTime(time: Double): Double;
    function setUTCFullYear(year: Integer; month: Integer = 0; day: Integer = 1): Double;
    function setUTCMonth(month: Integer; day: Integer = 1): Double;
    function setUTCDate(day: Integer): Double;
    function setUTCHours(hour: Integer): Double;
    function setUTCMinutes(minute: Integer): Double;
    function setUTCSeconds(second: Integer): Double;
    function setUTCMilliseconds(millisecond: Integer): Double;
    { such as 'Wed Jan 31 00:00:00 GMT+0100 2024' }
    function toString: String;
    { the same as getTime }
    function valueOf: Double;
  end;

{ The time in milliseconds since 1 January 1970 of a date in UTC (the Player's Date.UTC). }
function DateUTC(year, month: Integer; day: Integer = 1; hour: Integer = 0;
  minute: Integer = 0; second: Integer = 0; millisecond: Integer = 0): Double;
  external Date.UTC;

{ The time now, in milliseconds since 1 January 1970 UTC. }
function Now: Double;
begin
  Result := TDate.Create().getTime;
end;

implementation
end.
