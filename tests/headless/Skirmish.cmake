# Plays the fixture skirmish twice with the headless runner (--skirmish) and compares the
# digests byte for byte. Called by ctest with TOOL (the runner), SOURCE (the source tree) and
# WORK (a scratch folder). The data folder is a copy of data/ with the fixture's army list,
# random-map tool and SKIRMISH scenario script (tests/headless/fixtures/skirmish) laid over it,
# and the Crossing's map as the SKIRMISH scenario's map (the builder makes the map new).
file(REMOVE_RECURSE ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
file(COPY ${SOURCE}/data DESTINATION ${WORK})
set(fixture ${SOURCE}/tests/headless/fixtures/skirmish)
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_directory ${fixture}/CORE ${WORK}/data/CORE)
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_directory ${fixture}/TOOLS ${WORK}/data/TOOLS)
configure_file(${SOURCE}/data/CAMPAIGNS/ASTERVALLEY/SCENARIOS/CROSSING.RKM ${WORK}/data/CORE/SCENARIOS/SKIRMISH.RKM
               COPYONLY)
foreach(run 1 2)
  execute_process(
    COMMAND ${TOOL} --data ${WORK}/data --skirmish ${fixture}/SKIRMISH.json --seed 11 --ai-sides 3
    OUTPUT_VARIABLE digest${run} ERROR_VARIABLE errors${run} RESULT_VARIABLE code${run})
  if(NOT code${run} EQUAL 0)
    message(FATAL_ERROR "run ${run} ended with ${code${run}}:\n${errors${run}}\n${digest${run}}")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/SameDigests.cmake)
require_same_digests("${digest1}" "${digest2}")
# The set-up went through the army lists and both of the tool's hooks: preset 0 is 44 tiles
# square and 10 turns, force size 1 is 450 points in two halves.
set(expected "skirmish type 0 size 44 44 style TEMPERATE fort 50 open 50 damage 20 custom 0 scenario 0 turns 10 ")
string(APPEND expected "date 746 reinforcements 0 points 225 225 225 225 armies VALDORAN_FIELD_FORCE KESSIAN_VANGUARD")
string(FIND "${digest1}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the digest does not begin with the set-up ${expected}:\n${digest1}")
endif()
if(NOT digest1 MATCHES "\nwinner [01]\nstate [0-9a-f]+\n$")
  message(FATAL_ERROR "the skirmish has no winner:\n${digest1}")
endif()
# The builder's AI teams and points set the computer going on both sides: squads of each side
# move (units 0.. are side 0's, 1000.. side 1's).
foreach(units "[0-9][0-9]?" "10[0-9][0-9]")
  if(NOT digest1 MATCHES "function AIO_MOVE args ${units} ")
    message(FATAL_ERROR "no unit ${units} moved:\n${digest1}")
  endif()
endforeach()
# --games plays the skirmish once a seed, its map built anew each time: the first game is the
# battle above.
string(REGEX MATCH "\nwinner ([01])\n" winner "${digest1}")
set(winner ${CMAKE_MATCH_1})
execute_process(
  COMMAND ${TOOL} --data ${WORK}/data --skirmish ${fixture}/SKIRMISH.json --seed 11 --ai-sides 3 --games 2
  OUTPUT_VARIABLE games ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT games MATCHES "^game seed 11 winner ${winner}\ngame seed 12 winner [01]\nwins side 0: ")
  message(FATAL_ERROR "--games 2 of the skirmish ended with ${code}:\n${games}\n${errors}")
endif()
