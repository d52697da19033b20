{ What a call costs from Free Pascal: an integer call, a text call with its
  result copied into a RawByteString (as its language page advises), and a call of
  an empty Pascal function.
    fpc_host CALLS  (prints "runtime<TAB>way<TAB>ns"; linked against
    libsystemepc.so, which the loader finds by the program's run path) }
program fpc_host;
{$mode objfpc}{$H+}
uses sysutils, math, linux, unixtype;

function ea(channel: longint): longint; cdecl; external 'systemepc' name 'ea';
function titre: PAnsiChar; cdecl; external 'systemepc' name 'titre';

const
  repetitions = 5;
type
  TRun = procedure(n: Int64);
var
  calls: Int64;
  sink: Int64 = 0;
  last: RawByteString;

function noop(channel: longint): longint;
begin
  noop := channel;
end;

procedure run_noop(n: Int64);
var i: Int64;
begin
  for i := 1 to n do sink := sink + noop(3);
end;

procedure run_ea(n: Int64);
var i: Int64;
begin
  for i := 1 to n do sink := sink + ea(3);
end;

procedure run_titre(n: Int64);
var i: Int64;
begin
  for i := 1 to n do last := RawByteString(titre());
  sink := sink + Length(last);
end;

function now_ns: Int64;
var t: timespec;
begin
  clock_gettime(CLOCK_MONOTONIC, @t);
  now_ns := Int64(t.tv_sec) * 1000000000 + t.tv_nsec;
end;

procedure report(const way: string; run: TRun);
var
  times: array[0..repetitions - 1] of Double;
  i, j: Integer;
  start: Int64;
  swap: Double;
begin
  run(calls div 10);
  for i := 0 to repetitions - 1 do begin
    start := now_ns;
    run(calls);
    times[i] := (now_ns - start) / calls;
  end;
  for i := 0 to repetitions - 1 do
    for j := i + 1 to repetitions - 1 do
      if times[j] < times[i] then begin
        swap := times[i]; times[i] := times[j]; times[j] := swap;
      end;
  writeln('Free Pascal'#9, way, #9, FormatFloat('0.0', times[repetitions div 2]));
end;

begin
  SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow, exUnderflow, exPrecision]);
  calls := StrToInt64(ParamStr(1));
  report('no-op: an empty Pascal function', @run_noop);
  report('ea(3)', @run_ea);
  report('titre(), copied into a RawByteString', @run_titre);
  if sink = 0 then writeln(stderr, 'no calls');
end.
