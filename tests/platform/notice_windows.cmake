# The calibration notice on Windows, by level: the disabled-window list and
# the notice's steps against a fake of the window calls (neither needs
# <windows.h>: built natively too, with this OS's private memory); the
# notice class on real windows; the DLL as a host loads it (under Wine).
set(notice_list_sources
  ${PROJECT_SOURCE_DIR}/src/platform/windows/disabled_windows.cpp
  ${PROJECT_SOURCE_DIR}/src/platform/${SYSTEMEPC_OS}/memory.cpp)
foreach(name windows_disabled_windows_test windows_notice_steps_test)
  systemepc_test(${name} SOURCES ${name}.cpp ${notice_list_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
endforeach()

if(WIN32)
  # Until the shared test-support library takes them: the Win32 window
  # helpers compiled into each test that uses them.
  set(win32_windows_sources ${PROJECT_SOURCE_DIR}/tests/support/win32_windows.cpp)

  systemepc_test(windows_notice_test SOURCES windows_notice_test.cpp ${win32_windows_sources}
                 LIBS systemepc_platform)
  target_include_directories(windows_notice_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)

  systemepc_test(windows_calibration_test SOURCES windows_calibration_test.cpp
                 ${win32_windows_sources})
  target_include_directories(windows_calibration_test PRIVATE
    ${PROJECT_SOURCE_DIR}/include ${PROJECT_SOURCE_DIR}/tests/support)
  add_dependencies(windows_calibration_test systemepc)

  # Both move the foreground window of the one Wine desktop: nothing else may
  # run beside them. Each wait inside is bounded; this bounds the whole.
  set_tests_properties(windows_notice_test windows_calibration_test PROPERTIES
                       RUN_SERIAL TRUE TIMEOUT 300)
endif()
