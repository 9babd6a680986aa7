# A battle started by the program itself (`salient --battle`, offscreen, the computer on both
# sides) writes the digest the headless runner prints for the same scenario and seed, line for
# line, the hash of the battle's final state included: the game object's loop, its seams and
# its plug-ins change nothing the battle decides or keeps. The program looks at the battle
# through the game's camera, whose steps the battle waits on: the runner plays with the same
# camera (--view camera).
# Called by ctest with TOOL (the runner), PROGRAM (salient), SOURCE (the source tree), WORK (a
# scratch folder), CAMPAIGN (a folder of data/CAMPAIGNS), SCENARIO and SEED.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
# The smallest screen the game allows: every frame is drawn in software, and the battle's own
# camera works at a fixed size whatever the window's.
file(WRITE "${WORK}/documents/My Games/Salient/OPTIONS.TXT" "RezX 640\nRezY 480\nFirstRun 1\n")
execute_process(
  COMMAND ${TOOL} --data ${SOURCE}/data --campaign CAMPAIGNS/${CAMPAIGN} --scenario ${SCENARIO} --seed ${SEED}
          --ai-sides 3 --view camera
  OUTPUT_VARIABLE runner RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the runner ended with ${code}:\n${runner}")
endif()
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
execute_process(
  COMMAND ${PROGRAM} --battle ${CAMPAIGN}/${SCENARIO} --ai-sides 3 --seed ${SEED} --digest ${WORK}/program.txt
  WORKING_DIRECTORY ${SOURCE}/data
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK}/program.txt)
  message(FATAL_ERROR "the program ended with ${code} and no digest:\n${errors}")
endif()
file(READ ${WORK}/program.txt program)
if(NOT program MATCHES "\nwinner [01]\nstate [0-9a-f]+\n$")
  message(FATAL_ERROR "the program's digest has no winner: ${WORK}/program.txt")
endif()
if(NOT program STREQUAL runner)
  file(WRITE ${WORK}/runner.txt "${runner}")
  message(FATAL_ERROR "the program's digest differs from the runner's: ${WORK}/program.txt and runner.txt")
endif()
