# Plays the fixture battle twice with the headless runner and compares the digests byte for
# byte. Called by ctest with TOOL (the runner), SOURCE (the source tree), WORK (a scratch
# folder), ARGS (the runner's side options, separated by ",") and EXPECT (the exit code).
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/tests/headless/fixtures/campaign DESTINATION ${WORK})
file(COPY ${SOURCE}/data/CAMPAIGNS/ASTERVALLEY/SCENARIOS/CROSSING.RKM DESTINATION ${WORK}/campaign/SCENARIOS)
string(REPLACE "," ";" ARGS "${ARGS}")
string(REPLACE "@FIXTURES@" "${SOURCE}/tests/headless/fixtures" ARGS "${ARGS}")
foreach(run 1 2)
  execute_process(
    COMMAND ${TOOL} --data ${SOURCE}/data --campaign ${WORK}/campaign --scenario CROSSING --seed 7 ${ARGS}
    OUTPUT_VARIABLE digest${run} RESULT_VARIABLE code${run})
  if(NOT code${run} EQUAL EXPECT)
    message(FATAL_ERROR "run ${run} ended with ${code${run}}, not ${EXPECT}:\n${digest${run}}")
  endif()
endforeach()
if(NOT digest1 STREQUAL digest2)
  file(WRITE ${WORK}/digest1.txt "${digest1}")
  file(WRITE ${WORK}/digest2.txt "${digest2}")
  message(FATAL_ERROR "the two digests differ: ${WORK}/digest1.txt and digest2.txt")
endif()
if(EXPECT EQUAL 0 AND NOT digest1 MATCHES "\nwinner [01]\nstate [0-9a-f]+\n$")
  message(FATAL_ERROR "the battle has no winner:\n${digest1}")
endif()
