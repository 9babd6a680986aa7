# A battle of data/ saved at idle points and played on from the save in a new process to its
# end. The battle is played once without a save; from its half-turns, for each side, its first,
# a middle one and its last are chosen (the computer's middle one saved part played, at its
# third idle frame where it has one). For each, one run plays, saves at the half-turn's idle
# point and goes on to the end; a second run sets the scenario up, loads the save and goes on
# to the end. The digests from the save on (orders, reactions, half-turns, where the units end,
# the winner, the final state's hash) must be the same byte for byte, and the end of the battle
# that was never saved. A half-turn after the end cannot be saved: that run fails with a
# message and prints nothing. Called by ctest with TOOL, SOURCE, WORK, CAMPAIGN and SCENARIO (a
# scenario of data/), ARGS (the runner's options for the sides: ","-separated, @CONTROLLERS@
# for tests/headless/controllers). With SKIRMISH set the battle is a skirmish: the saves carry
# its map, the loads set the battle up from that map, and a save whose map is damaged is
# refused.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
string(REPLACE "@CONTROLLERS@" "${SOURCE}/tests/headless/controllers" ARGS "${ARGS}")
string(REPLACE "," ";" ARGS "${ARGS}")
set(common --data ${SOURCE}/data --campaign ${CAMPAIGN} --scenario ${SCENARIO} --seed 7 ${ARGS})
if(SKIRMISH)
  list(APPEND common --save-skirmish 1)
endif()
set(computer 0)
list(FIND ARGS --ai-sides at)
if(at GREATER -1)
  math(EXPR at "${at} + 1")
  list(GET ARGS ${at} computer)
endif()

execute_process(COMMAND ${TOOL} ${common} OUTPUT_VARIABLE whole RESULT_VARIABLE code ERROR_VARIABLE error)
if(NOT code EQUAL 0 OR NOT whole MATCHES "winner [01]\nstate [0-9a-f]+\n$")
  message(FATAL_ERROR "the battle without a save ended with ${code}: ${error}\n${whole}")
endif()
file(WRITE ${WORK}/whole.txt "${whole}")
string(LENGTH "${whole}" wholeLength)

# The points: "half-turn:idle frame".
set(points)
foreach(side 0 1)
  string(REGEX MATCHALL "half-turn [0-9]+ side ${side}" lines "${whole}")
  list(LENGTH lines count)
  if(count EQUAL 0)
    message(FATAL_ERROR "side ${side} never moved:\n${whole}")
  endif()
  math(EXPR middle "${count} / 2")
  math(EXPR last "${count} - 1")
  math(EXPR played "(${computer} >> ${side}) & 1")
  foreach(index 0 ${middle} ${last})
    list(GET lines ${index} line)
    string(REGEX REPLACE "half-turn ([0-9]+) .*" "\\1" turn "${line}")
    set(frame 0)
    if(played AND index EQUAL middle AND NOT index EQUAL last)
      set(frame 2)
    endif()
    list(APPEND points "${turn}:${frame}")
  endforeach()
endforeach()
list(REMOVE_DUPLICATES points)
message(STATUS "saved at half-turn:idle frame ${points}")

foreach(point ${points})
  string(REPLACE ":" ";" parts "${point}")
  list(GET parts 0 turn)
  list(GET parts 1 frame)
  set(save ${WORK}/turn${turn}.sav)
  execute_process(COMMAND ${TOOL} ${common} --save-at-turn ${turn} --save-idle-frame ${frame} --save-file ${save}
                  OUTPUT_VARIABLE played RESULT_VARIABLE code1 ERROR_VARIABLE error1)
  # A computer's turn too short for a third idle frame is saved at its first.
  if(NOT frame EQUAL 0 AND error1 MATCHES "never idle|had [0-9]+ idle frames")
    message(STATUS "half-turn ${turn} has no idle frame ${frame}: saved at its first")
    set(frame 0)
    execute_process(COMMAND ${TOOL} ${common} --save-at-turn ${turn} --save-file ${save}
                    OUTPUT_VARIABLE played RESULT_VARIABLE code1 ERROR_VARIABLE error1)
  endif()
  if(NOT code1 EQUAL 0 OR NOT EXISTS ${save})
    message(FATAL_ERROR
            "the run saving at half-turn ${turn} (idle frame ${frame}) ended with ${code1}: ${error1}\n${played}")
  endif()
  execute_process(COMMAND ${TOOL} ${common} --load ${save}
                  OUTPUT_VARIABLE loaded RESULT_VARIABLE code2 ERROR_VARIABLE error2)
  if(NOT code2 EQUAL 0)
    message(FATAL_ERROR "the run loading half-turn ${turn} ended with ${code2}: ${error2}\n${loaded}")
  endif()
  string(LENGTH "${played}" length)
  set(end "")
  if(length LESS_EQUAL wholeLength)
    math(EXPR from "${wholeLength} - ${length}")
    string(SUBSTRING "${whole}" ${from} ${length} end)
  endif()
  if(NOT played STREQUAL loaded OR NOT played STREQUAL end OR NOT played MATCHES "winner [01]\nstate [0-9a-f]+\n$")
    file(WRITE ${WORK}/played${turn}.txt "${played}")
    file(WRITE ${WORK}/loaded${turn}.txt "${loaded}")
    message(FATAL_ERROR "half-turn ${turn} (idle frame ${frame}): the loaded battle went on otherwise than the battle "
                        "never saved (${WORK}/whole.txt, played${turn}.txt, loaded${turn}.txt)")
  endif()
endforeach()

# After the end there is no idle point to save at.
string(REGEX MATCHALL "half-turn [0-9]+" lines "${whole}")
list(GET lines -1 line)
string(REGEX REPLACE "half-turn " "" turn "${line}")
math(EXPR turn "${turn} + 2")
execute_process(COMMAND ${TOOL} ${common} --save-at-turn ${turn} --save-file ${WORK}/never.sav
                OUTPUT_VARIABLE printed RESULT_VARIABLE code ERROR_VARIABLE error)
if(code EQUAL 0 OR NOT error MATCHES "never idle in half-turn ${turn}" OR NOT printed STREQUAL ""
   OR EXISTS ${WORK}/never.sav)
  message(FATAL_ERROR "a save after the end was taken for made (${code}): ${error}\n${printed}")
endif()

if(SKIRMISH)
  file(READ ${save} text)
  string(REPLACE "USZ 2048" "USZ 1" damaged "${text}")
  if(damaged STREQUAL text)
    message(FATAL_ERROR "the skirmish save ${save} has no map")
  endif()
  file(WRITE ${WORK}/damaged.sav "${damaged}")
  execute_process(COMMAND ${TOOL} ${common} --load ${WORK}/damaged.sav
                  OUTPUT_VARIABLE ignored RESULT_VARIABLE code ERROR_VARIABLE error)
  if(code EQUAL 0 OR NOT error MATCHES "was refused")
    message(FATAL_ERROR "a save with a damaged skirmish map was taken (${code}): ${error}")
  endif()
  file(GLOB left "${WORK}/documents/*/*/SAVES/*")
  if(left)
    message(FATAL_ERROR "the skirmish map was left in the user folder: ${left}")
  endif()
endif()
