// What a call costs from Node.js through koffi: an integer call; a text
// call, titre(), with its result copied byte by byte as its language page's program
// does and with one koffi.decode of its bytes (their number from strlen); a
// number text call, cebstr("0"), copied byte by byte and read by
// koffi.decode.string (UTF-8, which is right for the number texts: they are
// ASCII); and a call of an empty JavaScript function.
//   node koffi.js LIBRARY DECLARATIONS CALLS  (prints "runtime<TAB>way<TAB>ns";
//   koffi from NODE_PATH)
const koffi = require('koffi');
const fs = require('fs');
const [library, declarations, callsText] = process.argv.slice(2);
const calls = Number(callsText);
const repetitions = 5;

function perCall(run) {
  run(Math.floor(calls / 10));
  const times = [];
  for (let i = 0; i < repetitions; i++) {
    const start = process.hrtime.bigint();
    run(calls);
    times.push(Number(process.hrtime.bigint() - start) / calls);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(repetitions / 2)];
}
function report(way, run) {
  console.log(`Node.js koffi\t${way}\t${perCall(run).toFixed(1)}`);
}

const lib = koffi.load(library);
const fn = {};
for (const line of fs.readFileSync(declarations, 'latin1').split('\n')) {
  if (line === '') continue;
  fn[/(\w+)\(/.exec(line)[1]] = lib.func(line.replace(/^const char\*/, 'const uint8_t*'));
}
const strlen = koffi.load('libc.so.6').func('size_t strlen(const uint8_t* s)');

// The language page's copy: one koffi.decode.uint8 per byte.
function bytes(p) {
  const b = [];
  for (let i = 0n;; i++) {
    const c = koffi.decode.uint8(p + i);
    if (c === 0) return Buffer.from(b);
    b.push(c);
  }
}
// One decode of all the bytes, their number from strlen.
function decoded(p) {
  return koffi.decode(p, 'uint8_t', strlen(p));
}

let sink = 0;
function noop(channel) { return channel; }
report('no-op: an empty JavaScript function', (n) => { for (let i = 0; i < n; i++) sink += noop(3); });
report('ea(3)', (n) => { for (let i = 0; i < n; i++) sink += fn.ea(3); });
report('titre(), bytes() copy (language page)', (n) => { for (let i = 0; i < n; i++) sink += bytes(fn.titre()).length; });
report('titre(), strlen + koffi.decode', (n) => { for (let i = 0; i < n; i++) sink += decoded(fn.titre()).length; });
report('cebstr("0"), bytes() copy (language page)', (n) => { for (let i = 0; i < n; i++) sink += bytes(fn.cebstr('0')).length; });
report('cebstr("0"), koffi.decode.string (ASCII only)', (n) => { for (let i = 0; i < n; i++) sink += koffi.decode.string(fn.cebstr('0')).length; });
if (sink === 0) console.error('no calls');
lib.unload();
