-- What a call costs from LuaJIT's FFI: an integer call, a text call with its
-- result copied by ffi.string, and a call of an empty Lua function (which
-- the JIT compiles away).
--   luajit luajit.lua LIBRARY DECLARATIONS CALLS  (prints "runtime<TAB>way<TAB>ns")
local ffi = require("ffi")
local library, declarations, calls = arg[1], arg[2], tonumber(arg[3])
local repetitions = 5

ffi.cdef([[
typedef long time_t;
struct timespec { time_t tv_sec; long tv_nsec; };
int clock_gettime(int clock, struct timespec* t);
]])
local now_t = ffi.new("struct timespec")
local function now()
  ffi.C.clock_gettime(1, now_t) -- CLOCK_MONOTONIC
  return tonumber(now_t.tv_sec) * 1e9 + tonumber(now_t.tv_nsec)
end

local function per_call(run)
  run(math.floor(calls / 10))
  local times = {}
  for i = 1, repetitions do
    local start = now()
    run(calls)
    times[i] = (now() - start) / calls
  end
  table.sort(times)
  return times[math.floor(repetitions / 2) + 1]
end

local function report(way, run)
  io.write(string.format("LuaJIT\t%s\t%.1f\n", way, per_call(run)))
  io.flush()
end

local f = assert(io.open(declarations, "rb"))
ffi.cdef(f:read("*a"))
f:close()
local lib = ffi.load(library)

local function noop(channel) return channel end
local sink = 0
report("no-op: an empty Lua function", function(n)
  for _ = 1, n do sink = sink + noop(3) end
end)
report("ea(3)", function(n)
  for _ = 1, n do sink = sink + lib.ea(3) end
end)
report("titre(), ffi.string(result)", function(n)
  local last
  for _ = 1, n do last = ffi.string(lib.titre()) end
  sink = sink + #last
end)
