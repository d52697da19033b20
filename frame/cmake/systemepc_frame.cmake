# The frame: what every driver of this interface shares. The entry-point
# list, the boundary (the exports of every family and form, the result
# strings, the argument copies, load and unload, the export table), the
# text-number conversions and the private memory. A driver adds its core
# operations (core/core.h) and builds with systemepc_add_driver(); the
# probe comes with systemepc_add_probe().
#
# Layers are libraries of their own, each seeing only the headers of the
# layers it links: a layer's folder is reachable as "<folder>/..." through a
# scope of its own in the build tree, so an include of a layer that is not
# linked does not compile.
include_guard(GLOBAL)

set(SYSTEMEPC_FRAME_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
cmake_path(NORMAL_PATH SYSTEMEPC_FRAME_ROOT)
string(REGEX REPLACE "/$" "" SYSTEMEPC_FRAME_ROOT "${SYSTEMEPC_FRAME_ROOT}")
include(${CMAKE_CURRENT_LIST_DIR}/systemepc_frame_version.cmake)

# The OS, chosen once; each layer names its OS files as <folder>/<os>/<file>.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(SYSTEMEPC_OS linux)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(SYSTEMEPC_OS windows)
else()
  message(FATAL_ERROR "systemepc: no platform code for ${CMAKE_SYSTEM_NAME} (Linux and Windows only)")
endif()

# The version information of Windows files is a resource; Linux code binds
# some C library functions to their oldest versions (glibc_symbols.cmake).
if(WIN32)
  enable_language(RC)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/glibc_symbols.cmake)
endif()

# The install layout: GNU's folders, and on Debian and its derivatives the
# libraries in the multiarch folder (lib/x86_64-linux-gnu) whatever the
# prefix, as their compilers name it.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND SYSTEMEPC_OS STREQUAL "linux")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-multiarch OUTPUT_VARIABLE multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND multiarch MATCHES "^[a-z0-9_]+-linux-[a-z0-9_]+$")
    set(CMAKE_INSTALL_LIBDIR lib/${multiarch} CACHE PATH "Object code libraries (LIBDIR)")
  endif()
endif()
include(GNUInstallDirs)

if(NOT TARGET systemepc_warnings)
  add_library(systemepc_warnings INTERFACE)
  target_compile_options(systemepc_warnings INTERFACE -Wall -Wextra -Werror)
endif()

# Code that goes into a driver library: no exceptions, no run-time type
# information, no guarded statics, so that nothing needs the C++ runtime.
add_library(systemepc_library_code INTERFACE)
target_compile_options(systemepc_library_code INTERFACE
  -fno-exceptions -fno-rtti -fno-threadsafe-statics
  # No STB_GNU_UNIQUE symbols: they would keep the library mapped after dlclose.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<PLATFORM_ID:Windows>>>:-fno-gnu-unique>)
target_link_libraries(systemepc_library_code INTERFACE systemepc_warnings)
# C++20 for the frame's code and a driver's, whatever the project around
# the frame sets.
target_compile_features(systemepc_library_code INTERFACE cxx_std_20)

# Link-time optimisation lets every entry point inline its core operation
# across files. With mingw-w64 the layers' objects are fat (their machine
# code beside the LTO form) and a link that is not optimised so (a test
# program) takes the machine code: the linker plugin would otherwise see one
# inline function's LTO and plain copies as two definitions.
include(CheckIPOSupported)
check_ipo_supported(RESULT SYSTEMEPC_IPO LANGUAGES CXX)
if(WIN32 AND SYSTEMEPC_IPO)
  add_link_options("$<$<AND:$<CONFIG:Release>,$<NOT:$<BOOL:$<TARGET_PROPERTY:INTERPROCEDURAL_OPTIMIZATION_RELEASE>>>>:-fno-use-linker-plugin>")
endif()

# systemepc_layer(<target> FOLDER <folder> [ROOT <dir>] [OBJECT]
#                 [SOURCES <files>] [OS_SOURCES <files>] [LINKS <targets>])
# A layer of library code from <root>/<folder> (root: the src/ folder beside
# the calling CMakeLists.txt). OS_SOURCES are looked up in <folder>/<os>/. A
# layer without sources is an interface of headers only.
function(systemepc_layer target)
  cmake_parse_arguments(arg "OBJECT" "FOLDER;ROOT" "SOURCES;OS_SOURCES;LINKS" ${ARGN})
  if(NOT arg_ROOT)
    set(arg_ROOT ${CMAKE_CURRENT_SOURCE_DIR}/src)
  endif()
  set(dir ${arg_ROOT}/${arg_FOLDER})
  set(scope ${CMAKE_BINARY_DIR}/include_scopes/${target})
  file(MAKE_DIRECTORY ${scope})
  # Made afresh at every configure (an existing link is replaced): a build
  # folder whose project finds another frame sees that frame's headers.
  file(CREATE_LINK ${dir} ${scope}/${arg_FOLDER} SYMBOLIC)
  set(sources)
  foreach(file IN LISTS arg_SOURCES)
    list(APPEND sources ${dir}/${file})
  endforeach()
  foreach(file IN LISTS arg_OS_SOURCES)
    list(APPEND sources ${dir}/${SYSTEMEPC_OS}/${file})
  endforeach()
  if(NOT sources)
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${scope})
    target_link_libraries(${target} INTERFACE ${arg_LINKS})
    return()
  endif()
  if(arg_OBJECT)
    add_library(${target} OBJECT ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC ${scope})
  target_link_libraries(${target} PUBLIC ${arg_LINKS} PRIVATE systemepc_library_code)
  # Linked into a shared library, whatever the project around the frame sets.
  set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
  if(SYSTEMEPC_IPO)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
    if(WIN32)
      target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-ffat-lto-objects>)
    endif()
    # Clang's LTO objects are bitcode, which the linker reads only through
    # the plugin that clang gives it when the link itself has -flto (GCC's
    # is found on its own): every program or library that links the layer
    # is linked so.
    target_link_options(${target} INTERFACE
                        $<$<AND:$<CXX_COMPILER_ID:Clang>,$<CONFIG:Release>>:-flto=thin>)
  endif()
