# Turns handed over through their replay, with the computer on both sides, or with both sides
# scripted by the controller files CONTROLLER_side0.txt and CONTROLLER_side1.txt of
# tests/headless/controllers when CONTROLLER is given. Called by ctest with TOOL (the runner),
# SOURCE (the source tree), WORK (a scratch folder), CAMPAIGN and SCENARIO (a scenario of
# data/; with OVERLAY, SCENARIO alone, one of the fixture campaign), TURNS (the half-turns to
# play) and MODE:
#   local   one run in game mode 1, each turn replayed from its start: no out-of-step line,
#           and each turn that ended was compared: its replay reaches the state the turn as
#           played had where the replay ends it (the same TurnStateHash, "turn N played H
#           replayed H").
#   versus  a run in game mode 2 writes its turn files into a folder, a second run replays
#           them: no out-of-step line, and each replayed turn ends as the sender's did (the
#           same TurnEndHash) with the state the sender had where the replay ends it (the
#           same TurnStateHash). With CORRUPT, the first order's seed is wrong in the second
#           run: one "OOS at order, expecting" line, the receiver's exit code says out of step
#           (4), and every other turn still ends as the sender's. With CORRUPT "order", the
#           first order of the first turn file names a FUNCTION no script has: the receiver
#           says that a received order did not run, and its exit code says out of step (4).
#           With CHAT (a regular expression) the receiver's chat rows, "chat <name>: <text>",
#           match it. With REPLAY_ONLY the receiver plays no side, not even the computer's, as
#           a player by mail who cannot know that the computer played the other side: its
#           replay runs none of the computer's planning, so every turn must still end as the
#           sender's from what the turn file carries alone, with the same TurnEndHash and the
#           same TurnStateHash (which leaves the planning's own records out).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/turns)
# With OVERLAY, SCENARIO is one of the fixture campaign's (tests/headless/FixtureCampaign.cmake).
if(OVERLAY)
  include(${CMAKE_CURRENT_LIST_DIR}/FixtureCampaign.cmake)
endif()
# The turn file is written in the user folder first.
set(ENV{SALIENT_DOCUMENTS} ${WORK}/Documents)
set(common --data ${SOURCE}/data --campaign ${CAMPAIGN} --scenario ${SCENARIO} --seed 7)
if(CONTROLLER)
  set(controllers ${SOURCE}/tests/headless/controllers/${CONTROLLER})
  set(players --controller0 script:${controllers}_side0.txt --controller1 script:${controllers}_side1.txt)
  set(computer 0)
else()
  set(players --ai-sides 3)
  set(computer 3)
endif()
if(REPLAY_ONLY)
  set(computer 0)
endif()

