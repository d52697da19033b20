# Runs the probe once and checks what it did:
#   PROBE, EMULATOR (Wine for the Windows builds), WRAPPER (a command put in
#   front, e.g. timeout), ARGS (a list);
#   EXPECT_EXIT; STDOUT_IS (the whole output, one line); STDOUT_MATCHES
#   (regular expressions that must all match); STDERR_MATCHES (then standard
#   error must be exactly one line, matching it; otherwise it must be empty);
#   LOG, the call log a test driver writes (removed first; LOG_ENV, the same
#   file as the probe names it, goes to the driver in PROBE_CALL_LOG), and
#   what it must hold: LOG_EMPTY, LOG_MATCHES, LOG_LACKS (regular expressions
#   that must all match, that none may).
set(arguments ${ARGS})
if(LOG)
  file(REMOVE ${LOG})
  if(NOT LOG_ENV)
    set(LOG_ENV ${LOG})
  endif()
  set(ENV{PROBE_CALL_LOG} ${LOG_ENV})
endif()

# Under load Wine now and then fails to start a program at all and says so on
# standard output ("Application could not be started…"); that is Wine's, not
# the probe's, so the run is tried again, at most three times in all.
foreach(attempt RANGE 1 3)
  execute_process(COMMAND ${WRAPPER} ${EMULATOR} ${PROBE} ${arguments}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT EMULATOR OR NOT out MATCHES "^Application could not be started")
    break()
  endif()
endforeach()

# Lines that Wine itself may write are not the probe's.
if(EMULATOR)
  string(REGEX REPLACE "(^|\n)(wine: |[0-9a-f]+:(fixme|err|warn|trace):)[^\n]*" "" err "${err}")
  string(REGEX REPLACE "^\n+" "" err "${err}")
endif()

set(problems)
if(NOT status STREQUAL EXPECT_EXIT)
  list(APPEND problems "exit status ${status}, expected ${EXPECT_EXIT}")
endif()
if(NOT STDOUT_IS STREQUAL "" AND NOT out STREQUAL "${STDOUT_IS}\n")
  list(APPEND problems "standard output is not '${STDOUT_IS}'")
endif()
foreach(pattern IN LISTS STDOUT_MATCHES)
  if(NOT out MATCHES "${pattern}")
    list(APPEND problems "standard output does not match '${pattern}'")
  endif()
endforeach()
if(STDERR_MATCHES STREQUAL "")
  if(NOT err STREQUAL "")
    list(APPEND problems "unexpected standard error")
  endif()
else()
  string(REGEX MATCHALL "\n" newlines "${err}")
  list(LENGTH newlines lines)
  if(NOT lines EQUAL 1 OR NOT err MATCHES "\n$")
    list(APPEND problems "standard error is not exactly one line")
  endif()
  if(NOT err MATCHES "${STDERR_MATCHES}")
    list(APPEND problems "standard error does not match '${STDERR_MATCHES}'")
  endif()
endif()

if(LOG)
  set(log "")
  if(EXISTS ${LOG})
    file(READ ${LOG} log)
  endif()
  if(LOG_EMPTY AND NOT log STREQUAL "")
    list(APPEND problems "the call log is not empty")
  endif()
  foreach(pattern IN LISTS LOG_MATCHES)
    if(NOT log MATCHES "${pattern}")
      list(APPEND problems "the call log does not match '${pattern}'")
    endif()
  endforeach()
  foreach(pattern IN LISTS LOG_LACKS)
    if(log MATCHES "${pattern}")
      list(APPEND problems "the call log matches '${pattern}'")
    endif()
  endforeach()
  set(shown_log "\n--- call log ---\n${log}")
endif()

if(problems)
  string(REPLACE ";" "\n  " problems "${problems}")
  message(FATAL_ERROR
          "probe ${arguments}:\n  ${problems}\n--- stdout ---\n${out}\n--- stderr ---\n${err}${shown_log}")
endif()