endfunction()

# The public header, for the frame and for hosts.
add_library(systemepc_header INTERFACE)
target_include_directories(systemepc_header INTERFACE ${SYSTEMEPC_FRAME_ROOT}/include)

# The entry-point list and the table made from it (hosts use the table too).
set(frame_sources ${SYSTEMEPC_FRAME_ROOT}/src)
systemepc_layer(systemepc_entry_points FOLDER entry_points ROOT ${frame_sources}
                LINKS systemepc_header)
target_compile_features(systemepc_entry_points INTERFACE cxx_std_20)
set(SYSTEMEPC_ENTRY_POINT_LIST ${SYSTEMEPC_FRAME_ROOT}/src/entry_points/entry_points.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${SYSTEMEPC_ENTRY_POINT_LIST} ${SYSTEMEPC_FRAME_ROOT}/include/systemepc.h)

# The list's rows as "name|family|stem|form|signature", in its order.
file(STRINGS ${SYSTEMEPC_ENTRY_POINT_LIST} rows REGEX "^SYSTEMEPC_ENTRY_POINT\\(")
set(SYSTEMEPC_ENTRY_POINTS)
set(SYSTEMEPC_ENTRY_POINT_NAMES)
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^SYSTEMEPC_ENTRY_POINT\\(([^)]*)\\).*$" "\\1" fields "${row}")
  string(REGEX REPLACE "[ \t]" "" fields "${fields}")
  string(REPLACE "," "|" fields "${fields}")
  list(APPEND SYSTEMEPC_ENTRY_POINTS "${fields}")
  string(REGEX REPLACE "\\|.*" "" name "${fields}")
  list(APPEND SYSTEMEPC_ENTRY_POINT_NAMES ${name})
endforeach()

# The public header declares exactly the listed names (the compiler checks
# each declaration's type against the list when the exports build).
file(STRINGS ${SYSTEMEPC_FRAME_ROOT}/include/systemepc.h declarations
     REGEX "^SYSTEMEPC_API .* SYSTEMEPC_(STD|C) [a-z]+\\(")
set(declared)
foreach(line IN LISTS declarations)
  string(REGEX REPLACE "^.* SYSTEMEPC_(STD|C) ([a-z]+)\\(.*$" "\\2" name "${line}")
  list(APPEND declared ${name})
endforeach()
set(only_declared ${declared})
list(REMOVE_ITEM only_declared ${SYSTEMEPC_ENTRY_POINT_NAMES})
set(only_listed ${SYSTEMEPC_ENTRY_POINT_NAMES})
list(REMOVE_ITEM only_listed ${declared})
if(only_declared OR only_listed)
  message(FATAL_ERROR "systemepc.h and entry_points.h disagree:"
                      " declared only: ${only_declared}; listed only: ${only_listed}")
endif()

# systemepc_write_declarations(<file> <x86-windows: ON/OFF>)
# The prototypes for FFI declaration parsers (cffi, LuaJIT): one a line, no
# directive, macro or attribute; on 32-bit Windows each carries the
# convention of its family.
function(systemepc_write_declarations file x86_windows)
  set(text "")
  foreach(row IN LISTS SYSTEMEPC_ENTRY_POINTS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 family)
    list(GET fields 4 signature)
    string(REPLACE "_" ";" types "${signature}")
    list(POP_FRONT types result)
    set(parameters)
    set(parameter_names channel value)
    if(name MATCHES "calibration$")
      set(parameter_names text)
    endif()
    foreach(type IN LISTS types)
      if(type STREQUAL "void")
        list(APPEND parameters "void")
        continue()
      endif()
      list(POP_FRONT parameter_names parameter)
      string(REPLACE "text" "const char*" type "${type}")
      list(APPEND parameters "${type} ${parameter}")
    endforeach()
    list(JOIN parameters ", " parameters)
    string(REPLACE "text" "const char*" result "${result}")
    set(convention "")
    if(x86_windows)
      if(family STREQUAL "c")
        set(convention "__cdecl ")
      else()
        set(convention "__stdcall ")
      endif()
    endif()
    string(APPEND text "${result} ${convention}${name}(${parameters});\n")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}" @ONLY)
