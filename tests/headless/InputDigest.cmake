# A battle the program plays with side 0's orders clicked through its window (--input-file,
# offscreen at 1024 x 768) and the computer on side 1 writes the digest the headless runner
# prints for the same controller file, seed and sides with the game's camera and the frames
# the clicks take (--input-frames), byte for byte; the seed guard stays silent.
# Called by ctest with TOOL (the runner), PROGRAM (salient), SOURCE (the source tree), WORK (a
# scratch folder), CAMPAIGN (a folder of data/CAMPAIGNS), SCENARIO, SEED, CONTROLLER (a file
# of tests/headless/controllers) and FRAMES (the frames an order's clicks take).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
file(WRITE "${WORK}/documents/My Games/Salient/OPTIONS.TXT" "RezX 1024\nRezY 768\nFirstRun 1\n")
# A player who has seen every tutorial popup (one byte an entry): none covers the map.
string(ASCII 1 seen)
string(REPEAT "${seen}" 64 tutorial)
file(WRITE "${WORK}/documents/My Games/Salient/TUT.INF" "${tutorial}")
set(controller ${SOURCE}/tests/headless/controllers/${CONTROLLER})
execute_process(
  COMMAND ${TOOL} --data ${SOURCE}/data --campaign CAMPAIGNS/${CAMPAIGN} --scenario ${SCENARIO} --seed ${SEED}
          --ai-sides 2 --controller0 script:${controller} --view camera --input-frames ${FRAMES}
  OUTPUT_VARIABLE runner RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the runner ended with ${code}:\n${runner}")
endif()
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
execute_process(
  COMMAND ${PROGRAM} --battle ${CAMPAIGN}/${SCENARIO} --ai-sides 2 --seed ${SEED} --input-file ${controller}
          --digest ${WORK}/program.txt
  WORKING_DIRECTORY ${SOURCE}/data
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK}/program.txt)
  message(FATAL_ERROR "the program ended with ${code} and no digest:\n${errors}")
endif()
file(READ ${WORK}/program.txt program)
if(NOT program MATCHES "\nwinner [01]\nstate [0-9a-f]+\n$" OR program MATCHES "seed guard")
  message(FATAL_ERROR "the program's digest has no winner or a warning of the seed guard: ${WORK}/program.txt")
endif()
if(NOT program STREQUAL runner)
  file(WRITE ${WORK}/runner.txt "${runner}")
  message(FATAL_ERROR "the program's digest differs from the runner's: ${WORK}/program.txt and runner.txt")
endif()
