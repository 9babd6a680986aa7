# The script debugger on the runner's terminal (--debug). Called by ctest with TOOL (the
# runner), SOURCE (the source tree) and WORK (a scratch folder). The fixture battle whose
# scenario script stops at a BREAK at the start of every half-turn is played without --debug,
# then with it, the input stepping twice, searching, toggling a breakpoint on a line with a
# statement and on one without, and answering Run at every stop after that: the digests are
# the same, and the terminal shows the stops, the marks and the variables. A second run whose
# input ends early closes the debugger at each stop and still plays the same battle.
file(REMOVE_RECURSE ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(OVERLAY debug_break)
include(${CMAKE_CURRENT_LIST_DIR}/FixtureCampaign.cmake)
set(args --data ${SOURCE}/data --campaign ${CAMPAIGN} --scenario CROSSING --seed 7 --ai-sides 2
         --controller0 script:${SOURCE}/tests/headless/fixtures/side0.txt)

execute_process(COMMAND ${TOOL} ${args} OUTPUT_VARIABLE plain RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the run without --debug ended with ${code}:\n${plain}")
endif()

string(REPEAT "r\n" 200 runs)
file(WRITE ${WORK}/answers.txt "s\ns\n/HALF = HALF\nb 13\nb 3\n${runs}")
file(WRITE ${WORK}/short.txt "s\nr\n")
include(${CMAKE_CURRENT_LIST_DIR}/SameDigests.cmake)
foreach(input answers short)
  execute_process(COMMAND ${TOOL} ${args} --debug INPUT_FILE ${WORK}/${input}.txt OUTPUT_VARIABLE debugged
                  ERROR_VARIABLE terminal RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "the run with --debug (${input}) ended with ${code}:\n${debugged}\n${terminal}")
  endif()
  require_same_digests("${plain}" "${debugged}")
  set(terminal_${input} "${terminal}")
endforeach()

set(terminal "${terminal_answers}")
foreach(expected
    "debugger: [^\n]*CROSSING.BSF\n"
    "-- [^\n]*CROSSING.BSF line 11\n"
    "\n   11 B>    BREAK\n"
    "\n   12  >  HALF = HALF \\+ SIDE\n"
    "\n      HALF                           : [0-9]+\n"
    "\n      SIDE                           : [01]\n"
    "-- [^\n]*CROSSING.BSF line 13\n"
    "no statement on line 3\n"
    "\n   13 B>  RETURN 0\n")
  if(NOT terminal MATCHES "${expected}")
    message(FATAL_ERROR "the terminal does not show ${expected}:\n${terminal}")
  endif()
endforeach()
if(terminal MATCHES "end of input")
  message(FATAL_ERROR "the input ran out though every stop had its answer:\n${terminal}")
endif()
# Two toggled stops a half-turn from the second on, none after the last Run: the BREAK and the
# breakpoint each stopped more than once.
string(REGEX MATCHALL "line 13\n" toggled_stops "${terminal}")
list(LENGTH toggled_stops toggled_count)
if(toggled_count LESS 3)
  message(FATAL_ERROR "the toggled breakpoint stopped ${toggled_count} times:\n${terminal}")
endif()
if(NOT terminal_short MATCHES "debug> \\(end of input\\)\ndebugger closed: [^\n]*CROSSING.BSF\n")
  message(FATAL_ERROR "the end of the input did not close the debugger:\n${terminal_short}")
endif()
