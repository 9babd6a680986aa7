# The headless runner's command line as a user meets it. Called by ctest with TOOL (the
# runner), SOURCE (the source tree), WORK (a scratch folder) and CASE:
#   help              --help lists every option, one a line, and the exit codes, and exits 0
#   bad_options       an option without its value, an unknown option and a missing scenario end
#                     with 2 and a message that points at --help
#   relative_receiver turns sent and received with --data, the controllers and the turn folder
#                     given relative to the working folder: every file is replayed, in step
#   refused_turn      a turn folder holding a damaged file beside good ones: the good ones are
#                     replayed, the damaged one is refused and the exit code says so (5)
#   missing_load      --load of a file that is not there is a bad option (2)
#   owed_reaction     the Duel saved at the idle frame just after a step, whose reaction check
#                     the next sight pass owes, and loaded: the same digest from there on
#   says_why          runs that cannot do what they were asked end with a code and a message that
#                     says why, never 0: options that do not go together, a missing or empty turn
#                     folder, a save frame past the half-turn's idle frames (2); a script that does
#                     not compile (7); a script caught in a loop (3); a user folder of 268
#                     characters, whose paths cannot be made, says so with its length (2)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(duel --campaign CAMPAIGNS/SAMPLES --scenario DUEL --seed 7)

include(${CMAKE_CURRENT_LIST_DIR}/ExpectCode.cmake)

if(CASE STREQUAL "help")
  expect_code(0 --help)
  foreach(option --data --campaign --scenario --seed --ai-sides --controller0 --controller1 --ai-script0 --ai-script1
                 --game-mode --max-turns --max-ticks-per-turn --games --save-at-turn --save-file --load
                 --continue-ticks --save-skirmish --send-turns --receive-turns --corrupt-first-seed --check-routes --debug --help
                 --script-time-limit
                 --pbem --account --register --issue --side --accept --claim)
    if(NOT out MATCHES "\n  ${option} [^\n]+\n")
      message(FATAL_ERROR "--help has no line of its own for ${option}:\n${out}")
    endif()
  endforeach()
  foreach(code 0 2 3 4 5 6 7)
    if(NOT out MATCHES "\n  ${code}  [^\n]+")
      message(FATAL_ERROR "--help does not say what exit code ${code} means:\n${out}")
    endif()
  endforeach()
elseif(CASE STREQUAL "bad_options")
  foreach(args "--data;${SOURCE}/data;${duel};--seed" "--data;${SOURCE}/data;${duel};--no-such-option;1"
               "--data;${SOURCE}/data;--campaign;CAMPAIGNS/SAMPLES" "--data;${SOURCE}/data;${duel};--game-mode;3")
    expect_code(2 ${args})
    if(NOT err MATCHES "--help")
      message(FATAL_ERROR "${args}: the message does not point at --help: ${err}")
    endif()
  endforeach()
elseif(CASE STREQUAL "relative_receiver")
  file(RELATIVE_PATH data ${WORK} ${SOURCE}/data)
  file(RELATIVE_PATH controllers ${WORK} ${SOURCE}/tests/headless/controllers)
  file(MAKE_DIRECTORY ${WORK}/turns)
  expect_code(3 --data ${data} ${duel} --controller0 script:${controllers}/duel_side0.txt
              --controller1 script:${controllers}/duel_side1.txt --send-turns turns --max-turns 4)
  expect_code(0 --data ${data} ${duel} --receive-turns turns)
  string(REGEX MATCHALL "turn TURN[0-9]+\\.TXT orders" replayed "${out}")
  list(LENGTH replayed count)
  if(NOT count EQUAL 4)
    message(FATAL_ERROR "${count} of the 4 turn files were replayed:\n${out}\n${err}")
  endif()