endfunction()

# Whether this build makes 32-bit x86 Windows code, where the families'
# conventions differ.
set(SYSTEMEPC_X86_WINDOWS OFF)
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SYSTEMEPC_X86_WINDOWS ON)
endif()

# fast_float, header only, compiled into the text conversions (Debian's
# libfast-float-dev). Reached through a folder of its own so that a cross
# build does not see the build machine's other headers.
find_path(SYSTEMEPC_FAST_FLOAT_ROOT fast_float/fast_float.h PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH)
if(NOT SYSTEMEPC_FAST_FLOAT_ROOT)
  message(FATAL_ERROR "systemepc: fast_float not found (Debian: apt-get install libfast-float-dev)")
endif()
set(fast_float_scope ${CMAKE_BINARY_DIR}/include_scopes/fast_float)
file(MAKE_DIRECTORY ${fast_float_scope})
file(CREATE_LINK ${SYSTEMEPC_FAST_FLOAT_ROOT}/fast_float ${fast_float_scope}/fast_float SYMBOLIC)

# Dragonbox, header only, for the shortest decimal of a double (Debian's
# libdragonbox-dev, which puts it in a folder named after its version).
file(GLOB dragonbox_folders /usr/include/dragonbox-* /usr/local/include/dragonbox-*)
find_path(SYSTEMEPC_DRAGONBOX_ROOT dragonbox/dragonbox.h
          PATHS ${dragonbox_folders} /usr/include /usr/local/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT SYSTEMEPC_DRAGONBOX_ROOT)
  message(FATAL_ERROR "systemepc: Dragonbox not found (Debian: apt-get install libdragonbox-dev)")
endif()
set(dragonbox_scope ${CMAKE_BINARY_DIR}/include_scopes/dragonbox)
file(MAKE_DIRECTORY ${dragonbox_scope})
file(CREATE_LINK ${SYSTEMEPC_DRAGONBOX_ROOT}/dragonbox ${dragonbox_scope}/dragonbox SYMBOLIC)

# The export attribute of the public header's declarations, for the code
# that defines the entry points (the boundary, a tracer's exports): default
# visibility on Linux. On Windows the .def names the exports; each is marked
# used and externally visible, so that link-time optimisation keeps it where
# the .def's entry points (without, the export table points at nothing).
add_library(systemepc_api_exports INTERFACE)
if(WIN32)
  target_compile_definitions(systemepc_api_exports INTERFACE
                             "SYSTEMEPC_API=__attribute__((used, externally_visible))")
else()
  target_compile_definitions(systemepc_api_exports INTERFACE
                             "SYSTEMEPC_API=__attribute__((visibility(\"default\")))")
endif()

# The frame's layers.
systemepc_layer(systemepc_textnum FOLDER textnum ROOT ${frame_sources}
                SOURCES cp1252.cpp doubles.cpp rounding.cpp shortest.cpp textnum.cpp)
target_include_directories(systemepc_textnum SYSTEM PRIVATE ${fast_float_scope} ${dragonbox_scope})
# The trace's notation: the tracer writes it, the probe's replay reads it.
systemepc_layer(systemepc_trace_notation FOLDER trace ROOT ${frame_sources}
                SOURCES notation.cpp LINKS systemepc_entry_points systemepc_textnum)
target_include_directories(systemepc_trace_notation SYSTEM PRIVATE ${fast_float_scope})
systemepc_layer(systemepc_memory FOLDER memory ROOT ${frame_sources} OS_SOURCES memory.cpp)
# What drivers of real instruments link by name: their configuration
# (config/config.h: <name>.conf beside the library, else /etc/<name>.conf;
# config/reader.h, the frame's one "key = value" reader) and their
# transports with deadlines and the device log (device/transport.h,
# device/device_log.h). Library code, like every layer.
systemepc_layer(systemepc_config FOLDER config ROOT ${frame_sources}
                SOURCES config.cpp driver.cpp reader.cpp OS_SOURCES files.cpp
                LINKS systemepc_core)
systemepc_layer(systemepc_device FOLDER device ROOT ${frame_sources}
                SOURCES device_log.cpp transport.cpp OS_SOURCES channel.cpp log_file.cpp
                LINKS systemepc_config systemepc_textnum)
if(WIN32)
  target_link_libraries(systemepc_device PUBLIC ws2_32)
