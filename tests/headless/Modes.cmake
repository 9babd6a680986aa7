# A scenario of data/ played in game mode MODE: the battle reaches a winner and the run ends
# with exit code 0. With COMPARE it is played in game mode 0 too, and mode MODE must end as
# mode 0 does: the same winner, every unit ending where and as it ends in mode 0. The orders
# may run a tick apart (the modes that replay turns record the end of deployment as an order,
# which runs in the tick after it). The computer plays both sides; with CONTROLLER both sides
# give the orders of tests/headless/controllers/CONTROLLER_side0.txt and CONTROLLER_side1.txt.
# Called by ctest with TOOL (the runner), SOURCE (the source tree), WORK (a scratch folder),
# CAMPAIGN and SCENARIO (a scenario of data/), MODE, TURNS (the half-turns allowed), COMPARE
# and CONTROLLER.
file(REMOVE_RECURSE ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
if(CONTROLLER)
  set(controllers ${SOURCE}/tests/headless/controllers/${CONTROLLER})
  set(players --controller0 script:${controllers}_side0.txt --controller1 script:${controllers}_side1.txt)
else()
  set(players --ai-sides 3)
endif()
set(modes ${MODE})
if(COMPARE)
  set(modes 0 ${MODE})
endif()
foreach(mode ${modes})
  execute_process(
    COMMAND ${TOOL} --data ${SOURCE}/data --campaign ${CAMPAIGN} --scenario ${SCENARIO} --seed 7 ${players}
            --max-turns ${TURNS} --game-mode ${mode}
    OUTPUT_VARIABLE digest RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT digest MATCHES "\nwinner ([01])\n")
    message(FATAL_ERROR "game mode ${mode} ended with ${code} and no winner:\n${digest}")
  endif()
  set(winner${mode} ${CMAKE_MATCH_1})
  string(REGEX MATCHALL "unit [0-9]+ ends at [^\n]*" ends${mode} "${digest}")
  set(digest${mode} "${digest}")
endforeach()
if(COMPARE AND (NOT winner0 EQUAL winner${MODE} OR NOT ends0 STREQUAL ends${MODE}))
  file(WRITE ${WORK}/mode0.txt "${digest0}")
  file(WRITE ${WORK}/mode${MODE}.txt "${digest${MODE}}")
  message(FATAL_ERROR "game mode ${MODE} ended otherwise than mode 0: ${WORK}/mode0.txt and mode${MODE}.txt")
endif()
