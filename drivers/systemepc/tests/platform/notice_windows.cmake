# The calibration notice on Windows, by level: the disabled-window list and
# the notice's steps against a fake of the window calls (neither needs
# <windows.h>: built natively too, with this OS's private memory); the
# notice class on real windows; the DLL as a host loads it (under Wine).
set(windows_platform ${PROJECT_SOURCE_DIR}/drivers/systemepc/src/platform/windows)
systemepc_test(windows_disabled_windows_test
  SOURCES windows_disabled_windows_test.cpp ${windows_platform}/disabled_windows.cpp
  LIBS systemepc_platform systemepc_memory)
# Its threads changing the list at once run in the ThreadSanitizer build too;
# a list whose links they break can turn into a ring, walked for ever.
set_tests_properties(windows_disabled_windows_test PROPERTIES LABELS concurrency TIMEOUT 120)
systemepc_test(windows_notice_steps_test
  SOURCES windows_notice_steps_test.cpp ${windows_platform}/disabled_windows.cpp
          ${windows_platform}/notice.cpp
  LIBS systemepc_platform systemepc_memory)

if(WIN32)
  systemepc_test(windows_notice_test SOURCES windows_notice_test.cpp LIBS systemepc_platform)

  systemepc_test(windows_calibration_test SOURCES windows_calibration_test.cpp
                 LIBS systemepc_header)
  add_dependencies(windows_calibration_test systemepc)

  # Both move the foreground window of the one Wine desktop: nothing else may
  # run beside them. Each wait inside is bounded; this bounds the whole.
  set_tests_properties(windows_notice_test windows_calibration_test PROPERTIES
                       RUN_SERIAL TRUE TIMEOUT 300)
endif()
