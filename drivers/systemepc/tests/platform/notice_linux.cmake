# The Linux calibration notice, by level: the choice of program against
# fakes; the child processes, with the stand-in fixture program; and on the
# test's X display, the host's active window and the real programs.
if(NOT WIN32)
  find_package(Threads REQUIRED)
  set(notice_fixtures SYSTEMEPC_NOTICE_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")

  systemepc_test(linux_notice_choice_test
    SOURCES linux_notice_choice_test.cpp
    LIBS systemepc_platform)

  systemepc_test(linux_notice_spawn_test
    SOURCES linux_notice_spawn_test.cpp
    LIBS systemepc_platform)
  target_compile_definitions(linux_notice_spawn_test PRIVATE ${notice_fixtures})
  # Each case waits for a child of about a second at most.
  set_tests_properties(linux_notice_spawn_test PROPERTIES TIMEOUT 120)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_tests_properties(linux_notice_spawn_test PROPERTIES ENVIRONMENT SYSTEMEPC_UNDER_EMULATOR=1)
  endif()

  systemepc_test(linux_notice_x11_test
    SOURCES linux_notice_x11_test.cpp
    LIBS systemepc_platform Threads::Threads)
  target_compile_definitions(linux_notice_x11_test PRIVATE ${notice_fixtures})
  # Fourteen real boxes, each bounded at 20 s, take about half a minute;
  # alone, so that a loaded machine does not starve the dialog programs.
  # Without any display the whole program counts as skipped.
  set_tests_properties(linux_notice_x11_test PROPERTIES
    TIMEOUT 300 RUN_SERIAL TRUE
    SKIP_REGULAR_EXPRESSION "no X display, every test skipped")

  # The notice's own code under valgrind's memcheck: the choice of program
  # with its texts, the children (valgrind runs posix_spawn's child as a
  # fork, which cannot tell a failed exec back, as under qemu-user), and the
  # active-window lookup on the test's X display. valgrind runs neither
  # beside a sanitizer nor code under an emulator.
  find_program(SYSTEMEPC_VALGRIND valgrind)
  if(SYSTEMEPC_VALGRIND AND NOT CMAKE_CROSSCOMPILING_EMULATOR
     AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize=")
    set(notice_memcheck ${SYSTEMEPC_VALGRIND} --tool=memcheck --error-exitcode=1
        --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite
        --track-origins=yes)
    add_test(NAME linux_notice_choice_memcheck
             COMMAND ${notice_memcheck} $<TARGET_FILE:linux_notice_choice_test>)
    add_test(NAME linux_notice_spawn_memcheck
             COMMAND ${notice_memcheck} $<TARGET_FILE:linux_notice_spawn_test>)
    set_tests_properties(linux_notice_spawn_memcheck PROPERTIES
      TIMEOUT 300 ENVIRONMENT SYSTEMEPC_UNDER_EMULATOR=1)
    add_test(NAME linux_notice_x11_memcheck
             COMMAND ${notice_memcheck} $<TARGET_FILE:linux_notice_x11_test>
                     --gtest_filter=*active_window*:*attached_box*)
    set_tests_properties(linux_notice_x11_memcheck PROPERTIES
      TIMEOUT 300 RUN_SERIAL TRUE
      SKIP_REGULAR_EXPRESSION "no X display, every test skipped")
  endif()
endif()
