# systemepc_interpreter_environment(<variable>)
# The environment a test gives an interpreter (python3, ruby, node...) that
# loads a library of this build: empty, or in an address-sanitizer build
# the sanitizer runtimes preloaded (the interpreter is not instrumented, so
# they must be loaded first) and leak reports off (the interpreter's own
# leaks are not the library's).
function(systemepc_interpreter_environment variable)
  set(environment "")
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*address")
    set(preload "")
    foreach(runtime libasan.so libubsan.so)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                      OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(APPEND preload " ${path}")
    endforeach()
    string(STRIP "${preload}" preload)
    set(environment "LD_PRELOAD=${preload}" "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  set(${variable} "${environment}" PARENT_SCOPE)
endfunction()
