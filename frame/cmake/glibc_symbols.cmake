# Binding C library functions to versions that glibc 2.17 has, so that code
# built against a newer glibc still loads on older ones: .symver directives
# read from the target's own libc.so.6 and libm.so.6.
set(SYSTEMEPC_GLIBC_FLOOR 2.17)

# systemepc_glibc_symbol_table(<library> <path-var> <table-var>)
# The dynamic symbol table of the target's <library> (libc.so.6, libm.so.6)
# as readelf shows it, and the library's path; both empty where the target's
# compiler does not know the library.
function(systemepc_glibc_symbol_table library path_var table_var)
  set(${path_var} "" PARENT_SCOPE)
  set(${table_var} "" PARENT_SCOPE)
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=${library}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    return()
  endif()
  set(readelf ${CMAKE_READELF})
  if(NOT readelf)
    find_program(readelf NAMES readelf REQUIRED)
  endif()
  execute_process(COMMAND ${readelf} --dyn-syms --wide ${path} OUTPUT_VARIABLE table
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "systemepc: ${readelf} could not read ${path}")
  endif()
  set(${path_var} ${path} PARENT_SCOPE)
  set(${table_var} "${table}" PARENT_SCOPE)
endfunction()

# systemepc_glibc_old_version(<table> <symbol> <version-var> <is-default-var>)
# The newest version of <symbol> in a symbol table no later than
# GLIBC_2.17 (empty where there is none), and whether it is the symbol's
# default version (@@), to which references bind without a directive.
function(systemepc_glibc_old_version table symbol version_var default_var)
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
  set(${version_var} "${best}" PARENT_SCOPE)
  set(${default_var} ${best_is_default} PARENT_SCOPE)
endfunction()

# systemepc_write_glibc_symbols(<header> <symbol>...)
# Writes .symver directives that bind references to each symbol to its
# newest version no later than GLIBC_2.17, read from the target's C library.
# A symbol whose default version is already that old needs no directive.
function(systemepc_write_glibc_symbols header)
  systemepc_glibc_symbol_table(libc.so.6 libc table)
  if(libc STREQUAL "")
    message(FATAL_ERROR "systemepc: the target's libc.so.6 was not found")
  endif()
  set(text "// Written by the build from ${libc}.\n")
  foreach(symbol IN LISTS ARGN)
    systemepc_glibc_old_version("${table}" ${symbol} best best_is_default)
    if(best STREQUAL "")
      message(FATAL_ERROR "systemepc: ${libc} has no ${symbol} of GLIBC_${SYSTEMEPC_GLIBC_FLOOR} or older")
    endif()
    if(NOT best_is_default)
      string(APPEND text "__asm__(\".symver ${symbol},${symbol}@GLIBC_${best}\");\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${header} CONTENT "${text}")
endfunction()

# systemepc_bind_old_glibc(<target> SOURCE <file> SYMBOLS <symbol>...)
# Binds the references of <file>, one of <target>'s sources (relative to
# the calling folder), to the loader's and C library's SYMBOLS to their
# versions that glibc 2.17 has: the file includes "glibc_symbols.h", written
# here by systemepc_write_glibc_symbols() into a folder of the target's
# own, and is built without link-time optimisation, which would lose its
# directives. libdl.so.2, where the loader lived before glibc 2.34, is
# linked even where nothing binds to it.
function(systemepc_bind_old_glibc target)
  cmake_parse_arguments(arg "" "SOURCE" "SYMBOLS" ${ARGN})
  if(NOT arg_SOURCE OR NOT arg_SYMBOLS)
    message(FATAL_ERROR "systemepc_bind_old_glibc(${target}): SOURCE and SYMBOLS are needed")
  endif()
  cmake_path(ABSOLUTE_PATH arg_SOURCE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
             OUTPUT_VARIABLE source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "systemepc_bind_old_glibc(${target}): no file ${source}")
  endif()
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_glibc)
  systemepc_write_glibc_symbols(${folder}/glibc_symbols.h ${arg_SYMBOLS})
  target_include_directories(${target} PRIVATE ${folder})
  set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -fno-lto)
  target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" "-l:libdl.so.2"
                                          "-Wl,--pop-state")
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
  systemepc_glibc_symbol_table(libm.so.6 libm table)
  if(libm STREQUAL "")
    return()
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
    # The default is newer than the floor: an old version is one of the others.
    systemepc_glibc_old_version("${table}" ${function} best best_is_default)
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
