# Writes docs/reference/entry-points.md from the entry-point list
# (frame/src/entry_points/entry_points.h), the C types of its signatures
# (signatures.h) and the conventions of its families (conventions.h).
#
#   cmake -P docs/reference/entry_points.cmake             rewrite the page
#   cmake -DOUTPUT=<file> -P docs/reference/entry_points.cmake   write elsewhere
#   cmake -DCHECK=<file> -P docs/reference/entry_points.cmake    fail when <file>
#                                                          is not what it writes
cmake_minimum_required(VERSION 3.25)
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(folder ${root}/frame/src/entry_points)

# The C result type and the parameter list of each signature.
file(STRINGS ${folder}/signatures.h lines REGEX "^#define SYSTEMEPC_(RESULT|PARAMETERS)_")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^#define SYSTEMEPC_(RESULT|PARAMETERS)_([a-z_]+) +(.*[^ ])$" _ "${line}")
  set(${CMAKE_MATCH_1}_${CMAKE_MATCH_2} "${CMAKE_MATCH_3}")
endforeach()

# The convention of each family on 32-bit Windows (SYSTEMEPC_STD is stdcall,
# SYSTEMEPC_C cdecl there; everywhere else both are the one C convention).
file(STRINGS ${folder}/conventions.h lines REGEX "^#define SYSTEMEPC_CONVENTION_")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^#define SYSTEMEPC_CONVENTION_([a-z_]+) +SYSTEMEPC_(STD|C)$" _ "${line}")
  if(CMAKE_MATCH_2 STREQUAL "STD")
    set(convention_${CMAKE_MATCH_1} stdcall)
  else()
    set(convention_${CMAKE_MATCH_1} cdecl)
  endif()
endforeach()

set(family_plain "unprefixed")
set(family_c "`c`")
set(family_std_ "`std`")
set(form_integer "integer")
set(form_real "real")
set(form_double_ "double")
set(form_text "text")
set(form_sole "sole")

file(STRINGS ${folder}/entry_points.h rows REGEX "^SYSTEMEPC_ENTRY_POINT\\(")
list(LENGTH rows count)
set(table "")
set(ordinal 0)
foreach(row IN LISTS rows)
  math(EXPR ordinal "${ordinal} + 1")
  string(REGEX REPLACE "^SYSTEMEPC_ENTRY_POINT\\(([^)]*)\\).*$" "\\1" fields "${row}")
  string(REGEX REPLACE "[ \t]" "" fields "${fields}")
  string(REPLACE "," ";" fields "${fields}")
  list(GET fields 0 name)
  list(GET fields 1 family)
  list(GET fields 2 stem)
  list(GET fields 3 form)
  list(GET fields 4 signature)
  if(NOT DEFINED family_${family} OR NOT DEFINED form_${form} OR NOT DEFINED convention_${family}
     OR NOT DEFINED RESULT_${signature} OR NOT DEFINED PARAMETERS_${signature})
    message(FATAL_ERROR "${name}: family '${family}', form '${form}' or signature '${signature}' "
                        "unknown to docs/reference/entry_points.cmake")
  endif()
  set(parameters "${PARAMETERS_${signature}}")
  # The calibration request's one argument is a free text, not a channel
  # (the public header names it so).
  if(stem STREQUAL "calibration")
    string(REPLACE "channel" "text" parameters "${parameters}")
  endif()
  string(REGEX REPLACE "^\\((.*)\\)$" "\\1" parameters "${parameters}")
  set(result "${RESULT_${signature}}")
  if(result STREQUAL "const char*")
    set(result "`const char*` (result string)")
  else()
    set(result "`${result}`")
  endif()
  string(APPEND table "| ${ordinal} | `${name}` | `${stem}` | ${form_${form}} | ${family_${family}} "
                      "| ${convention_${family}} | C | `${parameters}` | ${result} |\n")
endforeach()

set(page "*Generated from `frame/src/entry_points/entry_points.h` by `docs/reference/entry_points.cmake`: \
do not edit; regenerate with `cmake -P docs/reference/entry_points.cmake`.*

# Entry points

The ${count} entry points every driver of this interface exports, in the list's order (ascending \
byte order of the names). Each is looked up by its bare name; on Windows its ordinal is its place \
here. `include/systemepc.h` declares them for C99 and C++.

- **Stem**: what is asked. `ea`, `eb` read an analog, binary input; `sa`, `sb` set an analog, \
binary output and answer its value; `rsa`, `rsb` read back what an output last stored; `nea`, \
`neb`, `nsa`, `nsb` name a channel; `titre`, `detail` identify the driver; `calibration` asks for \
a calibration and answers when it is done.
- **Form**: integer (`int` channels and values), real (suffix `d`: `int` channel, `double` \
value), double (suffix `double`: every number a `double`), text (suffix `dstr` after an analog \
stem, `str` after a binary one: every argument and the result a text), sole (the one form of \
`titre`, `detail` and `calibration`).
- **Family**: the calling convention. On 32-bit Windows the unprefixed and `std` families are \
stdcall (the callee pops its arguments), `c` is cdecl; on every other platform all three use the \
platform's one C convention (column *Elsewhere*: C).
- **Arguments**, **Result**: the C types. A text is `const char*`, NUL-terminated, \
single-byte Windows-1252; a result string belongs to the library and stays valid until the next \
call of an entry point that returns text.

| Ordinal | Name | Stem | Form | Family | 32-bit Windows | Elsewhere | Arguments | Result |
|---|---|---|---|---|---|---|---|---|
${table}")

if(DEFINED CHECK)
  file(READ ${CHECK} committed)
  if(NOT committed STREQUAL page)
    message(FATAL_ERROR "${CHECK} is not what the entry-point list gives: regenerate it with "
                        "cmake -P docs/reference/entry_points.cmake")
  endif()
  return()
endif()
if(NOT DEFINED OUTPUT)
  set(OUTPUT ${CMAKE_CURRENT_LIST_DIR}/entry-points.md)
endif()
file(WRITE ${OUTPUT} "${page}")
