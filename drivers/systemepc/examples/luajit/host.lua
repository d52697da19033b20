-- A host program for the systemepc driver, using LuaJIT's FFI.
--
-- Usage: luajit host.lua LIBRARY DECLARATIONS
--   LIBRARY       libsystemepc.so, or systemepc.dll
--   DECLARATIONS  share/systemepc/systemepc.cdef of the same build: the 99
--                 prototypes for that target, one a line
--
-- ffi.cdef takes the declarations file as it is; on 32-bit Windows each line
-- carries its family's convention (__stdcall for the unprefixed and std
-- families, __cdecl for the c family), elsewhere there is one convention.
-- Texts are Windows-1252 bytes. A text result lives only until the next call
-- that returns text, so it is copied into a Lua string (ffi.string) at once.
--
-- Exit status: 0 every answer right, 1 a wrong answer, 2 bad input (one line
-- on standard error).

local ffi = require("ffi")

local function bad_input(message)
  io.stderr:write("luajit host: ", (message:gsub("%s+", " ")), "\n")
  os.exit(2)
end

if #arg ~= 2 then
  bad_input("usage: luajit host.lua LIBRARY DECLARATIONS")
end
local library_path, declarations_path = arg[1], arg[2]

-- The c prefix names the cdecl family; calibration is unprefixed.
local function is_c_family(name)
  return name:sub(1, 1) == "c" and name ~= "calibration"
end

