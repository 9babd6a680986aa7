# The barrage card in a battle: the core skirmish (preset 0, seed 7) with side 0 scripted
# (tests/content/fixtures/barrage_side0.txt) and the computer on side 1. The card's order runs
# once and its second use is refused (the bonus value BARRAGES is 1); the battle ends otherwise
# than the same battle without the card (idle_side0.txt); played in the mode that replays each
# turn from its start, the card's order replays in step, and every turn's state as replayed is
# the state as played. Sent as turn files to another player's machine (a second run that
# receives them), every turn, the card's among them, ends there as it ended where it was played. Called by ctest with TOOL (the
# runner), SOURCE (the source tree) and WORK (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
file(WRITE ${WORK}/skirmish.json "{\"skType\":0,\"skMSz\":0,\"skSt\":\"TEMPERATE\",\"skScen\":0,\"skFSz\":1,\"skFSel\":0,\"skDate\":746,\"skTLim\":12,\"skRein\":false,\"skSwap\":false,\"skCTyp\":0,\"skCamp\":\"||SKIRMISH\",\"skCust\":0}")
set(fixtures ${SOURCE}/tests/content/fixtures)
function(play out controller)
  execute_process(COMMAND ${TOOL} --data ${SOURCE}/data --skirmish ${WORK}/skirmish.json --seed 7 --ai-sides 2
                          --controller0 script:${fixtures}/${controller} --max-turns 24 ${ARGN}
                  OUTPUT_VARIABLE digest ERROR_VARIABLE errors RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${controller} ${ARGN} ended with ${code}:\n${errors}\n${digest}")
  endif()
  if(NOT errors MATCHES " 0 warning lines")
    message(FATAL_ERROR "${controller} ${ARGN} warned:\n${errors}")
  endif()
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()

play(card barrage_side0.txt)
string(REGEX MATCHALL "function BONUS_BARRAGE args -1 22 20 " orders "${card}")
list(LENGTH orders count)
if(NOT count EQUAL 1 OR NOT card MATCHES "refused unit -1 function BONUS_BARRAGE at 22 20\n")
  message(FATAL_ERROR "the barrage did not run once with its second use refused:\n${card}")
endif()
play(idle idle_side0.txt)
string(REGEX MATCH "state [0-9a-f]+\n$" card_state "${card}")
string(REGEX MATCH "state [0-9a-f]+\n$" idle_state "${idle}")
if(card_state STREQUAL idle_state)
  message(FATAL_ERROR "the barrage changed nothing:\n${card}")
endif()
play(replayed barrage_side0.txt --game-mode 1)
if(replayed MATCHES "OOS" OR NOT replayed MATCHES "function BONUS_BARRAGE args -1 22 20 .*turn 2 played")
  message(FATAL_ERROR "the barrage did not replay in step:\n${replayed}")
endif()
# Each turn's state where its replay ends it, as played and as replayed: the same, the turns in
# which the card was chosen (2, and 4 where it was refused) among them.
string(REGEX MATCHALL "turn [0-9]+ played [0-9a-f-]+ replayed [0-9a-f-]+" turns "${replayed}")
set(compared "")
foreach(turn IN LISTS turns)
  string(REGEX REPLACE "turn ([0-9]+) played ([0-9a-f-]+) replayed ([0-9a-f-]+)" "\\1;\\2;\\3" parts "${turn}")
  list(GET parts 0 number)
  list(GET parts 1 played)
  list(GET parts 2 again)
  if(NOT played STREQUAL again OR played STREQUAL "-")
    message(FATAL_ERROR "turn ${number} replayed to another state: ${turn}\n${replayed}")
  endif()
  list(APPEND compared ${number})
endforeach()
list(FIND compared 2 card_turn)
list(FIND compared 4 refused_turn)
if(card_turn EQUAL -1 OR refused_turn EQUAL -1)
  message(FATAL_ERROR "the card's turns were not compared (${compared}):\n${replayed}")
endif()

file(MAKE_DIRECTORY ${WORK}/turns)
play(sent barrage_side0.txt --send-turns ${WORK}/turns)
if(NOT sent MATCHES "function BONUS_BARRAGE args -1 22 20 ")
  message(FATAL_ERROR "the barrage was not played in the sent game:\n${sent}")
endif()
execute_process(COMMAND ${TOOL} --data ${SOURCE}/data --skirmish ${WORK}/skirmish.json --ai-sides 2
                        --receive-turns ${WORK}/turns
                OUTPUT_VARIABLE received ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT errors MATCHES " 0 warning lines")
  message(FATAL_ERROR "the receiver ended with ${code}:\n${errors}\n${received}")
endif()
string(REGEX MATCHALL "turn TURN[0-9]+[.]TXT end [0-9a-f]+ state [0-9a-f-]+" sent_turns "${sent}")
string(REGEX REPLACE "orders [0-9]+ end" "end" received "${received}")
string(REGEX MATCHALL "turn TURN[0-9]+[.]TXT end [0-9a-f]+ state [0-9a-f-]+" received_turns "${received}")
# The turn in which the battle was won ends the battle where it is received, within its
# replay: the receiver's battle must end there with the sender's winner, the turns before it
# as sent.
if(received MATCHES "turn (TURN[0-9]+[.]TXT) ended the battle, winner ([0-9]+)\n")
  set(last_turn ${CMAKE_MATCH_1})
  set(received_winner ${CMAKE_MATCH_2})
  list(GET sent_turns -1 last_sent)
  if(NOT last_sent MATCHES "^turn ${last_turn} " OR NOT sent MATCHES "\nwinner ${received_winner}\n")
    message(FATAL_ERROR "the receiver's battle ended otherwise than the sender's:\n${sent}\n${received}")
  endif()
  list(REMOVE_AT sent_turns -1)
endif()
list(LENGTH sent_turns count)
if(count LESS 3 OR NOT sent_turns STREQUAL received_turns)
  message(FATAL_ERROR "the received turns ended otherwise:\n${sent_turns}\n${received_turns}")
endif()
