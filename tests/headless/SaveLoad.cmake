# A battle of data/ saved at idle points and played on from the save in a new process: for each
# half-turn of TURNS, one run plays to the first idle frame of that half-turn, saves, and goes
# on for 300 frames; a second run sets the scenario up, loads the save and goes on for 300
# frames. Their digests from the save on must be the same byte for byte. Called by ctest with
# TOOL, SOURCE, WORK, CAMPAIGN and SCENARIO (a scenario of data/), CONTROLLER (the name of the
# controller files in tests/headless/controllers) and TURNS (","-separated). With SKIRMISH set
# the battle is a skirmish: the saves carry its map, the loads set the battle up from that map,
# and a save whose map is damaged is refused.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(controllers ${SOURCE}/tests/headless/controllers)
set(common --data ${SOURCE}/data --campaign ${CAMPAIGN} --scenario ${SCENARIO} --seed 7
    --controller0 script:${controllers}/${CONTROLLER}_side0.txt --controller1 script:${controllers}/${CONTROLLER}_side1.txt
    --continue-ticks 300)
if(SKIRMISH)
  list(APPEND common --save-skirmish 1)
endif()
string(REPLACE "," ";" TURNS "${TURNS}")
foreach(turn ${TURNS})
  set(save ${WORK}/turn${turn}.sav)
  execute_process(COMMAND ${TOOL} ${common} --save-at-turn ${turn} --save-file ${save}
                  OUTPUT_VARIABLE played RESULT_VARIABLE code1 ERROR_VARIABLE error1)
  if(NOT code1 EQUAL 0 OR NOT EXISTS ${save})
    message(FATAL_ERROR "the run saving at half-turn ${turn} ended with ${code1}: ${error1}\n${played}")
  endif()
  execute_process(COMMAND ${TOOL} ${common} --load ${save}
                  OUTPUT_VARIABLE loaded RESULT_VARIABLE code2 ERROR_VARIABLE error2)
  if(NOT code2 EQUAL 0)
    message(FATAL_ERROR "the run loading half-turn ${turn} ended with ${code2}: ${error2}\n${loaded}")
  endif()
  if(NOT played STREQUAL loaded)
    file(WRITE ${WORK}/played${turn}.txt "${played}")
    file(WRITE ${WORK}/loaded${turn}.txt "${loaded}")
    message(FATAL_ERROR "half-turn ${turn}: the loaded battle went on otherwise (${WORK}/played${turn}.txt, loaded${turn}.txt)")
  endif()
  if(NOT played MATCHES "state [0-9a-f]+\n")
    message(FATAL_ERROR "half-turn ${turn}: no state in the digest:\n${played}")
  endif()
endforeach()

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