endif()
# A library's own file, found from an address of its own: the boundary's
# and a tracer's.
systemepc_layer(systemepc_own_path FOLDER own_path ROOT ${frame_sources}
                SOURCES own_path.cpp OS_SOURCES own_path.cpp)
# The core interface: the operations a driver provides and the answers of
# an undefined channel, for the boundary and for a driver's own layers.
systemepc_layer(systemepc_core FOLDER core ROOT ${frame_sources})
systemepc_layer(systemepc_boundary FOLDER boundary ROOT ${frame_sources} OBJECT
  SOURCES argument_text.cpp exports.cpp library.cpp result_buffer.cpp
  OS_SOURCES library.cpp
  LINKS systemepc_core systemepc_entry_points systemepc_memory systemepc_own_path
        systemepc_textnum)
target_compile_options(systemepc_boundary PRIVATE -Wmissing-declarations)
target_link_libraries(systemepc_boundary PRIVATE systemepc_api_exports)

# The boundary of a serialized driver (systemepc_add_driver SERIALIZED):
# the same entry points, each holding the driver's one lock across its core
# call (boundary/call_lock.h). Made when a driver first asks for it.
function(systemepc_serialized_boundary)
  if(TARGET systemepc_boundary_serialized)
    return()
  endif()
  systemepc_layer(systemepc_boundary_serialized FOLDER boundary ROOT ${SYSTEMEPC_FRAME_ROOT}/src
    OBJECT SOURCES argument_text.cpp exports.cpp library.cpp result_buffer.cpp
    OS_SOURCES library.cpp call_lock.cpp
    LINKS systemepc_core systemepc_entry_points systemepc_memory systemepc_own_path
          systemepc_textnum)
  target_compile_options(systemepc_boundary_serialized PRIVATE -Wmissing-declarations)
  target_compile_definitions(systemepc_boundary_serialized PRIVATE SYSTEMEPC_SERIALIZED=1)
  target_link_libraries(systemepc_boundary_serialized PRIVATE systemepc_api_exports)
endfunction()

# systemepc_version_resource(<target> DESCRIPTION <text>)
# On Windows, the version information of the target's file, as a file's
# properties show it: this project's version and name, the description, the
# file's name. ASCII texts only.
function(systemepc_version_resource target)
  cmake_parse_arguments(arg "" "DESCRIPTION" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  set(file_type VFT_APP)
  if(type STREQUAL "SHARED_LIBRARY")
    set(file_type VFT_DLL)
  endif()
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if(PROJECT_VERSION_${part} STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," version_commas)
  set(version ${PROJECT_VERSION})
  set(product ${PROJECT_NAME})
  set(description "${arg_DESCRIPTION}")
  set(internal_name "$<TARGET_FILE_BASE_NAME:${target}>")
  set(file_name "$<TARGET_FILE_NAME:${target}>")
  file(READ ${SYSTEMEPC_FRAME_ROOT}/src/boundary/windows/version.rc.in template)
  string(CONFIGURE "${template}" text @ONLY)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version/version.rc)
  file(GENERATE OUTPUT ${rc} CONTENT "${text}")
  target_sources(${target} PRIVATE ${rc})
endfunction()

# systemepc_stdcall_bytes(<signature> <out-var>)
# The bytes of arguments a stdcall callee removes, the N of a decorated name
# ea@N: 8 for each double, 4 for each int or text.
function(systemepc_stdcall_bytes signature out)
  string(REPLACE "_" ";" types "${signature}")
  list(POP_FRONT types)
  set(bytes 0)
  foreach(type IN LISTS types)
    if(type STREQUAL "double")
      math(EXPR bytes "${bytes} + 8")
    elseif(NOT type STREQUAL "void")
      math(EXPR bytes "${bytes} + 4")
    endif()
  endforeach()
  set(${out} ${bytes} PARENT_SCOPE)
endfunction()

# systemepc_write_def(<file> <name> [DECORATED])
# The module-definition file of <name>.dll: every listed entry point with its
# ordinal, its place in the list. DECORATED gives, on 32-bit x86, each stdcall
# name its decoration (ea@4), as import libraries want them.
function(systemepc_write_def file name)
  cmake_parse_arguments(arg "DECORATED" "" "" ${ARGN})
  set(text "LIBRARY ${name}.dll\nEXPORTS\n")
  set(ordinal 1)
  foreach(row IN LISTS SYSTEMEPC_ENTRY_POINTS)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 entry)
    list(GET fields 1 family)
    list(GET fields 4 signature)
    if(arg_DECORATED AND SYSTEMEPC_X86_WINDOWS AND NOT family STREQUAL "c")
      systemepc_stdcall_bytes(${signature} bytes)
      string(APPEND entry "@${bytes}")
    endif()
    string(APPEND text "  ${entry} @${ordinal}\n")
    math(EXPR ordinal "${ordinal} + 1")
  endforeach()
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
endfunction()

