# Plays a campaign of data/ twice with the headless runner's --campaign-run, each run in a user
# folder of its own, and compares the digests byte for byte. Every mission must end won, the
# last one included, and the run must leave no warning in its log. Called by ctest with TOOL
# (the runner), SOURCE (the source tree), WORK (a scratch folder), CAMPAIGN (the campaign
# folder relative to data/), SEED and LAST (the digest's line for the last mission won, as a
# regular expression).
file(REMOVE_RECURSE ${WORK})
foreach(run 1 2)
  set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents${run})
  file(MAKE_DIRECTORY "${WORK}/documents${run}/My Games/Salient")
  execute_process(
    COMMAND ${TOOL} --data ${SOURCE}/data --campaign-run ${CAMPAIGN} --seed ${SEED} --ai-sides 3
    OUTPUT_VARIABLE digest${run} ERROR_VARIABLE errors${run} RESULT_VARIABLE code${run})
  if(NOT code${run} EQUAL 0)
    message(FATAL_ERROR "run ${run} ended with ${code${run}}: ${errors${run}}\n${digest${run}}")
  endif()
  if(NOT errors${run} MATCHES " 0 warning lines in ")
    message(FATAL_ERROR "run ${run} logged warnings: ${errors${run}}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/SameDigests.cmake)
require_same_digests("${digest1}" "${digest2}")
if(NOT digest1 MATCHES "${LAST}")
  message(FATAL_ERROR "the campaign did not end with ${LAST}:\n${digest1}")
endif()
# The survivors of the first mission went on into the second.
if(NOT digest1 MATCHES "mission 0 [A-Z]+ seed [0-9]+ winner 0\n[^m]*C_N0000000 ")
  message(FATAL_ERROR "the first mission won carried no unit over:\n${digest1}")
endif()
