# A scenario of data/ played computer against computer in game mode 0 and in game mode MODE:
# both reach a winner, and the same one, with every unit ending where and as it ends in mode 0.
# The orders may run a tick apart (the multiplayer mode records the end of deployment as an
# order, which runs in the tick after it). Called by ctest with TOOL (the runner), SOURCE (the
# source tree), WORK (a scratch folder), CAMPAIGN and SCENARIO (a scenario of data/), MODE and
# TURNS (the half-turns allowed).
file(REMOVE_RECURSE ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
foreach(mode 0 ${MODE})
  execute_process(
    COMMAND ${TOOL} --data ${SOURCE}/data --campaign ${CAMPAIGN} --scenario ${SCENARIO} --seed 7 --ai-sides 3
            --max-turns ${TURNS} --game-mode ${mode}
    OUTPUT_VARIABLE digest RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT digest MATCHES "\nwinner ([01])\n")
    message(FATAL_ERROR "game mode ${mode} ended with ${code} and no winner:\n${digest}")
  endif()
  set(winner${mode} ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "unit [0-9]+ ends at [^\n]*" ends${mode} "${digest}")
  set(digest${mode} "${digest}")
endforeach()
if(NOT winner0 EQUAL winner${MODE} OR NOT ends0 STREQUAL ends${MODE})
  file(WRITE ${WORK}/mode0.txt "${digest0}")
  file(WRITE ${WORK}/mode${MODE}.txt "${digest${MODE}}")
  message(FATAL_ERROR "game mode ${MODE} ended otherwise than mode 0: ${WORK}/mode0.txt and mode${MODE}.txt")
endif()