# systemepc_write_version_script(<file>)
# The Linux version script of a library of this interface: the listed entry
# points global, every other symbol local.
function(systemepc_write_version_script file)
  set(text "{\n  global:\n")
  foreach(entry IN LISTS SYSTEMEPC_ENTRY_POINT_NAMES)
    string(APPEND text "    ${entry};\n")
  endforeach()
  string(APPEND text "  local: *;\n};\n")
  file(CONFIGURE OUTPUT ${file} CONTENT "${text}")
endfunction()

# systemepc_command_word(<text> <out-var>)
# A text as one word of a command line's text that CMake passes on as it is
# (CMAKE_<LANG>_FLAGS, CMAKE_C_STANDARD_LIBRARIES): in the shell's double
# quotes, the characters they leave special escaped, and '$' doubled for
# Ninja and Make, which read it themselves first.
function(systemepc_command_word text out)
  string(REGEX REPLACE "([$`\"\\\\])" "\\\\\\1" word "${text}")
  if(CMAKE_GENERATOR MATCHES "Ninja|Makefiles")
    string(REPLACE "$" "$$" word "${word}")
  endif()
  set(${out} "\"${word}\"" PARENT_SCOPE)
endfunction()

# systemepc_export_entry_points(<target> <name> <folder>)
# Links the shared library <target> as a library of this interface,
# lib<name>.so or <name>.dll: exactly the listed entry points exported, from
# a .def with ordinals in byte order (Windows) or a version script (Linux)
# written into <folder>, and nothing but the C library and system DLLs
# needed where it runs. The C compiler links, so that no C++ runtime comes
# in and one that something still needed would be an undefined symbol; as
# CMake would add the C++ runtime to a C-linked target with C++ sources (the
# implicit libraries of C++), those are emptied in the calling folder's
# scope: call it from a folder scope of the library's own.
function(systemepc_export_entry_points target name folder)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} LINKER_LANGUAGE C)
  set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "" PARENT_SCOPE)
  if(SYSTEMEPC_IPO)
    set_property(TARGET ${target} PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
  endif()
  if(WIN32)
    # Undecorated names from the .def only; the C runtime and libgcc linked
    # in, so that the DLL imports nothing but Windows system DLLs.
    systemepc_write_def(${folder}/${name}.def ${name})
    target_sources(${target} PRIVATE ${folder}/${name}.def)
    set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "")
    target_link_options(${target} PRIVATE -static -static-libgcc
                        -Wl,--enable-stdcall-fixup -Wl,--exclude-all-symbols)
  else()
    systemepc_write_version_script(${folder}/${name}.map)
    # (With Ninja relative to the build folder: CMake escapes a '$' of a
    # link option twice for it.)
    set(map ${folder}/${name}.map)
    if(CMAKE_GENERATOR MATCHES "Ninja")
      cmake_path(RELATIVE_PATH map BASE_DIRECTORY ${CMAKE_BINARY_DIR})
    endif()
    target_link_options(${target} PRIVATE -static-libgcc
      -Wl,--version-script=${map} -Wl,--no-undefined-version)
    # Every symbol resolved at link time; off only for sanitizer builds whose
    # runtime lives in the executable (clang).
    if(NOT DEFINED SYSTEMEPC_LINK_NO_UNDEFINED OR SYSTEMEPC_LINK_NO_UNDEFINED)
      target_link_options(${target} PRIVATE -Wl,-z,defs)
    endif()
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${folder}/${name}.map)
  endif()
endfunction()

# systemepc_import_libraries(<target> <name> <folder>)
# The import libraries for hosts that link <name>.dll at build time, made
# from a .def: GNU's <name>.dll.a with dlltool, and Microsoft's format
# <name>.lib (short import members, as lib.exe writes them) with
# llvm-dlltool: Microsoft's linkers refuse dlltool's stubs on 32-bit x86
# (/SAFESEH). On 32-bit x86 the .def gives each stdcall entry point its
# decoration (ea@4) and -k strips it from the name imported, so that a host's
# reference to _ea@4 binds to the DLL's ea.
function(systemepc_import_libraries target name folder)
  set(def ${folder}/import/${name}.def)
  systemepc_write_def(${def} ${name} DECORATED)

  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(machine i386)
  else()
    set(machine i386:x86-64)
  endif()
  find_program(SYSTEMEPC_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15
                                            llvm-dlltool-14)
  set(gnu ${folder}/import/${name}.dll.a)
  set(microsoft ${folder}/import/${name}.lib)
  if(NOT CMAKE_DLLTOOL OR NOT SYSTEMEPC_LLVM_DLLTOOL)
    message(FATAL_ERROR "systemepc: dlltool (${CMAKE_DLLTOOL}) or llvm-dlltool not found, for the"
                        " import libraries (Debian: apt-get install binutils-mingw-w64 llvm)")
  endif()
  add_custom_command(OUTPUT ${gnu} ${microsoft}
                     # Members and the head symbol named by the prefix and the
                     # file's name, not by the build's folder.
                     COMMAND ${CMAKE_DLLTOOL} -k --temp-prefix ${name} -d ${def} -D ${name}.dll
                             -l ${name}.dll.a
                     COMMAND ${SYSTEMEPC_LLVM_DLLTOOL} -m ${machine} -k -d ${def} -D ${name}.dll
                             -l ${microsoft}
                     DEPENDS ${def} WORKING_DIRECTORY ${folder}/import VERBATIM)
  add_custom_target(${target}_import_libraries ALL DEPENDS ${gnu} ${microsoft})
  set_target_properties(${target} PROPERTIES SYSTEMEPC_IMPORT_LIBRARIES "${gnu};${microsoft}")
