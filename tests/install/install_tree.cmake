# Installs the build into a fresh PREFIX, as a user does, and checks the
# tree: each file a user needs is there, and nothing else is (no test
# program, fake driver, benchmark or test-only example file). On Linux the
# driver kit too: every file of the frame FRAME (but the manual pages'
# sources) the same in share/systemepc-frame, and systemepc-new-driver a
# link to the frame's command.
#   BUILD, PREFIX, SYSTEM (linux or windows), LIBDIR, DOCDIR, FRAME, SOURCE (the
#   checkout, whose docs/ pages are installed)
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${status}):\n${out}${err}")
endif()

set(wanted include/systemepc.h share/systemepc/systemepc.cdef ${DOCDIR}/README.md
    ${DOCDIR}/drivers/systemepc/README.md
    ${LIBDIR}/pkgconfig/systemepc.pc ${LIBDIR}/cmake/systemepc/systemepcConfig.cmake
    ${LIBDIR}/cmake/systemepc/systemepcConfigVersion.cmake)
# The pages of docs/, in the tree of the sources.
file(GLOB_RECURSE pages LIST_DIRECTORIES false RELATIVE ${SOURCE}/docs ${SOURCE}/docs/*.md)
foreach(page IN LISTS pages)
  list(APPEND wanted ${DOCDIR}/docs/${page})
endforeach()
if(SYSTEM STREQUAL "windows")
  list(APPEND wanted bin/systemepc.dll bin/systemepc.check bin/systemepc-probe.exe
                     ${LIBDIR}/systemepc.dll.a ${LIBDIR}/systemepc.lib bin/systemepc_trace.dll)
else()
  list(APPEND wanted bin/systemepc-probe ${LIBDIR}/libsystemepc.so ${LIBDIR}/systemepc.check
                     share/man/man1/systemepc-probe.1 ${LIBDIR}/systemepc/libsystemepc_trace.so
                     ${LIBDIR}/systemepc/systemepc_trace.conf
                     bin/systemepc-new-driver share/man/man1/systemepc-new-driver.1)
  file(GLOB_RECURSE frame_files LIST_DIRECTORIES false RELATIVE ${FRAME} ${FRAME}/*)
  list(FILTER frame_files EXCLUDE REGEX "\\.1\\.in$")
  foreach(file IN LISTS frame_files)
    list(APPEND wanted share/systemepc-frame/${file})
  endforeach()
  if(LIBDIR MATCHES "^lib/[^/]+$")
    # The CMake package where CMake without multiarch folders looks.
    list(APPEND wanted lib/cmake/systemepc/systemepcConfig.cmake
                       lib/cmake/systemepc/systemepcConfigVersion.cmake)
  endif()
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
set(problems)
foreach(file IN LISTS wanted)
  if(NOT file IN_LIST installed)
    list(APPEND problems "missing: ${file}")
  endif()
endforeach()
set(hosts 0)
foreach(file IN LISTS installed)
  if(file IN_LIST wanted)
    continue()
  endif()
  # The example hosts: programs, not the tests' scaffolding.
  if(file MATCHES "^${DOCDIR}/examples/[a-z_]+/host\\.[a-z]+$")
    math(EXPR hosts "${hosts} + 1")
  else()
    list(APPEND problems "not for users: ${file}")
  endif()
endforeach()
if(hosts EQUAL 0)
  list(APPEND problems "no example host under ${DOCDIR}/examples")
endif()
# The pkg-config file names the prefix the tree was installed in.
file(STRINGS ${PREFIX}/${LIBDIR}/pkgconfig/systemepc.pc prefix_line REGEX "^prefix=")
if(NOT prefix_line STREQUAL "prefix=${PREFIX}")
  list(APPEND problems "systemepc.pc says '${prefix_line}', not prefix=${PREFIX}")
endif()
if(SYSTEM STREQUAL "linux")
  foreach(file IN LISTS frame_files)
    if(EXISTS ${PREFIX}/share/systemepc-frame/${file})
      file(SHA256 ${FRAME}/${file} source)
      file(SHA256 ${PREFIX}/share/systemepc-frame/${file} copy)
      if(NOT source STREQUAL copy)
        list(APPEND problems "share/systemepc-frame/${file} differs from the frame's")
      endif()
    endif()
  endforeach()
  file(READ_SYMLINK ${PREFIX}/bin/systemepc-new-driver link)
  if(NOT link STREQUAL "../share/systemepc-frame/bin/systemepc-new-driver")
    list(APPEND problems "bin/systemepc-new-driver links to '${link}', not into the frame")
  endif()
endif()
if(problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "installed tree ${PREFIX}:\n  ${problems}")
endif()