elseif(CASE STREQUAL "refused_turn")
  file(MAKE_DIRECTORY ${WORK}/turns)
  expect_code(3 --data ${SOURCE}/data ${duel} --ai-sides 3 --send-turns ${WORK}/turns --max-turns 3)
  # The battle state's size no longer matches its bytes.
  file(READ ${WORK}/turns/TURN0001.TXT text)
  string(REGEX REPLACE "\nBBSIZE [0-9A-F]+\n" "\nBBSIZE 7FFFFFF\n" damaged "${text}")
  if(damaged STREQUAL text)
    message(FATAL_ERROR "TURN0001.TXT holds no battle state")
  endif()
  file(WRITE ${WORK}/turns/TURN0001.TXT "${damaged}")
  expect_code(5 --data ${SOURCE}/data ${duel} --ai-sides 3 --receive-turns ${WORK}/turns)
  if(NOT out MATCHES "turn TURN0001\\.TXT refused\n" OR NOT out MATCHES "turn TURN0000\\.TXT orders"
     OR NOT out MATCHES "turn TURN0002\\.TXT orders")
    message(FATAL_ERROR "the damaged file was not refused alone:\n${out}")
  endif()
elseif(CASE STREQUAL "missing_load")
  expect_code(2 --data ${SOURCE}/data ${duel} --load ${WORK}/no-such.sav)
elseif(CASE STREQUAL "owed_reaction")
  set(game --data ${SOURCE}/data --campaign CAMPAIGNS/SAMPLES --scenario DUEL --seed 3 --ai-sides 3)
  expect_code(0 ${game} --save-at-turn 2 --save-idle-frame 2 --save-file ${WORK}/owed.sav)
  set(saved "${out}")
  expect_code(0 ${game} --load ${WORK}/owed.sav)
  if(NOT saved MATCHES "^RQ:" OR NOT out STREQUAL saved)
    message(FATAL_ERROR "the loaded battle went otherwise than the saved one:\nsaved:\n${saved}\nloaded:\n${out}")
  endif()
elseif(CASE STREQUAL "says_why")
  file(MAKE_DIRECTORY ${WORK}/empty)
  file(WRITE ${WORK}/bad.bsf "FUNCTION AI_REBUILD\n  X = = 3\nEND\n")
  file(WRITE ${WORK}/loop.bsf "FUNCTION AI_BUILD_LIST(SIDE)\n{\n  INT i\n  FOR (i = 0; i < 1; i = i)\n  {\n  }\n}\n")
  set(game --data ${SOURCE}/data ${duel} --ai-sides 3)
  # Each case: the exit code | the runner's options after the Duel's | what standard error says.
  foreach(case
      "2|--save-at-turn,0|--save-at-turn needs --save-file"
      "2|--save-file,${WORK}/a.sav|--save-file and --save-idle-frame go with --save-at-turn"
      "2|--load,${WORK}/a.sav,--save-at-turn,2,--save-file,${WORK}/b.sav|--load plays on from a save and saves nothing"
      "2|--games,2,--receive-turns,${WORK}/empty|--games plays whole battles"
      "2|--send-turns,${WORK}/no-such-folder|--send-turns: no folder"
      "2|--receive-turns,${WORK}/empty|holds no turn file"
      "2|--save-at-turn,0,--save-idle-frame,100000,--save-file,${WORK}/a.sav|half-turn 0 had [0-9]+ idle frames"
      "7|--ai-script0,${WORK}/bad.bsf|stopped on an error:\nScript Error in [^\n]*bad.bsf"
      "3|--ai-script0,${WORK}/loop.bsf,--script-time-limit,1|a script call ran for 1 s without returning")
    string(REPLACE "|" ";" parts "${case}")
    list(GET parts 0 code)
    list(GET parts 1 args)
    list(GET parts 2 says)
    string(REPLACE "," ";" args "${args}")
    expect_code(${code} ${game} ${args})
    if(NOT err MATCHES "${says}")
      message(FATAL_ERROR "${args}: standard error does not say \"${says}\":\n${err}")
    endif()
  endforeach()
  if(EXISTS ${WORK}/a.sav OR EXISTS ${WORK}/b.sav)
    message(FATAL_ERROR "a run that was refused wrote a save")
  endif()
  # A user folder of 268 characters: no path in it fits, and the run says so before anything.
  string(LENGTH "${WORK}/" used)
  math(EXPR pad "268 - ${used}")
  string(REPEAT "d" ${pad} name)
  set(ENV{SALIENT_DOCUMENTS} ${WORK}/${name})
  expect_code(2 ${game})
  if(NOT err MATCHES "cannot use the user folder: [^\n]* is [0-9]+ characters long, and a path may hold at most 259")
    message(FATAL_ERROR "a user folder of 268 characters did not say why it cannot be used:\n${err}")
  endif()
else()
  message(FATAL_ERROR "no case ${CASE}")
endif()
