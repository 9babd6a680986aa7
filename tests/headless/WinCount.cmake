# Plays 20 battles (seeds 1 to 20, --games) of a scenario or a core skirmish with the headless
# runner and checks the sides' wins: the computer's strength against other sides, counted, not
# timed. Called by ctest with TOOL (the runner), SOURCE (the source tree), WORK (a scratch
# folder), either CAMPAIGN and SCENARIO or SKIRMISH (a core skirmish: its map type (0 farmland,
# 1 village, 2 woodland), its scenario type (0 a meeting engagement, 1 side 0 attacks, 2 side 1
# attacks), its map and force size preset and its style, as "1,1,2,WINTER"),
# SIDE0 and SIDE1 (each AI for the game's computer, GREEDY for tests/headless/greedy/GREEDY.BSF,
# IDLE for a side that never acts) and WINS0 and WINS1 (the least wins of each side: 4 and 4
# for an equal pair that may split no worse than 16 to 4).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(args --data ${SOURCE}/data --seed 1 --games 20 --ai-sides 3)
foreach(side 0 1)
  if(SIDE${side} STREQUAL "GREEDY")
    list(APPEND args --ai-script${side} ${SOURCE}/tests/headless/greedy/GREEDY.BSF)
  elseif(SIDE${side} STREQUAL "IDLE")
    list(APPEND args --ai-script${side} ${SOURCE}/tests/headless/fixtures/side_scripts/COUNTSIDES.BSF)
  elseif(NOT SIDE${side} STREQUAL "AI")
    message(FATAL_ERROR "no side script ${SIDE${side}}")
  endif()
endforeach()
if(SKIRMISH)
  string(REPLACE "," ";" setup "${SKIRMISH}")
  list(GET setup 0 type)
  list(GET setup 1 scen)
  list(GET setup 2 preset)
  list(GET setup 3 style)
  set(keys "{\"skType\":${type},\"skMSz\":${preset},\"skSt\":\"${style}\",\"skScen\":${scen},\"skFSz\":${preset},")
  string(APPEND keys "\"skFSel\":0,\"skDate\":746,\"skTLim\":12,\"skRein\":false,\"skSwap\":false,")
  string(APPEND keys "\"skCTyp\":0,\"skCamp\":\"||SKIRMISH\",\"skCust\":0}")
  file(WRITE ${WORK}/skirmish.json "${keys}")
  list(APPEND args --skirmish ${WORK}/skirmish.json)
else()
  list(APPEND args --campaign ${CAMPAIGN} --scenario ${SCENARIO})
endif()
execute_process(COMMAND ${TOOL} ${args} OUTPUT_VARIABLE games ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT games MATCHES "wins side 0: ([0-9]+), side 1: ([0-9]+)")
  message(FATAL_ERROR "the games ended with ${code}:\n${games}\n${errors}")
endif()
set(won0 ${CMAKE_MATCH_1})
set(won1 ${CMAKE_MATCH_2})
foreach(side 0 1)
  if(won${side} LESS WINS${side})
    message(FATAL_ERROR "side ${side} (${SIDE${side}}) won ${won${side}} of 20, fewer than ${WINS${side}}:\n${games}")
  endif()
endforeach()
message(STATUS "wins ${won0} : ${won1}")
