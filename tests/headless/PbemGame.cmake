# Two players by mail on one machine: the loopback server (SERVER) started on a free port, two
# runs of the headless runner (TOOL) as the players alice and bob, each with a user folder of its
# own, talking to it through the game's lobby and HTTP queue. Called by ctest with SOURCE (the
# source tree) and WORK (a scratch folder).
#
# The game is the Crossroads of data/MULTIPLAYER ("CROSSROADS*CROSSROADS"), its sides scripted by
# the Crossroads' controller files, whose chat lines go both ways. alice issues the challenge for
# side 0 and bob accepts; then they take turns:
# - the forces are bought in two steps by mail: alice's (the computer's purchase) goes to bob,
#   bob's (the side 1 lines of crossroads_force.txt) back to alice, whose visit begins the battle
#   and plays half-turn 0; alice then plays half-turns 2 and 4, bob 1 and 3;
# - every turn a player receives replays with no out-of-step line and ends with the hashes its
#   sender printed (TurnEndHash and TurnStateHash, "sent turn N end H state S" against
#   "received turn N orders K end H state S");
# - each player's chat list shows the other's message as "<name>: <text>";
# - bob stops playing: alice claims the game, and its download shows the kicked box on both
#   sides (the server recorded the claim over the game's file);
# - an account file without a password, and a wrong password, are refused at the login, and
#   no password is printed or logged.
# The server is stopped by its pid at the end, also when a check fails. The wall time of the
# game and each client's download and upload times are printed.
include(${CMAKE_CURRENT_LIST_DIR}/PbemServer.cmake)

set(controllers ${SOURCE}/tests/headless/controllers)
set(controller_alice --controller0 script:${controllers}/crossroads_side0.txt)
set(controller_bob --controller1 script:${controllers}/crossroads_side1.txt --force ${controllers}/crossroads_force.txt)

visit(alice --register 1 --issue "CROSSROADS*CROSSROADS" --side 0)
if(NOT visit MATCHES "issued CROSSROADS\\*CROSSROADS side 0")
  fail("alice's challenge was not issued:\n${visit}")
endif()
# An account file without its password, and a wrong password, go no further than the login.
macro(refused_visit player code expected)
  set(ENV{SALIENT_DOCUMENTS} ${WORK}/${player})
  execute_process(COMMAND ${TOOL} --data ${SOURCE}/data --pbem ${address} --account ${WORK}/${player}.account
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE got)
  if(NOT got EQUAL ${code} OR NOT err MATCHES "${expected}")
    fail("${player}'s visit ended with ${got}, not ${code} with \"${expected}\":\n${out}\n${err}")
  endif()
endmacro()
file(WRITE ${WORK}/mallory.account "LOGIN alice\n")
refused_visit(mallory 2 "needs a LOGIN and a PASSWORD")
file(WRITE ${WORK}/mallory.account "LOGIN alice\nPASSWORD not-hers\n")
refused_visit(mallory 5 "the login of alice was refused")
visit(bob --register 1 --accept 1)
if(NOT visit MATCHES "accepted CROSSROADS\\*CROSSROADS of alice")
  fail("bob did not accept alice's challenge:\n${visit}")
endif()
# The forces, one step each; the last one received begins the battle with alice's half-turn 0.
visit(alice)
if(NOT visit MATCHES "sent force step 2\ngame [0-9]+ uploaded")
  fail("alice did not send her force step:\n${visit}")
endif()
visit(bob)
if(NOT visit MATCHES "received force step 2\nsent force step 3\ngame [0-9]+ uploaded")
  fail("bob did not buy his force on alice's step:\n${visit}")
endif()
foreach(turn RANGE 4)
  if(turn EQUAL 1 OR turn EQUAL 3)
    set(player bob)
  else()
    set(player alice)
  endif()
  visit(${player})
  if(turn EQUAL 0 AND NOT visit MATCHES "received force step 3\nsent turn 0 ")
    fail("alice's half-turn 0 did not begin the battle on bob's step:\n${visit}")
  endif()
  if(NOT visit MATCHES "sent turn ${turn} end [0-9a-f]+ state [0-9a-f]+\ngame [0-9]+ uploaded")
    fail("${player} did not play and upload half-turn ${turn}:\n${visit}")
  endif()
endforeach()

# Every turn one player sent, the other received and replayed to the same end; alice's last
# turn goes to nobody: bob stops playing.
check_turns("" 4 4)
# The chat both ways, as the other's chat list shows it.
if(NOT bob_digest MATCHES "chat alice: Good luck at the crossroads\n")
  fail("alice's chat did not reach bob's chat list:\n${bob_digest}")
endif()
if(NOT alice_digest MATCHES "chat bob: Thanks and to you\n")
  fail("bob's chat did not reach alice's chat list:\n${alice_digest}")
endif()

# bob stops playing: alice claims the game; its download then tells both why it ended.
visit(alice --claim 1)
if(NOT visit MATCHES "claimed game ([0-9]+) from bob\n")
  fail("alice could not claim the game bob stopped playing:\n${visit}")
endif()
set(game ${CMAKE_MATCH_1})
if(NOT visit MATCHES "game ${game} turn [0-9]+ side 0 over\nbox IDS_MP_KICKED")
  fail("alice's download of the claimed game did not show the kicked box:\n${visit}")
endif()
visit(bob)
if(NOT visit MATCHES "game ${game} turn [0-9]+ side 1 over\nbox IDS_MP_KICKED" OR visit MATCHES "sent turn")
  fail("bob's download of the claimed game did not show the kicked box:\n${visit}")
endif()

# No password reaches the output or a log.
foreach(player alice bob)
  file(READ "${WORK}/${player}/My Games/Salient/error.log" log)
  if("${${player}_digest}${log}" MATCHES "${player}-pw1")
    fail("${player}'s password was printed or logged")
  endif()
endforeach()

end_game("game by mail")
