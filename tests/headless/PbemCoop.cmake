# Two partners by mail against the computer on one machine: the loopback server (SERVER)
# started on a free port, two runs of the headless runner (TOOL) as the players alice and bob,
# each with a user folder of its own, talking to it through the game's lobby and HTTP queue.
# Called by ctest with SOURCE (the source tree) and WORK (a scratch folder).
#
# The game is the Stone Bridge of data/CAMPAIGNS/STONEBRIDGE, a co-operative campaign
# ("<STONEBRIDGE*STONEBRIDGE"): alice issues the challenge and is partner 0 (co-op team 0), bob
# accepts and is partner 1 (team 1); each plays his company by his controller file, whose chat
# lines go both ways. They take turns: the deployment, then two rounds, each round alice's
# phase, then bob's with the computer's phase after it, played on bob's machine and sent with
# his turn:
# - every turn a player receives replays with no out-of-step line and ends with the hashes its
#   sender printed ("sent turn N partner P end H state S" against "received turn N partner P
#   orders K end H state S");
# - the computer's phase reaches alice as orders of bob's turn, beyond bob's own and his end;
# - each player's chat list shows the other's message as "<name>: <text>".
# The server is stopped by its pid at the end, also when a check fails. The wall time of the
# game and each client's download and upload times are printed.
include(${CMAKE_CURRENT_LIST_DIR}/PbemServer.cmake)

set(controllers ${SOURCE}/tests/headless/controllers)
set(controller_alice --controller0 script:${controllers}/stonebridge_partner0.txt)
set(controller_bob --controller1 script:${controllers}/stonebridge_partner1.txt)

visit(alice --register 1 --issue "<STONEBRIDGE*STONEBRIDGE" --side 0)
if(NOT visit MATCHES "issued <STONEBRIDGE\\*STONEBRIDGE side 0")
  fail("alice's challenge was not issued:\n${visit}")
endif()
visit(bob --register 1 --accept 1)
if(NOT visit MATCHES "accepted <STONEBRIDGE\\*STONEBRIDGE of alice")
  fail("bob did not accept alice's challenge:\n${visit}")
endif()
# The deployment (half-turn 0), then the rounds of half-turns 2 and 4, and alice's phase of the
# next one, which nobody receives.
foreach(step "alice|0|0" "bob|0|1" "alice|2|0" "bob|2|1" "alice|4|0" "bob|4|1" "alice|6|0")
  string(REPLACE "|" ";" step "${step}")
  list(GET step 0 player)
  list(GET step 1 turn)
  list(GET step 2 partner)
  visit(${player})
  if(NOT visit MATCHES "sent turn ${turn} partner ${partner} end [0-9a-f]+ state [0-9a-f]+\ngame [0-9]+ uploaded")
    fail("${player} did not play and upload the phase of half-turn ${turn}:\n${visit}")
  endif()
endforeach()

# Every turn one player sent, the other received and replayed to the same end; alice's phase
# of half-turn 6 goes to nobody.
check_turns("partner [01] " 6 6)
# bob gives one order in each round's phase: his turn carries it, his end of turn and the
# computer's orders.
foreach(turn 2 4)
  if(NOT alice_digest MATCHES "received turn ${turn} partner 1 orders ([0-9]+) "
     OR CMAKE_MATCH_1 LESS 3)
    fail("the computer's phase of half-turn ${turn} did not reach alice with bob's turn:\n${alice_digest}")
  endif()
endforeach()
# The chat both ways, as the other's chat list shows it.
if(NOT bob_digest MATCHES "chat alice: The bridge is ours to hold\n")
  fail("alice's chat did not reach bob's chat list:\n${bob_digest}")
endif()
if(NOT alice_digest MATCHES "chat bob: The mill will not fall\n")
  fail("bob's chat did not reach alice's chat list:\n${alice_digest}")
endif()

end_game("co-operative game by mail")
