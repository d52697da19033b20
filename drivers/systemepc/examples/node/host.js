// A host program for the systemepc driver, using Node.js and koffi.
//
// Usage: node host.js LIBRARY DECLARATIONS
//   LIBRARY       libsystemepc.so, or systemepc.dll
//   DECLARATIONS  share/systemepc/systemepc.cdef of the same build: the 99
//                 prototypes for that target, one a line
//
// koffi reads each line of the declarations file as a prototype; on 32-bit
// Windows each line carries its family's convention (__stdcall for the
// unprefixed and std families, __cdecl for the c family). koffi decodes a
// `const char*` result as UTF-8, which the driver's Windows-1252 texts are
// not, so text results are declared as byte pointers and copied byte by byte
// at once (a text result lives only until the next call that returns text).
//
// Exit status: 0 every answer right, 1 a wrong answer, 2 bad input (one line
// on standard error), 77 when koffi is not installed.
'use strict';

const fs = require('fs');

let koffi;
try {
  koffi = require('koffi');
} catch (e) {
  console.log('node host: the koffi package is not installed: ' + e.message.split('\n')[0]);
  process.exit(77);
}

function bad_input(message) {
  console.error('node host: ' + String(message).replace(/\s+/g, ' ').trim());
  process.exit(2);
}

// The c prefix names the cdecl family; calibration is unprefixed.
function is_c_family(name) { return name.startsWith('c') && name !== 'calibration'; }

