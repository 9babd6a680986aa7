# The start shared by the games by mail (PbemGame.cmake, PbemCoop.cmake): a fresh WORK, the
# account files of alice and bob, the loopback server (SERVER) started on a free port in the
# background with its address in `address`, and `stop_server` / `fail`, which stop it by its
# pid; a player's visit (`visit`), a game challenged, accepted and its forces bought
# (`computer_game_bought`), the check of the turns both players sent and received
# (`check_turns`) and the game's end (`end_game`).
# WORK is made anew, and the game's wall time counts from here.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
string(TIMESTAMP started "%s")

foreach(player alice bob)
  # The password is read from the file, never from the command line.
  file(WRITE ${WORK}/${player}.account "LOGIN ${player}\nPASSWORD ${player}-pw1\n")
endforeach()

# The server in the background; its first line is its address.
execute_process(COMMAND sh -c "exec \"$0\" --port 0 > \"$1\" 2>&1 & echo $!" ${SERVER} ${WORK}/server.txt
                OUTPUT_VARIABLE server_pid OUTPUT_STRIP_TRAILING_WHITESPACE)
function(stop_server)
  execute_process(COMMAND kill ${server_pid})
endfunction()
function(fail text)
  stop_server()
  message(FATAL_ERROR "${text}")
endfunction()
# Its address is waited for up to four minutes, a guard against a hang only: a busy machine
# may start it slowly.
set(address "")
foreach(try RANGE 2400)
  if(EXISTS ${WORK}/server.txt)
    file(STRINGS ${WORK}/server.txt lines)
    if(lines MATCHES "^http://127\\.0\\.0\\.1:[0-9]+")
      set(address "${CMAKE_MATCH_0}")
      break()
    endif()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 0.1)
endforeach()
if(address STREQUAL "")
  fail("the loopback server did not start")
endif()
# The runner's own --pbem address is the one used.
unset(ENV{SALIENT_TEST_SERVER})

set(timings "")
# One visit of a player (TOOL with the player's user folder, account and controller options,
# `controller_<player>`, then ARGN) to the server; its digest is appended to <player>_digest
# and to WORK/<player>.digest (for a look after a failure) and set in `visit`, its download
# and upload times to `timings`. The run must end with 0, and write on standard error only
# the runner's own lines: reports go to the log.
macro(visit player)
  set(ENV{SALIENT_DOCUMENTS} ${WORK}/${player})
  execute_process(COMMAND ${TOOL} --data ${SOURCE}/data --pbem ${address} --account ${WORK}/${player}.account
                          ${controller_${player}} ${ARGN}
                  OUTPUT_VARIABLE visit ERROR_VARIABLE visit_log RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    fail("${player}'s visit (${ARGN}) ended with ${code}:\n${visit}\n${visit_log}")
  endif()
  string(REGEX REPLACE "battle_headless: [^\n]*\n" "" stray "${visit_log}")
  if(NOT stray STREQUAL "")
    fail("${player}'s visit (${ARGN}) wrote reports on standard error:\n${stray}")
  endif()
  string(APPEND ${player}_digest "${visit}")
  file(APPEND ${WORK}/${player}.digest "${visit}")
  string(REGEX MATCHALL "game [0-9]+ (downloaded|uploaded) in [0-9.]+ ms" times "${visit_log}")
  list(APPEND timings ${times})
endmacro()

# The challenge of `entry` issued by alice for side 0 and accepted by bob, then the forces bought
# by mail: alice's step, then bob's, whose receipt begins the battle on alice's next visit.
macro(computer_game_bought entry)
  visit(alice --register 1 --issue "${entry}" --side 0)
  visit(bob --register 1 --accept 1)
  string(REPLACE "*" "\\*" pattern "${entry}")
  if(NOT visit MATCHES "accepted ${pattern} of alice")
    fail("bob did not accept alice's challenge:\n${visit}")
  endif()
  visit(alice)
  visit(bob)
  if(NOT visit MATCHES "sent force step 3\n")
    fail("bob did not buy his force on alice's step:\n${visit}")
  endif()
endmacro()

# Every turn one player sent, the other received and replayed to the same end: each line
# "sent turn N <shape>end H state S" of alice's or bob's digest (`alice_digest`, `bob_digest`)
# has its "received turn N <shape>orders K end H state S" in the other's, but for half-turn
# `last`, which nobody receives. `shape` is a regular expression of what each game prints
# between the half-turn and its end ("" for a game of two sides, "partner [01] " for partners).
# `count` turns were received in all, none out of step, refused, stopped by the watchdog or
# found with no turn to play.
function(check_turns shape last count)
  foreach(pair "alice|bob" "bob|alice")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 sender)
    list(GET pair 1 receiver)
    string(REGEX MATCHALL "sent turn [0-9]+ ${shape}end [0-9a-f]+ state [0-9a-f]+" sent "${${sender}_digest}")
    foreach(line IN LISTS sent)
      string(REGEX REPLACE "^sent turn ([0-9]+) (${shape})end" "received turn \\1 \\2orders [0-9]+ end" expected
             "${line}")
      if(NOT line MATCHES "^sent turn ${last} " AND NOT ${receiver}_digest MATCHES "${expected}\n")
        fail("${receiver} did not replay ${sender}'s turn to its end (${line}):\n${${receiver}_digest}")
      endif()
    endforeach()
  endforeach()
  string(REGEX MATCHALL "received turn [0-9]+ " received "${alice_digest}${bob_digest}")
  list(LENGTH received received)
  if(NOT received EQUAL count)
    fail("${received} turns were received, not ${count}:\n${alice_digest}\n${bob_digest}")
  endif()
  if("${alice_digest}${bob_digest}" MATCHES "OOS|watchdog|refused|no turn to play")
    fail("a turn went out of step or was refused:\n${alice_digest}\n${bob_digest}")
  endif()
endfunction()

# The server stopped, and the wall time of `game` (from `started`) printed with the clients'
# download and upload times.
function(end_game game)
  stop_server()
  string(TIMESTAMP ended "%s")
  math(EXPR seconds "${ended} - ${started}")
  list(JOIN timings "\n  " timings)
  message(STATUS "the ${game} took ${seconds} s; the clients' downloads and uploads:\n  ${timings}")
endfunction()
