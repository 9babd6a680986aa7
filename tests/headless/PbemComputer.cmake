# Two players by mail whose sides the computer plays on each one's own machine: the loopback
# server (SERVER), two runs of the headless runner (TOOL) as alice and bob with user folders of
# their own, no controller files. Called by ctest with SOURCE (the source tree) and WORK (a
# scratch folder).
#
# The Crossroads of data/MULTIPLAYER: alice challenges for side 0 and bob accepts; each buys
# his force from the pool by mail; then alice's computer plays half-turns 0, 2 and 4, bob's
# 1, 3 and 5. A player's machine plans only for its own side: the other side's planning is
# the other machine's, and a received turn replays from its orders alone. Every received turn
# must still end on the receiver with the hashes its sender printed, the TurnStateHash
# as well as the TurnEndHash, with no out-of-step line.
include(${CMAKE_CURRENT_LIST_DIR}/PbemServer.cmake)

set(controller_alice "")
set(controller_bob "")
computer_game_bought("CROSSROADS*CROSSROADS")
foreach(turn RANGE 5)
  math(EXPR odd "${turn} % 2")
  if(odd)
    visit(bob)
  else()
    visit(alice)
  endif()
  if(NOT visit MATCHES "sent turn ${turn} end [0-9a-f]+ state [0-9a-f]+\ngame [0-9]+ uploaded")
    fail("half-turn ${turn} was not played and uploaded:\n${visit}")
  endif()
endforeach()
# The computer gave orders in the turns that went by mail.
if(NOT "${alice_digest}${bob_digest}" MATCHES "received turn [0-9]+ orders [1-9]")
  fail("no received turn held an order:\n${alice_digest}\n${bob_digest}")
endif()
check_turns("" 5 5)
end_game("game by mail the computer played")
