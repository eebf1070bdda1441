# Builds each check target of CHECKS ("target|header" entries) in BUILD_DIR: each must fail to
# compile, and for want of its header alone, not for any other fault.
foreach(check ${CHECKS})
  string(REPLACE "|" ";" check ${check})
  list(GET check 0 target)
  list(GET check 1 header)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(REPLACE "." "\\." pattern "${header}")
  if(result EQUAL 0)
    message(SEND_ERROR "${target}: ${header} was reached against the layers' direction")
  # GCC's words, then Clang's.
  elseif(NOT output MATCHES "fatal error: ${pattern}: No such file or directory"
         AND NOT output MATCHES "fatal error: '${pattern}' file not found")
    message(SEND_ERROR "${target} did not fail for want of ${header}:\n${output}")
  else()
    message(STATUS "${target}: ${header} not found, as it should be")
  endif()
endforeach()