-- The declarations, and the name and result kind of each entry point.
local function read_declarations(path)
  local file, problem = io.open(path, "rb")
  if not file then
    bad_input("cannot read '" .. path .. "': " .. problem)
  end
  local text = file:read("*a")
  file:close()
  local entry_points = {}
  local windows_x86 = ffi.os == "Windows" and ffi.arch == "x86"
  for line in text:gmatch("[^\n]+") do
    local name = line:match("([%w_]+)%(")
    if not name then
      bad_input("'" .. path .. "' is not a declarations file: " .. line)
    end
    -- Without its convention a stdcall entry point is called as cdecl.
    local wanted = is_c_family(name) and "__cdecl" or "__stdcall"
    if windows_x86 and not line:find(wanted, 1, true) then
      bad_input("'" .. path .. "' declares " .. name .. " without " .. wanted)
    end
    entry_points[#entry_points + 1] = {name = name, text = line:match("^const char%*") ~= nil}
  end
  local ok, problem = pcall(ffi.cdef, text)
  if not ok then
    bad_input("'" .. path .. "' is not a declarations file: " .. problem)
  end
  return entry_points
end

local entry_points = read_declarations(declarations_path)

-- The loaded library as a table of Lua functions; text results come back as
-- Lua strings of the bytes. Every name is looked up before any call.
local function load_driver(path)
  local ok, lib = pcall(ffi.load, path)
  if not ok then
    bad_input("cannot load '" .. path .. "': " .. lib)
  end
  local driver = {}
  for _, entry in ipairs(entry_points) do
    local found, fn = pcall(function() return lib[entry.name] end)
    if not found then
      bad_input("'" .. path .. "' does not export '" .. entry.name .. "'")
    end
    if entry.text then
      driver[entry.name] = function(...) return ffi.string(fn(...)) end
    else
      driver[entry.name] = fn
    end
  end
  -- The library stays loaded as long as its namespace is referenced.
  driver.library = lib
  return driver
end

local nan = 0 / 0
-- x narrowed to single precision, as the text forms store a real.
local function single(x) return tonumber(ffi.new("float", x)) end

local detail_text = "Pilote (DLL/so) du syst\xE8me PC, Arvenoux, le 22 avril 2010"

-- In order: sets come before the reads that see them.
local cases = {
  -- integer form
  {"ea", {4}, 777}, {"cea", {-1}, 777}, {"stdeb", {0}, 1}, {"ceb", {1}, 0},
  {"sa", {5, 42}, 42}, {"crsa", {-3}, 42}, {"stdea", {3}, 42},
  {"csb", {1, 7}, 7}, {"stdsb", {-4, 0}, 0}, {"rsb", {8}, 0},
  -- real form: channel 1 stores the double bit for bit, channel 2 stores nothing
  {"stdead", {4}, -777}, {"sad", {1, 0.1}, 0.1}, {"crsad", {7}, 0.1}, {"cead", {3}, 0.1},
  {"stdsad", {2, 3.5}, 3.5}, {"rsad", {0}, 0.1}, {"rsa", {0}, 42},
  -- double form: channels narrowed to single precision, halves away from zero
  {"eadouble", {4.5}, -777}, {"ceadouble", {-0.5}, -777}, {"ebdouble", {0.4}, 1},
  {"stdebdouble", {nan}, 0}, {"csadouble", {1, 0.25}, 0.25}, {"rsadouble", {1}, 0.25},
  {"stdsbdouble", {1, 5}, 5}, {"crsbdouble", {0}, 0},
  {"neadouble", {2}, "date.heure"}, {"cnsbdouble", {0.5}, "autre sortie fictive"},
  -- text form: reals through single precision, ten decimals
  {"cebstr", {"0"}, "1.0000000000"}, {"stdebstr", {"5"}, "0.0000000000"},
  {"ceadstr", {"3.5"}, "-777.0000000000"}, {"csadstr", {"1", "0.1"}, "0.1000000015"},
  {"rsad", {0}, single(0.1)}, {"stdeadstr", {"3"}, "0.1000000015"},
  {"csbstr", {"7", "-3"}, "-3"}, {"stdsbstr", {"1", "$FF"}, "255"},
  {"cnebstr", {false}, "entr\xE9e bin. 0"}, {"stdneadstr", {"1"}, "millisecondes (d\xE9marrage)"},
  {"cnsadstr", {"+INFINITY"}, ""}, {"csadstr", {"1", "1e39"}, "+Infinity"},
  -- names and identification, compared as Windows-1252 bytes
  {"nea", {1}, "millisecondes(d\xE9marrage)"}, {"stdnsb", {0}, "\xE9jection CD1"},
  {"cnsa", {0}, "sortie analogique fictive"}, {"nsad", {1}, "sortie analogique (fictive)"},
  {"neb", {2}, ""}, {"titre", {}, "Syst\xE8me PC"}, {"stdtitre", {}, "Syst\xE8me PC"},
  {"ctitre", {}, "titre dll"}, {"detail", {}, detail_text}, {"stddetail", {}, detail_text},
  {"cdetail", {}, "d\xE9tail de la dll fictive"},
}

-- Text numbers use '.' whatever the C library's numeric locale.
local comma_locale_cases = {
  {"csadstr", {"1", "2,5"}, "2.0000000000"}, {"csadstr", {"1", "0.5"}, "0.5000000000"},
  {"cebstr", {"0"}, "1.0000000000"},
}

-- Right after a load the outputs read zero.
local fresh_cases = {
  {"rsa", {0}, 0}, {"rsad", {0}, 0}, {"crsb", {0}, 0}, {"titre", {}, "Syst\xE8me PC"},
}

local function shown(v)
  if type(v) == "string" then
    return '"' .. v:gsub("[^\32-\126]", function(c) return ("\\x%02X"):format(c:byte()) end) .. '"'
  end
  return ("%.17g"):format(v)
end

-- Arguments as the cases write them: false stands for a null text.
local function passed(arguments)
  local values = {}
  for i, a in ipairs(arguments) do
    if a == false then
      values[i] = ffi.NULL
    else
      values[i] = a
    end
  end
  return unpack(values, 1, #arguments)
end

local checks, failures = 0, 0
local function run(driver, list, where)
  for _, case in ipairs(list) do
    local name, arguments, wanted = case[1], case[2], case[3]
    local got = driver[name](passed(arguments))
    local same = got == wanted or (type(got) == "number" and got ~= got and wanted ~= wanted)
    checks = checks + 1
    if not same then
      failures = failures + 1
      local shown_arguments = {}
      for i, a in ipairs(arguments) do
        shown_arguments[i] = a == false and "NULL" or shown(a)
      end
      print(("FAIL %s%s(%s): got %s, expected %s"):format(where, name,
            table.concat(shown_arguments, ", "), shown(got), shown(wanted)))
    end
  end
end

local driver = load_driver(library_path)
run(driver, cases, "")

local comma_locale
for _, name in ipairs({"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "fr_FR", "French_France"}) do
  if os.setlocale(name, "numeric") then
    comma_locale = name
    break
  end
end
if comma_locale then
  run(driver, comma_locale_cases, "in " .. comma_locale .. ": ")
  os.setlocale("C", "numeric")
else
  print("no comma locale here: the locale cases are left out")
end

-- Calibration blocks until its notice is closed; with no display to show it
-- on, it answers at once.
if ffi.os ~= "Windows" and not os.getenv("DISPLAY") and not os.getenv("WAYLAND_DISPLAY") then
  run(driver, {{"stdcalibration", {false}, "rien"}}, "")
end

-- Reload: dropping every reference lets the collector unload the library;
-- a fresh load starts from zero again.
driver = nil
collectgarbage()
collectgarbage()
driver = load_driver(library_path)
run(driver, fresh_cases, "after reload: ")

print(("luajit host: %d checks, %d failed"):format(checks, failures))
os.exit(failures == 0 and 0 or 1)