endfunction()

# systemepc_add_driver(<target> NAME <name> SOURCES <files> [LINKS <targets>]
#                      [DESCRIPTION <text>] [CHECK <file>] [SERIALIZED])
# A driver library: lib<name>.so or <name>.dll, exporting exactly the listed
# entry points and nothing else, needing nothing at run time but the C
# library (and on Windows the system DLLs). SOURCES define the core
# operations of core/core.h; LINKS are the layers they use; DESCRIPTION
# is the Windows file description (default: "<name> driver"). CHECK is the
# driver's description for the probe's conformance check, copied beside the
# library as <name>.check, where the probe looks for it. On Linux the C
# maths library is linked where the driver calls it, its functions bound to
# versions that glibc 2.17 has. On Windows the target's property
# SYSTEMEPC_IMPORT_LIBRARIES names its import libraries (.dll.a, .lib).
# SERIALIZED makes every entry point hold one lock of the driver across its
# core call, so that the core sees one call at a time even from a host
# that calls from several threads at once; without it the entry points
# take no lock. The caller's variables are left as they were: the library is made in a
# folder scope of its own (cmake/driver).
function(systemepc_add_driver target)
  cmake_parse_arguments(arg "SERIALIZED" "NAME;DESCRIPTION;CHECK" "SOURCES;LINKS" ${ARGN})
  if(NOT arg_NAME OR NOT arg_SOURCES)
    message(FATAL_ERROR "systemepc_add_driver(${target}): NAME and SOURCES are needed")
  endif()
  set(SYSTEMEPC_DRIVER_BOUNDARY systemepc_boundary)
  if(arg_SERIALIZED)
    systemepc_serialized_boundary()
    set(SYSTEMEPC_DRIVER_BOUNDARY systemepc_boundary_serialized)
  endif()
  set(SYSTEMEPC_DRIVER_TARGET ${target})
  set(SYSTEMEPC_DRIVER_NAME ${arg_NAME})
  set(SYSTEMEPC_DRIVER_DESCRIPTION "${arg_DESCRIPTION}")
  if(SYSTEMEPC_DRIVER_DESCRIPTION STREQUAL "")
    set(SYSTEMEPC_DRIVER_DESCRIPTION "${arg_NAME} driver")
  endif()
  set(SYSTEMEPC_DRIVER_LINKS ${arg_LINKS})
  set(SYSTEMEPC_DRIVER_SOURCES)
  foreach(file IN LISTS arg_SOURCES)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND SYSTEMEPC_DRIVER_SOURCES ${file})
  endforeach()
  set(SYSTEMEPC_DRIVER_CHECK "")
  if(arg_CHECK)
    cmake_path(ABSOLUTE_PATH arg_CHECK BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
               OUTPUT_VARIABLE SYSTEMEPC_DRIVER_CHECK)
    if(NOT EXISTS ${SYSTEMEPC_DRIVER_CHECK})
      message(FATAL_ERROR "systemepc_add_driver(${target}): no file ${SYSTEMEPC_DRIVER_CHECK}")
    endif()
  endif()
  add_subdirectory(${SYSTEMEPC_FRAME_ROOT}/cmake/driver ${CMAKE_CURRENT_BINARY_DIR}/${target})
  # The probe's default driver, unless systemepc_add_probe() names another.
  get_property(first GLOBAL PROPERTY SYSTEMEPC_FIRST_DRIVER)
  if(NOT first)
    set_property(GLOBAL PROPERTY SYSTEMEPC_FIRST_DRIVER ${target})
  endif()
endfunction()

