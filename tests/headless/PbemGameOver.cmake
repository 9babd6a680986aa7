# A game by mail played to its end through the loopback server (SERVER): two runs of the headless
# runner (TOOL) as alice and bob, the computer on each one's side. Called by ctest with SOURCE
# (the source tree) and WORK (a scratch folder).
#
# The Crossroads with a turn limit of one turn, installed in each player's user folder as the
# campaign QUICKROADS ("*QUICKROADS*CROSSROADS"): alice plays half-turn 0, bob half-turn 1, and
# alice's replay of bob's turn reaches the limit, where the battle ends. Her machine saw the end:
# it uploads its last turn with the game over, and the server closes the game. Then each player's
# visit finds the game among the finished ones and replays its last turn to the same result, and
# nobody is left to move: no visit plays a turn, and none finds "no turn to play".
include(${CMAKE_CURRENT_LIST_DIR}/PbemServer.cmake)

foreach(player alice bob)
  set(campaign "${WORK}/${player}/My Games/Salient/MULTIPLAYER/QUICKROADS")
  file(COPY ${SOURCE}/data/MULTIPLAYER/CROSSROADS/ DESTINATION ${campaign})
  file(READ ${campaign}/SCENARIOS/CROSSROADS.BSF script)
  string(REPLACE "SetUniversalVar(\"TurnLimit\", 12)" "SetUniversalVar(\"TurnLimit\", 1)" short "${script}")
  if(short STREQUAL script)
    fail("the Crossroads' script no longer sets its turn limit as this test changes it")
  endif()
  file(WRITE ${campaign}/SCENARIOS/CROSSROADS.BSF "${short}")
endforeach()

set(controller_alice "")
set(controller_bob "")
computer_game_bought("*QUICKROADS*CROSSROADS")
visit(alice)
if(NOT visit MATCHES "sent turn 0 end [0-9a-f]+ state [0-9a-f]+\ngame [0-9]+ uploaded")
  fail("alice did not play half-turn 0:\n${visit}")
endif()
visit(bob)
if(NOT visit MATCHES "sent turn 1 end [0-9a-f]+ state [0-9a-f]+\ngame [0-9]+ uploaded")
  fail("bob did not play half-turn 1:\n${visit}")
endif()

# alice's replay of bob's turn ends the battle: her last turn goes up with the game over.
visit(alice)
if(NOT visit MATCHES "sent last turn ([0-9]+) end ([0-9a-f]+): side ([01]) won\ngame ([0-9]+) uploaded")
  fail("alice's machine saw the end of the battle but did not upload its last turn:\n${visit}")
endif()
set(winner ${CMAKE_MATCH_3})
set(game ${CMAKE_MATCH_4})

# Both players find the game finished, and its last turn replays to the same winner. bob replays
# it from where his own turn left the battle, to the end alice's machine reached.
foreach(player bob alice bob)
  visit(${player})
  if(NOT visit MATCHES "game ${game} turn [0-9]+ side [01] over\n" OR NOT visit MATCHES "game over: side ${winner} won\n")
    fail("${player} did not see the finished game and its winner:\n${visit}")
  endif()
  if(visit MATCHES "sent |uploaded|refused")
    fail("${player} played on in a finished game:\n${visit}")
  endif()
endforeach()
if(NOT bob_digest MATCHES "received turn [0-9]+ orders [0-9]+ end [-0-9a-f]+ state [-0-9a-f]+\ngame over: side ${winner} won\n")
  fail("bob did not replay alice's last turn:\n${bob_digest}")
endif()
# Every turn played was replayed in step: bob's half-turn 0 and alice's 1, alice's last turn
# on each of bob's two visits and on hers.
check_turns("" "-" 5)
end_game("game by mail played to its end")
