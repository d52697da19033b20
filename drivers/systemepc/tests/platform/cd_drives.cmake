# The CD drives: the real implementation behind fakes of its system calls,
# and on Windows the whole road through Wine's CD-audio MCI driver.
if(WIN32)
  systemepc_test(windows_cd_drives_test SOURCES windows_cd_drives_test.cpp LIBS systemepc_platform)

  # A host that loads the library by name and moves the first CD drive's door.
  add_executable(wine_cdrom_host wine_cdrom_host.cpp)
  target_link_libraries(wine_cdrom_host PRIVATE systemepc_header)
  target_link_libraries(wine_cdrom_host PRIVATE systemepc_warnings)
  target_link_options(wine_cdrom_host PRIVATE -static)
  add_dependencies(wine_cdrom_host systemepc)
  # Run natively: the script sets up the prefix and starts Wine itself.
  add_test(NAME wine_cdrom
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/wine_cdrom_test.sh $<TARGET_FILE:wine_cdrom_host>)
  # RUN_SERIAL: the script waits for the prefix's wineserver to exit, so that the
  # drive it adds is read afresh; no other test may keep the prefix busy.
  set_tests_properties(wine_cdrom PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RUN_SERIAL TRUE)
else()
  systemepc_test(linux_cd_drives_test SOURCES linux_cd_drives_test.cpp LIBS systemepc_platform)
  # Its calls from several threads at once run in the ThreadSanitizer build too.
  set_tests_properties(linux_cd_drives_test PROPERTIES LABELS concurrency)
endif()
