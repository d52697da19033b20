# Install layout (GNUInstallDirs) and what this project installs besides its
# targets (their rules sit beside them, in drivers/systemepc/ and frame/probe/): the header,
# the README and example hosts, a pkg-config file and a CMake package. Every
# file is in one of four components: runtime (the library and its FFI
# declarations), development (header, import libraries, package files),
# tools (the probe) and documentation; scripts/package.sh makes packages of
# them.
include_guard(GLOBAL)

# Debian and its derivatives keep libraries in the multiarch folder
# (lib/x86_64-linux-gnu) whatever the prefix; their compilers name it.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND SYSTEMEPC_OS STREQUAL "linux")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -print-multiarch OUTPUT_VARIABLE multiarch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  if(status EQUAL 0 AND multiarch MATCHES "^[a-z0-9_]+-linux-[a-z0-9_]+$")
    set(CMAKE_INSTALL_LIBDIR lib/${multiarch} CACHE PATH "Object code libraries (LIBDIR)")
  endif()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

foreach(dir BINDIR LIBDIR INCLUDEDIR DATADIR DOCDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    message(FATAL_ERROR "systemepc: CMAKE_INSTALL_${dir} must be relative to the prefix, so that"
                        " an installed tree can move (${CMAKE_INSTALL_${dir}})")
  endif()
endforeach()

install(FILES ${SYSTEMEPC_FRAME_ROOT}/include/systemepc.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT documentation)
# The example hosts, without what only the tests use.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT documentation
        PATTERN CMakeLists.txt EXCLUDE
        PATTERN host_tests EXCLUDE
        PATTERN __pycache__ EXCLUDE
        PATTERN "*_DRAFT.md" EXCLUDE
        REGEX "/node/install\\.sh$" EXCLUDE)

# Where the library is for a host: beside the programs on Windows.
if(SYSTEMEPC_OS STREQUAL "windows")
  set(SYSTEMEPC_INSTALL_LIBRARY ${CMAKE_INSTALL_BINDIR}/systemepc.dll)
else()
  set(SYSTEMEPC_INSTALL_LIBRARY ${CMAKE_INSTALL_LIBDIR}/libsystemepc.so)
endif()

# pkg-config: every path relative to the file itself, so that an unpacked
# archive works wherever it lies.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_prefix /prefix/${pc_dir} /prefix)
string(REGEX REPLACE "/$" "" pc_prefix "\${pcfiledir}/${pc_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/systemepc.pc.in
               ${CMAKE_BINARY_DIR}/package_files/systemepc.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package_files/systemepc.pc
        DESTINATION ${pc_dir} COMPONENT development)

# The CMake package: find_package(systemepc) gives systemepc::systemepc.
set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/systemepc)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/systemepcConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package_files/systemepcConfig.cmake
  INSTALL_DESTINATION ${config_dir}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR CMAKE_INSTALL_LIBDIR SYSTEMEPC_INSTALL_LIBRARY
            CMAKE_INSTALL_DATADIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package_files/systemepcConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package_files/systemepcConfig.cmake
              ${CMAKE_BINARY_DIR}/package_files/systemepcConfigVersion.cmake
        DESTINATION ${config_dir} COMPONENT development)

# What scripts/package.sh needs to know of this build.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package_files/package.env CONTENT
"# Read by scripts/package.sh.
version=${PROJECT_VERSION}
system=${SYSTEMEPC_OS}
libdir=${CMAKE_INSTALL_LIBDIR}
")
