# Install layout (GNUInstallDirs) and what this project installs besides its
# targets (their rules sit beside them, in drivers/systemepc/, frame/probe/
# and frame/tracer/): the header, the README, its pages and example hosts, the probe's
# manual page, a pkg-config file and a CMake package, and on Linux the driver
# kit. Every file is in one of six components: runtime (the library and its
# FFI declarations), development (header, import libraries, package files),
# tools (the probe and its manual page, the tracer and on Linux its
# configuration file), documentation, kit (the frame with its template and
# systemepc-new-driver, for drivers of one's own) and archive (what only the
# archives need: the CMake package where a CMake without Debian's multiarch
# folders looks); scripts/package.sh makes packages of them, the runtime
# one with the frame's package-driver, which reads what the driver's
# systemepc_install_driver() writes of the build (package_files/driver.env).
include_guard(GLOBAL)

# What is built names neither this checkout's folder nor the build's
# (__FILE__, debug information), so that a release built elsewhere is the
# same file for file.
# Compile options, not flags: CMake passes each on as one word, whatever the
# folders' names hold, and they stay off the link line (where LTO's own
# commands would take them apart again). The frame's targets are made
# before this file is read: they get them too.
set(prefix_maps "-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=" "-ffile-prefix-map=${PROJECT_BINARY_DIR}/=")
foreach(map IN LISTS prefix_maps)
  add_compile_options("$<$<CONFIG:Release>:${map}>")
endforeach()
get_property(made DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
foreach(target IN LISTS made)
  get_target_property(type ${target} TYPE)
  if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    foreach(map IN LISTS prefix_maps)
      target_compile_options(${target} PRIVATE "$<$<CONFIG:Release>:${map}>")
    endforeach()
  endif()
endforeach()

# The install layout (GNUInstallDirs, and Debian's multiarch library folder)
# is the frame's, as every driver's.
if(NOT PROJECT_VERSION VERSION_EQUAL SYSTEMEPC_FRAME_VERSION)
  message(FATAL_ERROR "systemepc: the project is version ${PROJECT_VERSION}, its frame"
                      " ${SYSTEMEPC_FRAME_VERSION} (frame/cmake/systemepc_frame_version.cmake)")
endif()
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
# The pages under docs/ and this driver's own page, in the tree of the
# sources, where the README's links and each other's find them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT documentation
        FILES_MATCHING PATTERN "*.md")
install(FILES ${PROJECT_SOURCE_DIR}/drivers/systemepc/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/drivers/systemepc COMPONENT documentation)
# The example hosts, without what only the tests use (SYSTEMEPC_EXAMPLES_DIR,
# where the package checks look for them too).
set(SYSTEMEPC_EXAMPLES_DIR ${PROJECT_SOURCE_DIR}/drivers/systemepc/examples)
install(DIRECTORY ${SYSTEMEPC_EXAMPLES_DIR}/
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

# pkg-config: the prefix the tree is installed in, written when it is
# installed (the --prefix of cmake --install). pkg-config puts a sysroot
# before the paths of such a file, as cross builds want. The archives get a
# form relative to the file's own folder from scripts/package.sh.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
set(pc_prefix "@SYSTEMEPC_INSTALLED_PREFIX@")
configure_file(${PROJECT_SOURCE_DIR}/cmake/systemepc.pc.in
               ${CMAKE_BINARY_DIR}/package_files/systemepc.pc.in @ONLY)
# Each install prefix has its file of its own, so that installs of one build
# into several prefixes at once (as the tests make) do not write one file.
install(CODE "
  set(SYSTEMEPC_INSTALLED_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
  string(MD5 systemepc_prefix_key \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(systemepc_pc \"${CMAKE_BINARY_DIR}/package_files/installed/\${systemepc_prefix_key}/systemepc.pc\")
  configure_file(\"${CMAKE_BINARY_DIR}/package_files/systemepc.pc.in\" \"\${systemepc_pc}\" @ONLY)
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${pc_dir}\" TYPE FILE FILES \"\${systemepc_pc}\")"
  COMPONENT development)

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

# CMake looks in lib/<multiarch>/cmake only where its compilers name a
# multiarch folder (Debian and its derivatives); elsewhere (Fedora, Arch) an
# unpacked archive is found by files in lib/cmake that read the real ones.
# Not in the packages: they would be the same path for every architecture.
if(CMAKE_INSTALL_LIBDIR MATCHES "^lib/[^/]+$")
  string(REGEX REPLACE "^lib/" "" multiarch "${CMAKE_INSTALL_LIBDIR}")
  foreach(file systemepcConfig systemepcConfigVersion)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/package_files/archive/${file}.cmake CONTENT
"# What @multiarch@/cmake/systemepc/@file@.cmake beside this folder says.
include(\"\${CMAKE_CURRENT_LIST_DIR}/../../@multiarch@/cmake/systemepc/@file@.cmake\")
" @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/package_files/archive/${file}.cmake
            DESTINATION lib/cmake/systemepc COMPONENT archive)
  endforeach()
endif()

# The driver kit, on Linux (a driver is built from Linux, for Linux and
# Windows): the frame, sources for the build machine, in
# share/systemepc-frame, where find_package(systemepc-frame) finds it under
# the prefix; its command on the programs' path, a link into the frame, and
# the command's manual page.
if(SYSTEMEPC_OS STREQUAL "linux")
  set(kit_dir ${CMAKE_INSTALL_DATADIR}/systemepc-frame)
  install(DIRECTORY ${SYSTEMEPC_FRAME_ROOT}/ DESTINATION ${kit_dir} COMPONENT kit
          USE_SOURCE_PERMISSIONS PATTERN "*.1.in" EXCLUDE)
  cmake_path(RELATIVE_PATH kit_dir BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR} OUTPUT_VARIABLE kit_link)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"${kit_link}/bin/systemepc-new-driver\" \"\${bin}/systemepc-new-driver\"
         SYMBOLIC)
    message(STATUS \"Installing: \${bin}/systemepc-new-driver\")"
    COMPONENT kit)
  configure_file(${SYSTEMEPC_FRAME_ROOT}/bin/systemepc-new-driver.1.in
                 ${CMAKE_BINARY_DIR}/package_files/systemepc-new-driver.1 @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/package_files/systemepc-new-driver.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT kit)
endif()

