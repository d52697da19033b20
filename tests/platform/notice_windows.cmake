# The calibration notice on Windows, through the DLL as a host loads it and
# through the platform library linked in.
if(WIN32)
  systemepc_test(windows_calibration_test SOURCES windows_calibration_test.cpp LIBS systemepc_platform)
  target_include_directories(windows_calibration_test PRIVATE ${PROJECT_SOURCE_DIR}/include)
  add_dependencies(windows_calibration_test systemepc)
  # It moves the foreground window of the one Wine desktop: nothing else may
  # run beside it. Each wait inside is bounded; this bounds the whole.
  set_tests_properties(windows_calibration_test PROPERTIES RUN_SERIAL TRUE TIMEOUT 300)
endif()
