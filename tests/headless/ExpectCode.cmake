# expect_code(CODE ARGS...): runs the runner (TOOL) in WORK with ARGS and stops the script
# unless it ends with CODE; its standard output and error are left in `out` and `err`.
function(expect_code code)
  execute_process(COMMAND ${TOOL} ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE got OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT got EQUAL code)
    message(FATAL_ERROR "${ARGN} ended with ${got}, not ${code}:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()
