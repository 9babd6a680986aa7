# Fails the test when the two runs' digests differ, leaving both in WORK to compare.
function(require_same_digests first second)
  if(NOT first STREQUAL second)
    file(WRITE ${WORK}/digest1.txt "${first}")
    file(WRITE ${WORK}/digest2.txt "${second}")
    message(FATAL_ERROR "the two digests differ: ${WORK}/digest1.txt and digest2.txt")
  endif()
endfunction()