# The run's exit code must be one of the codes after `out`.
function(run_tool out)
  cmake_parse_arguments(RUN "" "" "CODES;ARGS" ${ARGN})
  execute_process(COMMAND ${TOOL} ${common} ${RUN_ARGS} OUTPUT_VARIABLE digest RESULT_VARIABLE code)
  list(FIND RUN_CODES "${code}" known)
  if(known EQUAL -1)
    message(FATAL_ERROR "${RUN_ARGS} ended with ${code}, not one of ${RUN_CODES}:\n${digest}")
  endif()
  set(${out} "${digest}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "local")
  # The local mode has no end-of-battle detection: the half-turn limit ends it (3).
  run_tool(digest CODES 0 3 ARGS --game-mode 1 ${players} --max-turns ${TURNS})
  if(digest MATCHES "OOS")
    message(FATAL_ERROR "a replayed turn went out of step:\n${digest}")
  endif()
  if(NOT digest MATCHES "half-turn [1-9]")
    message(FATAL_ERROR "no turn was handed over:\n${digest}")
  endif()
  string(REGEX MATCHALL "turn [0-9]+ played [0-9a-f-]+ replayed [0-9a-f-]+" turns "${digest}")
  list(LENGTH turns count)
  if(count LESS 2)
    message(FATAL_ERROR "fewer than two turns were compared:\n${digest}")
  endif()
  # Every turn that ended was compared: each begun half-turn but the last.
  string(REGEX MATCHALL "(^|\n)half-turn [0-9]+ side" begun "${digest}")
  list(LENGTH begun begun)
  math(EXPR ended "${begun} - 1")
  if(NOT count EQUAL ended)
    message(FATAL_ERROR "${count} of the ${ended} turns that ended were compared:\n${digest}")
  endif()
  foreach(turn IN LISTS turns)
    if(NOT turn MATCHES "played ([0-9a-f]+) replayed ([0-9a-f]+)$" OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
      message(FATAL_ERROR "a replayed turn parted from the turn as played (${turn}):\n${digest}")
    endif()
  endforeach()
  return()
endif()

run_tool(sent CODES 0 3 ARGS --send-turns ${WORK}/turns ${players} --max-turns ${TURNS})
if(sent MATCHES "not sent")
  message(FATAL_ERROR "a turn was not sent:\n${sent}")
endif()
# The sides the computer played for the sender it plays for the receiver.
if(CORRUPT STREQUAL "order")
  # A record's FUNCTION name starts at its byte 76, written two characters a byte: its first
  # letter becomes Z (0x5A, written ":5"), a name no script of the Duel has.
  set(first ${WORK}/turns/TURN0000.TXT)
  file(READ ${first} text)
  string(REPEAT "." 152 before_name)
  string(REGEX REPLACE "\nR0 (${before_name}).." "\nR0 \\1:5" renamed "${text}")
  if(renamed STREQUAL text)
    message(FATAL_ERROR "the first turn file ${first} has no order to rename")
  endif()
  file(WRITE ${first} "${renamed}")
  run_tool(received CODES 4 ARGS --receive-turns ${WORK}/turns --ai-sides ${computer})
  if(NOT received MATCHES "received orders that did not run: 1 [^\n]*\n(chat [^\n]*\n)*turn TURN0000\\.TXT ")
    message(FATAL_ERROR "the order that could not run was not reported with its turn:\n${received}")
  endif()
  return()
elseif(CORRUPT)
  run_tool(received CODES 4 ARGS --receive-turns ${WORK}/turns --ai-sides ${computer} --corrupt-first-seed 1)
else()
  run_tool(received CODES 0 ARGS --receive-turns ${WORK}/turns --ai-sides ${computer})
endif()
# Each turn's end and state as the sender saw them, and as the replay ended the turn.
string(REGEX MATCHALL "turn TURN[0-9]+\\.TXT end [0-9a-f]+ state [0-9a-f]+" sent_ends "${sent}")
string(REGEX REPLACE "turn (TURN[0-9]+\\.TXT) orders [0-9]+ end" "turn \\1 end" received_ends "${received}")
string(REGEX MATCHALL "turn TURN[0-9]+\\.TXT end [0-9a-f-]+ state [0-9a-f-]+" received_ends "${received_ends}")
list(LENGTH sent_ends count)
if(count LESS 2)
  message(FATAL_ERROR "fewer than two turns were sent:\n${sent}")
endif()
if(received MATCHES "refused|watchdog")
  message(FATAL_ERROR "a turn file was not replayed:\n${received}")
endif()
# The corrupted turn's first order ran from the wrong seed; every other turn must end as the
# sender's did.
set(differing 0)
foreach(line IN LISTS sent_ends)
  list(FIND received_ends "${line}" found)
  if(found EQUAL -1)
    math(EXPR differing "${differing} + 1")
  endif()
endforeach()
if((CORRUPT AND differing GREATER 1) OR (NOT CORRUPT AND differing GREATER 0))
  message(FATAL_ERROR "the receiver's battle parted from the sender's in ${differing} turns:\n${sent}\n${received}")
endif()
string(REGEX MATCHALL "OOS[^\n]*" lines "${received}")
list(LENGTH lines oos)
if(CORRUPT)
  if(NOT oos EQUAL 1 OR NOT received MATCHES "OOS at order, expecting: ")
    message(FATAL_ERROR "a wrong seed gave ${oos} out-of-step lines, not one \"OOS at order, expecting\":\n${received}")
  endif()
elseif(NOT oos EQUAL 0)
  message(FATAL_ERROR "the replay went out of step:\n${received}")
endif()
# With CHAT, the chat rows the receiver's list shows must match it.
if(CHAT AND NOT received MATCHES "${CHAT}")
  message(FATAL_ERROR "the chat rows do not match ${CHAT}:\n${received}")
endif()