# systemepc_add_driver_test(<target> SOURCES <files> [CORE <driver>]
#                           [DRIVER <driver>] [LINKS <targets>] [ARGS <arguments>])
# A test program of a driver's own, run by CTest (under the toolchain's
# emulator, Wine or qemu, on cross builds), linked with the C++ runtime
# inside on Windows so that it runs where the DLL does. CORE compiles that
# driver's core (its SOURCES, with its LINKS) into the program, to call the
# core operations of core/core.h directly: the program then opens the
# private memory (memory/memory.h) and calls core::load() itself, and
# defines core::library_path(), which the frame's load step gives the
# library. DRIVER gives the program the driver's file as its first argument
# (for a host test that loads it); ARGS follow.
function(systemepc_add_driver_test target)
  cmake_parse_arguments(arg "" "CORE;DRIVER" "SOURCES;LINKS;ARGS" ${ARGN})
  if(NOT arg_SOURCES)
    message(FATAL_ERROR "systemepc_add_driver_test(${target}): SOURCES are needed")
  endif()
  add_executable(${target} ${arg_SOURCES})
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_link_libraries(${target} PRIVATE ${arg_LINKS} systemepc_warnings)
  if(WIN32)
    target_link_options(${target} PRIVATE -static)
  endif()
  if(arg_CORE)
    if(NOT TARGET ${arg_CORE})
      message(FATAL_ERROR "systemepc_add_driver_test(${target}): CORE names no target")
    endif()
    get_target_property(sources ${arg_CORE} SYSTEMEPC_DRIVER_SOURCES)
    get_target_property(links ${arg_CORE} SYSTEMEPC_DRIVER_LINKS)
    if(NOT sources)
      message(FATAL_ERROR "systemepc_add_driver_test(${target}): ${arg_CORE} is no driver")
    endif()
    if(NOT links)
      set(links)
    endif()
    # Compiled as the driver compiles it, with the layers a driver's core
    # sees: the core interface, the private memory, the text conversions.
    add_library(${target}_core OBJECT ${sources})
    target_link_libraries(${target}_core PUBLIC systemepc_core systemepc_memory systemepc_textnum
                                                ${links} PRIVATE systemepc_library_code)
    target_link_libraries(${target} PRIVATE ${target}_core)
  endif()
  set(arguments)
  if(arg_DRIVER)
    if(NOT TARGET ${arg_DRIVER})
      message(FATAL_ERROR "systemepc_add_driver_test(${target}): DRIVER names no target")
    endif()
    add_dependencies(${target} ${arg_DRIVER})
    set(arguments $<TARGET_FILE:${arg_DRIVER}>)
  endif()
  add_test(NAME ${target} COMMAND ${target} ${arguments} ${arg_ARGS})
endfunction()

# systemepc_install_driver(<target> [COMPONENT <component>]
#                          [DEVELOPMENT_COMPONENT <component>]
#                          [CONFIGURATION <sample>])
# What cmake --install puts in place for a driver made by
# systemepc_add_driver(): the library (in the library folder on Linux, with
# the programs on Windows) with its description for the conformance check
# beside it, the FFI declarations of its entry points
# (share/<name>/<name>.cdef), on Windows its import libraries, and the
# sample configuration CONFIGURATION names (a file whose settings are
# commented out) beside the library as <name>.conf.sample, read only once a
# user copies it to <name>.conf; all in COMPONENT (default: runtime), but
# the import libraries in DEVELOPMENT_COMPONENT where given. The frame's
# packaging (packaging/package-driver) makes packages of COMPONENT, named
# by the project's name and version (the Debian package installs the sample
# as /etc/<name>.conf, a conffile): one driver a build, so a second call is
# refused.
function(systemepc_install_driver target)
  get_property(installed GLOBAL PROPERTY SYSTEMEPC_INSTALLED_DRIVER)
  if(installed)
    message(FATAL_ERROR "systemepc_install_driver(${target}): this build already installs"
                        " ${installed}; the packaging (package_files/driver.env) describes one"
                        " driver a build")
  endif()
  set_property(GLOBAL PROPERTY SYSTEMEPC_INSTALLED_DRIVER ${target})
  cmake_parse_arguments(arg "" "COMPONENT;DEVELOPMENT_COMPONENT;CONFIGURATION" "" ${ARGN})
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT runtime)
  endif()
  if(NOT arg_DEVELOPMENT_COMPONENT)
    set(arg_DEVELOPMENT_COMPONENT ${arg_COMPONENT})
  endif()
  get_target_property(name ${target} OUTPUT_NAME)
  get_target_property(check ${target} SYSTEMEPC_DRIVER_CHECK)
  if(WIN32)
    set(library_dir ${CMAKE_INSTALL_BINDIR})
  else()
    set(library_dir ${CMAKE_INSTALL_LIBDIR})
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${arg_COMPONENT}
                            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${arg_COMPONENT})
  if(check)
    install(FILES ${check} DESTINATION ${library_dir} RENAME ${name}.check
            COMPONENT ${arg_COMPONENT})
  endif()
  install(FILES ${CMAKE_BINARY_DIR}/share/${name}/${name}.cdef
          DESTINATION ${CMAKE_INSTALL_DATADIR}/${name} COMPONENT ${arg_COMPONENT})
  set(configuration "")
  if(arg_CONFIGURATION)
    cmake_path(ABSOLUTE_PATH arg_CONFIGURATION BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT EXISTS ${arg_CONFIGURATION} OR IS_DIRECTORY ${arg_CONFIGURATION})
      message(FATAL_ERROR "systemepc_install_driver(${target}): CONFIGURATION names no file"
                          " (${arg_CONFIGURATION})")
    endif()
    install(FILES ${arg_CONFIGURATION} DESTINATION ${library_dir} RENAME ${name}.conf.sample
            COMPONENT ${arg_COMPONENT})
    set(configuration ${library_dir}/${name}.conf.sample)
  endif()
  if(WIN32)
    get_target_property(import_libraries ${target} SYSTEMEPC_IMPORT_LIBRARIES)
    install(FILES ${import_libraries} DESTINATION ${CMAKE_INSTALL_LIBDIR}
            COMPONENT ${arg_DEVELOPMENT_COMPONENT})
  endif()
  # What packaging/package-driver needs to know of this build.
  set(licence ${PROJECT_SOURCE_DIR}/LICENSE)
  if(NOT EXISTS ${licence})
    set(licence "")
  endif()
  set(summary "${PROJECT_DESCRIPTION}")
  if(summary STREQUAL "")
    set(summary "${name} driver")
  endif()
  string(REPLACE "'" "" summary "${summary}")
  # The project's own Debian files, where it has them, beside the
  # CMakeLists.txt that installs the driver.
  set(debian ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian)
  if(NOT IS_DIRECTORY ${debian})
    set(debian "")
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package_files/driver.env CONTENT
"# Read by the frame's packaging (packaging/packaging.sh).
name='${name}'
version='${PROJECT_VERSION}'
summary='${summary}'
system='${SYSTEMEPC_OS}'
libdir='${CMAKE_INSTALL_LIBDIR}'
component='${arg_COMPONENT}'
licence='${licence}'
frame='${SYSTEMEPC_FRAME_ROOT}'
debian='${debian}'
configuration='${configuration}'
" @ONLY)
endfunction()

