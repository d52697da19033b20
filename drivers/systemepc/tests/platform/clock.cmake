# The Linux clocks: the readings against a fake of the C library's calls,
# and the C library's own calls, with changes of time zone; the watch on
# the zone against a fake of its calls.
if(NOT WIN32)
  systemepc_test(linux_clock_test SOURCES linux_clock_test.cpp LIBS systemepc_platform
                 ${CMAKE_DL_LIBS})
  systemepc_test(linux_zone_watch_test SOURCES linux_zone_watch_test.cpp LIBS systemepc_platform)
endif()
