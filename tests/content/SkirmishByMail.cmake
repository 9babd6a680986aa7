# A core skirmish whose sides have purchase points (force selection 2) played by mail with the
# headless runner, computer against computer: the sender writes its turn files, and a receiver
# replays every one of them, each ending as the sender's turn ended (end and state hashes).
# Called by ctest with TOOL (the runner), SOURCE (the source tree) and WORK (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/turns)
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(keys "{\"skType\":0,\"skMSz\":1,\"skSt\":\"WINTER\",\"skScen\":0,\"skFSz\":1,\"skFSel\":2,\"skDate\":746,")
string(APPEND keys "\"skTLim\":12,\"skRein\":false,\"skSwap\":false,\"skCTyp\":0,\"skCamp\":\"||SKIRMISH\",\"skCust\":0}")
file(WRITE ${WORK}/skirmish.json "${keys}")
set(common --data ${SOURCE}/data --skirmish ${WORK}/skirmish.json --seed 7 --ai-sides 3)
execute_process(COMMAND ${TOOL} ${common} --send-turns ${WORK}/turns --max-turns 6
                OUTPUT_VARIABLE sent ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 3)
  message(FATAL_ERROR "the sender ended with ${code}, not at its turn guard (3):\n${errors}\n${sent}")
endif()
execute_process(COMMAND ${TOOL} ${common} --receive-turns ${WORK}/turns
                OUTPUT_VARIABLE received ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the receiver ended with ${code}:\n${errors}\n${received}")
endif()
string(REGEX MATCHALL "turn TURN[0-9]+\\.TXT end [0-9a-f]+ state [0-9a-f]+" sentTurns "${sent}")
string(REGEX MATCHALL "turn TURN[0-9]+\\.TXT orders [0-9]+ end [0-9a-f]+ state [0-9a-f]+" receivedTurns "${received}")
string(REGEX REPLACE "orders [0-9]+ " "" receivedTurns "${receivedTurns}")
list(LENGTH sentTurns count)
if(count LESS 6 OR NOT sentTurns STREQUAL receivedTurns)
  message(FATAL_ERROR "the received turns did not end as sent:\nsent:\n${sentTurns}\nreceived:\n${received}")
endif()
