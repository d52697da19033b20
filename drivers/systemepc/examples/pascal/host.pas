{ A host program for the systemepc driver in Free Pascal: the imports are
  declared with external ... name ..., stdcall for the unprefixed and std
  families and cdecl for the c family on Windows (stdcall is the one
  convention on 64-bit Windows anyway), cdecl for all three elsewhere.
  Texts are Windows-1252; a result text lives only until the next call that
  returns text, so it is copied into a string at once. }
program host;

{$mode objfpc}{$H+}
{$macro on}
{$ifdef windows}
  {$define std_convention := stdcall}
{$else}
  {$define std_convention := cdecl}
{$endif}

uses
  math, sysutils;

const
  lib = 'systemepc';

function ea(channel: longint): longint; std_convention; external lib name 'ea';
function cea(channel: longint): longint; cdecl; external lib name 'cea';
function stdeb(channel: longint): longint; std_convention; external lib name 'stdeb';
function ead(channel: longint): double; std_convention; external lib name 'ead';
function cead(channel: longint): double; cdecl; external lib name 'cead';
function sa(channel, value: longint): longint; std_convention; external lib name 'sa';
function crsa(channel: longint): longint; cdecl; external lib name 'crsa';
function sad(channel: longint; value: double): double; std_convention; external lib name 'sad';
function stdrsad(channel: longint): double; std_convention; external lib name 'stdrsad';
function ebdouble(channel: double): double; std_convention; external lib name 'ebdouble';
function ceadouble(channel: double): double; cdecl; external lib name 'ceadouble';
function stdsadouble(channel, value: double): double; std_convention; external lib name 'stdsadouble';
function rsadouble(channel: double): double; std_convention; external lib name 'rsadouble';
function cebstr(channel: PAnsiChar): PAnsiChar; cdecl; external lib name 'cebstr';
function stdsbstr(channel, value: PAnsiChar): PAnsiChar; std_convention; external lib name 'stdsbstr';
function csadstr(channel, value: PAnsiChar): PAnsiChar; cdecl; external lib name 'csadstr';
function nea(channel: longint): PAnsiChar; std_convention; external lib name 'nea';
function cneb(channel: longint): PAnsiChar; cdecl; external lib name 'cneb';
function stdnsb(channel: longint): PAnsiChar; std_convention; external lib name 'stdnsb';
function titre: PAnsiChar; std_convention; external lib name 'titre';
function ctitre: PAnsiChar; cdecl; external lib name 'ctitre';
function stdtitre: PAnsiChar; std_convention; external lib name 'stdtitre';

var
  failures: integer = 0;

{ A result text copied byte for byte, with no code-page conversion. }
function copied(p: PAnsiChar): RawByteString;
begin
  if p = nil then
    exit('(null)');
  SetLength(Result, StrLen(p));
  if Length(Result) > 0 then
    Move(p^, Result[1], Length(Result));
end;

{ Windows-1252 to UTF-8 for the bytes these texts hold (ASCII and Latin-1). }
function utf8(const s: RawByteString): RawByteString;
var
  i: integer;
  b: byte;
begin
  Result := '';
  for i := 1 to Length(s) do
  begin
    b := ord(s[i]);
    if b < $80 then
      Result := Result + s[i]
    else if b >= $A0 then
      Result := Result + chr($C0 or (b shr 6)) + chr($80 or (b and $3F))
    else
      Result := Result + '?';
  end;
end;

procedure expect_int(const what: string; got, wanted: longint);
begin
  if got <> wanted then
  begin
    writeln('FAIL ', what, ': got ', got, ', expected ', wanted);
    inc(failures);
  end;
end;

procedure expect_real(const what: string; got, wanted: double);
begin
  if got <> wanted then
  begin
    writeln('FAIL ', what, ': got ', got, ', expected ', wanted);
    inc(failures);
  end;
end;

procedure expect_text(const what: string; got: PAnsiChar; const wanted: RawByteString);
var
  s: RawByteString;
begin
  s := copied(got);
  if s <> wanted then
  begin
    writeln('FAIL ', what, ': got "', utf8(s), '", expected "', utf8(wanted), '"');
    inc(failures);
  end;
end;

var
  tenth: single;
begin
  { The driver is C code: keep floating-point exceptions masked, as C expects. }
  SetExceptionMask([exInvalidOp, exDenormalized, exZeroDivide, exOverflow, exUnderflow, exPrecision]);

  writeln(utf8(copied(titre)));

  { integer form }
  expect_int('ea(4)', ea(4), 777);
  expect_int('cea(-1)', cea(-1), 777);
  expect_int('stdeb(0)', stdeb(0), 1);
  { real form, and a set then read back (channel 1: channel 0 is the CD tray) }
  expect_real('cead(4)', cead(4), -777.0);
  expect_real('sad(1, 0.5)', sad(1, 0.5), 0.5);
  expect_real('stdrsad(0)', stdrsad(0), 0.5);
  expect_real('ead(3)', ead(3), 0.5);
  expect_int('sa(7, -12)', sa(7, -12), -12);
  expect_int('crsa(0)', crsa(0), -12);
  expect_int('ea(3)', ea(3), -12);
  { double form: channels rounded halves away from zero }
  expect_real('ebdouble(0.4)', ebdouble(0.4), 1.0);
  expect_real('ebdouble(0.5)', ebdouble(0.5), 0.0);
  expect_real('ceadouble(3.49)', ceadouble(3.49), 0.5);
  expect_real('stdsadouble(1.0, 0.75)', stdsadouble(1.0, 0.75), 0.75);
  expect_real('rsadouble(1.0)', rsadouble(1.0), 0.75);
  { text form: reals through single precision, ten decimals }
  expect_text('cebstr("0")', cebstr('0'), '1.0000000000');
  expect_text('stdsbstr("7", "-3")', stdsbstr('7', '-3'), '-3');
  expect_text('csadstr("1", "0.1")', csadstr('1', '0.1'), '0.1000000015');
  tenth := 0.1;
  expect_real('stdrsad(1) after it', stdrsad(1), tenth);
  { names with accents, in Windows-1252 }
  expect_text('nea(1)', nea(1), 'millisecondes(d'#$E9'marrage)');
  expect_text('cneb(0)', cneb(0), 'entr'#$E9'e bin. 0');
  expect_text('stdnsb(0)', stdnsb(0), #$E9'jection CD1');
  expect_text('nea(4)', nea(4), '');
  { identification: ctitre answers a text of its own }
  expect_text('titre', titre, 'Syst'#$E8'me PC');
  expect_text('stdtitre', stdtitre, 'Syst'#$E8'me PC');
  expect_text('ctitre', ctitre, 'titre dll');

  writeln('pascal host: ', failures, ' failed');
  if failures > 0 then
    halt(1);
end.