# systemepc_add_host()
# The host library (frame/host): systemepc_host loads a driver, binds the
# entry-point list and calls entry points through their exact types;
# systemepc_measured_call, the stack-measuring call of 32-bit Windows, is
# library code that a driver may link on its own.
function(systemepc_add_host)
  if(NOT TARGET systemepc_host)
    add_subdirectory(${SYSTEMEPC_FRAME_ROOT}/host ${CMAKE_BINARY_DIR}/systemepc-host)
  endif()
endfunction()

# systemepc_add_tracer(<target> DRIVER <driver target> [COMPONENT <component>])
# The tracing driver of a driver made by systemepc_add_driver():
# lib<name>_trace.so or <name>_trace.dll, with the same 99 exports and
# conventions, that loads the real driver at run time, forwards every call
# to it unchanged and appends a line for each call to a trace file. Made in
# a folder scope of its own (frame/tracer). Installed in COMPONENT (default:
# runtime, systemepc_install_driver()'s, so that the driver's packages
# carry its tracer).
function(systemepc_add_tracer target)
  cmake_parse_arguments(arg "" "DRIVER;COMPONENT" "" ${ARGN})
  if(NOT arg_DRIVER OR NOT TARGET ${arg_DRIVER})
    message(FATAL_ERROR "systemepc_add_tracer(${target}): DRIVER names no target")
  endif()
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT runtime)
  endif()
  set(SYSTEMEPC_TRACER_TARGET ${target})
  set(SYSTEMEPC_TRACER_COMPONENT ${arg_COMPONENT})
  set(SYSTEMEPC_TRACER_DRIVER ${arg_DRIVER})
  get_target_property(SYSTEMEPC_TRACER_DRIVER_NAME ${arg_DRIVER} OUTPUT_NAME)
  add_subdirectory(${SYSTEMEPC_FRAME_ROOT}/tracer ${CMAKE_CURRENT_BINARY_DIR}/${target})
endfunction()

# systemepc_add_probe([DRIVER <driver target>])
# systemepc-probe, the host and conformance tool of the interface, built
# once into this build's programs, with the host library it is made on.
# Run without a library it loads DRIVER (default: the first driver this
# build made with systemepc_add_driver()), by its file's name: beside the
# probe, else where the system's library search finds it.
function(systemepc_add_probe)
  cmake_parse_arguments(arg "" "DRIVER" "" ${ARGN})
  if(NOT arg_DRIVER)
    get_property(arg_DRIVER GLOBAL PROPERTY SYSTEMEPC_FIRST_DRIVER)
  endif()
  if(NOT arg_DRIVER OR NOT TARGET ${arg_DRIVER})
    message(FATAL_ERROR "systemepc_add_probe(): DRIVER names no target, and no driver was made"
                        " before it with systemepc_add_driver()")
  endif()
  systemepc_add_host()
  if(NOT TARGET systemepc-probe)
    set(SYSTEMEPC_PROBE_DRIVER ${arg_DRIVER})
    add_subdirectory(${SYSTEMEPC_FRAME_ROOT}/probe ${CMAKE_BINARY_DIR}/systemepc-probe)
  endif()
endfunction()