// The name, prototype and result kind of each entry point.
function read_declarations(path) {
  let text;
  try {
    text = fs.readFileSync(path, 'latin1');
  } catch (e) {
    bad_input(`cannot read '${path}': ${e.message}`);
  }
  const windows_x86 = process.platform === 'win32' && process.arch === 'ia32';
  const entry_points = [];
  for (const line of text.split('\n').filter((l) => l !== '')) {
    const match = /(\w+)\(/.exec(line);
    if (!match) bad_input(`'${path}' is not a declarations file: ${line}`);
    const name = match[1];
    // koffi restores the stack pointer after each call, so a wrong convention
    // would go unnoticed here and break under another runtime.
    const wanted = is_c_family(name) ? '__cdecl' : '__stdcall';
    if (windows_x86 && !line.includes(wanted)) {
      bad_input(`'${path}' declares ${name} without ${wanted}`);
    }
    const text_result = line.startsWith('const char*');
    const prototype = text_result ? line.replace(/^const char\*/, 'const uint8_t*') : line;
    entry_points.push({name, prototype, text_result});
  }
  return entry_points;
}

// The bytes of a NUL-terminated text, copied out of the library's memory.
function copied(pointer) {
  const bytes = [];
  for (let i = 0n;; i++) {
    const b = koffi.decode.uint8(pointer + i);
    if (b === 0) return Buffer.from(bytes);
    bytes.push(b);
  }
}

// Whether the file starts as a shared library of this platform does. koffi on
// Windows writes a line of its own to standard error for a file that is not a
// DLL, so the host looks first.
function looks_like_library(path) {
  const magic = process.platform === 'win32' ? 'MZ' : process.platform === 'linux' ? '\x7fELF' : '';
  const start = Buffer.alloc(magic.length);
  try {
    const fd = fs.openSync(path, 'r');
    fs.readSync(fd, start, 0, start.length, 0);
    fs.closeSync(fd);
  } catch (e) {
    return true;  // koffi says why it cannot be opened
  }
  return start.equals(Buffer.from(magic, 'latin1'));
}

// The loaded library as an object of functions; text results come back as
// Buffers of the bytes. Every name is looked up before any call.
function load_driver(path, entry_points) {
  if (!looks_like_library(path)) bad_input(`cannot load '${path}': not a shared library`);
  let lib;
  try {
    lib = koffi.load(path);
  } catch (e) {
    bad_input(`cannot load '${path}': ${e.message}`);
  }
  const driver = {unload: () => lib.unload()};
  for (const {name, prototype, text_result} of entry_points) {
    let f;
    try {
      f = lib.func(prototype);
    } catch (e) {
      if (/cannot find function/i.test(e.message)) bad_input(`'${path}' does not export '${name}'`);
      bad_input(`cannot declare ${name} from '${path}': ${e.message}`);
    }
    driver[name] = text_result ? (...a) => copied(f(...a)) : f;
  }
  return driver;
}

// The C library's numeric locale switched to one whose decimal separator is
// ',': glibc's on Linux, on Windows that of msvcrt.dll, which the driver uses.
function switch_to_comma_locale() {
  const windows = process.platform === 'win32';
  let setlocale;
  try {
    const libc = koffi.load(windows ? 'msvcrt.dll' : 'libc.so.6');
    setlocale = libc.func('const char* setlocale(int category, const char* locale)');
  } catch (e) {
    return null;
  }
  const lc_numeric = windows ? 4 : 1;
  const names =
      windows ? ['French_France.1252', 'French'] : ['fr_FR.UTF-8', 'fr_FR.utf8', 'de_DE.UTF-8'];
  for (const name of names) {
    if (setlocale(lc_numeric, name) !== null) {
      return {name, restore: () => setlocale(lc_numeric, 'C')};
    }
  }
  return null;
}

const cp1252 = (s) => Buffer.from(s, 'latin1');  // the texts here have no byte 0x80 to 0x9F
const detail_text = cp1252('Pilote (DLL/so) du syst\xe8me PC, Arvenoux, le 22 avril 2010');

// In order: sets come before the reads that see them.
const cases = [
  // integer form
  ['ea', [4], 777],
  ['cea', [-1], 777],
  ['stdeb', [0], 1],
  ['ceb', [1], 0],
  ['sa', [5, 42], 42],
  ['crsa', [-3], 42],
  ['stdea', [3], 42],
  ['csb', [1, 7], 7],
  ['stdsb', [-4, 0], 0],
  ['rsb', [8], 0],
  // real form: channel 1 stores the double bit for bit, channel 2 stores nothing
  ['stdead', [4], -777],
  ['sad', [1, 0.1], 0.1],
  ['crsad', [7], 0.1],
  ['cead', [3], 0.1],
  ['stdsad', [2, 3.5], 3.5],
  ['rsad', [0], 0.1],
  ['rsa', [0], 42],
  // double form: channels narrowed to single precision, halves away from zero
  ['eadouble', [4.5], -777],
  ['ceadouble', [-0.5], -777],
  ['ebdouble', [0.4], 1],
  ['stdebdouble', [NaN], 0],
  ['csadouble', [1, 0.25], 0.25],
  ['rsadouble', [1], 0.25],
  ['stdsbdouble', [1, 5], 5],
  ['crsbdouble', [0], 0],
  ['neadouble', [2], cp1252('date.heure')],
  ['cnsbdouble', [0.5], cp1252('autre sortie fictive')],
  // text form: reals through single precision, ten decimals
  ['cebstr', ['0'], cp1252('1.0000000000')],
  ['stdebstr', ['5'], cp1252('0.0000000000')],
  ['ceadstr', ['3.5'], cp1252('-777.0000000000')],
  ['csadstr', ['1', '0.1'], cp1252('0.1000000015')],
  ['rsad', [0], Math.fround(0.1)],
  ['stdeadstr', ['3'], cp1252('0.1000000015')],
  ['csbstr', ['7', '-3'], cp1252('-3')],
  ['stdsbstr', ['1', '$FF'], cp1252('255')],
  ['cnebstr', [null], cp1252('entr\xe9e bin. 0')],
  ['stdneadstr', ['1'], cp1252('millisecondes (d\xe9marrage)')],
  ['cnsadstr', ['+INFINITY'], cp1252('')],
  ['csadstr', ['1', '1e39'], cp1252('+Infinity')],
  // names and identification, compared as Windows-1252 bytes
  ['nea', [1], cp1252('millisecondes(d\xe9marrage)')],
  ['stdnsb', [0], cp1252('\xe9jection CD1')],
  ['cnsa', [0], cp1252('sortie analogique fictive')],
  ['nsad', [1], cp1252('sortie analogique (fictive)')],
  ['neb', [2], cp1252('')],
  ['titre', [], cp1252('Syst\xe8me PC')],
  ['stdtitre', [], cp1252('Syst\xe8me PC')],
  ['ctitre', [], cp1252('titre dll')],
  ['detail', [], detail_text],
  ['stddetail', [], detail_text],
  ['cdetail', [], cp1252('d\xe9tail de la dll fictive')],
];

// Text numbers use '.' whatever the C library's numeric locale.
const comma_locale_cases = [
  ['csadstr', ['1', '2,5'], cp1252('2.0000000000')],
  ['csadstr', ['1', '0.5'], cp1252('0.5000000000')],
  ['cebstr', ['0'], cp1252('1.0000000000')],
];

// Right after a load the outputs read zero.
const fresh_cases =
    [['rsa', [0], 0], ['rsad', [0], 0], ['crsb', [0], 0], ['titre', [], cp1252('Syst\xe8me PC')]];

function shown(v) {
  if (Buffer.isBuffer(v)) {
    return '"' +
        [...v]
            .map(
                (b) =>
                    (b >= 0x20 && b < 0x7f ? String.fromCharCode(b) :
                                             '\\x' + b.toString(16).toUpperCase()))
            .join('') +
        '"';
  }
  return v === null ? 'NULL' : typeof v === 'string' ? JSON.stringify(v) : String(v);
}

let checks = 0;
let failures = 0;
function run(driver, list, where = '') {
  for (const [name, args, wanted] of list) {
    const got = driver[name](...args);
    const same = Buffer.isBuffer(wanted) ? Buffer.isBuffer(got) && got.equals(wanted) :
                                           Object.is(got, wanted) || got === wanted;
    checks++;
    if (!same) {
      failures++;
      console.log(`FAIL ${where}${name}(${args.map(shown).join(', ')}): got ${
          shown(got)}, expected ${shown(wanted)}`);
    }
  }
}

function main() {
  if (process.argv.length !== 4) bad_input('usage: node host.js LIBRARY DECLARATIONS');
  const [library_path, declarations_path] = process.argv.slice(2);
  const entry_points = read_declarations(declarations_path);

  let driver = load_driver(library_path, entry_points);
  console.log(new TextDecoder('windows-1252').decode(driver.titre()));
  run(driver, cases);

  const locale = switch_to_comma_locale();
  if (locale) {
    run(driver, comma_locale_cases, `in ${locale.name}: `);
    locale.restore();
  } else {
    console.log('no comma locale here: the locale cases are left out');
  }

  // Calibration blocks until its notice is closed; with no display to show
  // it on, it answers at once.
  if (process.platform !== 'win32' && !process.env.DISPLAY && !process.env.WAYLAND_DISPLAY) {
    run(driver, [['stdcalibration', [null], cp1252('rien')]]);
  }

  // Reload: a fresh load starts from zero again.
  driver.unload();
  driver = load_driver(library_path, entry_points);
  run(driver, fresh_cases, 'after reload: ');

  console.log(`node host (${process.version} ${process.platform}-${process.arch}, koffi ${
      koffi.version}): ${checks} checks, ${failures} failed`);
  process.exitCode = failures === 0 ? 0 : 1;
}

main();
