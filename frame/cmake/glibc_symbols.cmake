# systemepc_write_glibc_symbols(<header> <symbol>...)
# Writes .symver directives that bind references to each symbol to its
# newest version no later than GLIBC_2.17, read from the target's C library,
# so that a library built against a newer glibc still loads on older ones.
# A symbol whose default version is already that old needs no directive.
set(SYSTEMEPC_GLIBC_FLOOR 2.17)

function(systemepc_write_glibc_symbols header)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libc.so.6
                  OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${libc}" OR NOT EXISTS "${libc}")
    message(FATAL_ERROR "systemepc: the target's libc.so.6 was not found (${libc})")
  endif()
  set(readelf ${CMAKE_READELF})
  if(NOT readelf)
    find_program(readelf NAMES readelf REQUIRED)
  endif()
  execute_process(COMMAND ${readelf} --dyn-syms --wide ${libc} OUTPUT_VARIABLE table
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "systemepc: ${readelf} could not read ${libc}")
  endif()
  set(text "// Written by the build from ${libc}.\n")
  foreach(symbol IN LISTS ARGN)
    string(REGEX MATCHALL " ${symbol}@@?GLIBC_[0-9.]+" found "${table}")
    set(best "")
    set(best_is_default OFF)
    foreach(entry IN LISTS found)
      string(REGEX MATCH "@@?" at "${entry}")
      string(REGEX REPLACE ".*GLIBC_" "" version "${entry}")
      if(version VERSION_LESS_EQUAL SYSTEMEPC_GLIBC_FLOOR AND
         (best STREQUAL "" OR version VERSION_GREATER best))
        set(best ${version})
        set(best_is_default OFF)
        if(at STREQUAL "@@")
          set(best_is_default ON)
        endif()
      endif()
    endforeach()
    if(best STREQUAL "")
      message(FATAL_ERROR "systemepc: ${libc} has no ${symbol} of GLIBC_${SYSTEMEPC_GLIBC_FLOOR} or older")
    endif()
    if(NOT best_is_default)
      string(APPEND text "__asm__(\".symver ${symbol},${symbol}@GLIBC_${best}\");\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${header} CONTENT "${text}")
endfunction()

# systemepc_write_maths_bindings(<folder> <out-var>)
# The maths functions of the target's libm.so.6 whose default version is
# newer than GLIBC_2.17 although an older one exists (glibc 2.23, 2.27, 2.29
# and later gave exp, log, pow and others new versions): for each, a C file
# in <folder> that defines the function, hidden, as a call of its old
# version. A driver's references bind to those definitions when their
# archive comes before libm on its link line, and a driver that calls none
# of them gets none. The files' paths go into <out-var>.
# Each function as name|type|number of arguments of that type.
set(SYSTEMEPC_MATHS_FUNCTIONS
    "exp|double|1" "exp2|double|1" "log|double|1" "log2|double|1" "lgamma|double|1"
    "pow|double|2" "hypot|double|2" "expf|float|1" "exp2f|float|1" "logf|float|1"
    "log2f|float|1" "exp10f|float|1" "lgammaf|float|1" "powf|float|2" "hypotf|float|2"
    "lgammal|long double|1")

function(systemepc_write_maths_bindings folder out)
  set(${out} "" PARENT_SCOPE)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=libm.so.6
                  OUTPUT_VARIABLE libm OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${libm}" OR NOT EXISTS "${libm}")
    return()
  endif()
  set(readelf ${CMAKE_READELF})
  if(NOT readelf)
    find_program(readelf NAMES readelf REQUIRED)
  endif()
  execute_process(COMMAND ${readelf} --dyn-syms --wide ${libm} OUTPUT_VARIABLE table
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "systemepc: ${readelf} could not read ${libm}")
  endif()
  set(files)
  foreach(row IN LISTS SYSTEMEPC_MATHS_FUNCTIONS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 function)
    list(GET fields 1 type)
    list(GET fields 2 arity)
    string(REGEX MATCH " ${function}@@GLIBC_[0-9.]+" default "${table}")
    string(REGEX REPLACE ".*GLIBC_" "" default "${default}")
    if(default STREQUAL "" OR default VERSION_LESS_EQUAL SYSTEMEPC_GLIBC_FLOOR)
      continue()
    endif()
    string(REGEX MATCHALL " ${function}@GLIBC_[0-9.]+" older "${table}")
    set(best "")
    foreach(entry IN LISTS older)
      string(REGEX REPLACE ".*GLIBC_" "" version "${entry}")
      if(version VERSION_LESS_EQUAL SYSTEMEPC_GLIBC_FLOOR AND
         (best STREQUAL "" OR version VERSION_GREATER best))
        set(best ${version})
      endif()
    endforeach()
    if(best STREQUAL "")
      continue()
    endif()
    if(arity EQUAL 2)
      set(parameters "${type} x, ${type} y")
      set(arguments "x, y")
    else()
      set(parameters "${type} x")
      set(arguments "x")
    endif()
    set(file ${folder}/${function}.c)
    file(CONFIGURE OUTPUT ${file} CONTENT
"// Written by the build from the target's libm.so.6, whose ${function} is of
// GLIBC_${default}: ${function} as its version GLIBC_${best}, which older C libraries have.
__asm__(\".symver systemepc_old_${function},${function}@GLIBC_${best}\");
${type} systemepc_old_${function}(${parameters});
__attribute__((visibility(\"hidden\"))) ${type} ${function}(${parameters});
${type} ${function}(${parameters}) { return systemepc_old_${function}(${arguments}); }
")
    list(APPEND files ${file})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
