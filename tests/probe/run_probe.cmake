# Runs the probe once and checks what it did:
#   PROBE, EMULATOR (Wine for the Windows builds), WRAPPER (a command put in
#   front, e.g. timeout), ARGS (a list);
#   EXPECT_EXIT; STDOUT_IS (the whole output, one line); STDOUT_MATCHES
#   (regular expressions that must all match); STDERR_MATCHES (then standard
#   error must be exactly one line, matching it; otherwise it must be empty).
set(arguments ${ARGS})

execute_process(COMMAND ${WRAPPER} ${EMULATOR} ${PROBE} ${arguments}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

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

if(problems)
  string(REPLACE ";" "\n  " problems "${problems}")
  message(FATAL_ERROR "probe ${arguments}:\n  ${problems}\n--- stdout ---\n${out}\n--- stderr ---\n${err}")
endif()
