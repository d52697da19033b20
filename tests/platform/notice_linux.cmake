# The Linux calibration notice: fake dialog programs on PATH, the host's
# active window on the test's X display, and the real programs under Xvfb.
if(NOT WIN32)
  find_package(Threads REQUIRED)
  systemepc_test(linux_notice_test
    SOURCES linux_notice_test.cpp
    LIBS systemepc_platform Threads::Threads ${CMAKE_DL_LIBS})
  # Two real dialogs at most, each bounded at 20 s; the rest takes seconds.
  set_tests_properties(linux_notice_test PROPERTIES TIMEOUT 180)
endif()
