# Plays a battle twice with the headless runner and compares the digests byte for byte.
# Called by ctest with TOOL (the runner), SOURCE (the source tree), WORK (a scratch folder),
# ARGS (the runner's side options, separated by ","), EXPECT (the exit code), SEED (7 when not
# given) and either
# CAMPAIGN and SCENARIO (a scenario of data/, its campaign folder relative to data/) or
# neither: then the fixture campaign with a copy of the Crossing's map, with the files of
# OVERLAY (a folder under tests/headless/fixtures) laid over it. MATCH is a regular
# expression the digest must match; without it the digest must not report the seed guard.
# SECOND_ARGS (separated by ",") go to the second run alone, whose digest must still be the first's.
file(REMOVE_RECURSE ${WORK})
# The run's log and user files go into the scratch folder, never into data/ or the home folder.
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
if(CAMPAIGN)
  set(campaign ${CAMPAIGN})
else()
  include(${CMAKE_CURRENT_LIST_DIR}/FixtureCampaign.cmake)
  set(campaign ${CAMPAIGN})
  set(SCENARIO CROSSING)
endif()
if(NOT SEED)
  set(SEED 7)
endif()
string(REPLACE "," ";" ARGS "${ARGS}")
string(REPLACE "@FIXTURES@" "${SOURCE}/tests/headless/fixtures" ARGS "${ARGS}")
string(REPLACE "@CONTROLLERS@" "${SOURCE}/tests/headless/controllers" ARGS "${ARGS}")
string(REPLACE "," ";" SECOND_ARGS "${SECOND_ARGS}")
set(args1 "")
set(args2 ${SECOND_ARGS})
foreach(run 1 2)
  execute_process(
    COMMAND ${TOOL} --data ${SOURCE}/data --campaign ${campaign} --scenario ${SCENARIO} --seed ${SEED} ${ARGS} ${args${run}}
    OUTPUT_VARIABLE digest${run} RESULT_VARIABLE code${run})
  if(NOT code${run} EQUAL EXPECT)
    message(FATAL_ERROR "run ${run} ended with ${code${run}}, not ${EXPECT}:\n${digest${run}}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/SameDigests.cmake)
require_same_digests("${digest1}" "${digest2}")
if(EXPECT EQUAL 0 AND NOT digest1 MATCHES "\nwinner [01]\nstate [0-9a-f]+\n$")
  message(FATAL_ERROR "the battle has no winner:\n${digest1}")
endif()
if(MATCH AND NOT digest1 MATCHES "${MATCH}")
  message(FATAL_ERROR "the digest does not match ${MATCH}:\n${digest1}")
endif()
if(NOT EXISTS "${WORK}/documents/My Games/Salient/error.log")
  message(FATAL_ERROR "the run left no error.log in its user folder ${WORK}/documents")
endif()
if(NOT MATCH MATCHES "seed guard" AND digest1 MATCHES "seed guard")
  message(FATAL_ERROR "a hook of local input drew from the synchronised generator:\n${digest1}")
endif()
