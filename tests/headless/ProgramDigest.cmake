# A battle started by the program itself (`salient --battle`, offscreen) writes the digest the
# headless runner prints for the same scenario, seed and sides, line for line, the hash of the
# battle's final state included: the game object's loop, its seams and its plug-ins change
# nothing the battle decides or keeps. The program looks at the battle through the game's
# camera, whose steps the battle waits on: the runner plays with the same camera (--view camera).
# Without CONTROLLER the computer plays both sides. With CONTROLLER (a file of
# tests/headless/controllers) side 0's orders are clicked through the window against the
# computer, from the force screen through the results to the main menu, and the runner plays
# the file with the frames the clicks take (FRAMES): the digest must hold the request of the
# results' OK, the seed guard must stay silent, and the picture of the results (F2) is kept in
# WORK as results.tga and must not be blank.
# With FORCE as well (a force file of tests/headless/controllers) the player buys and sells its
# lines on the force screen with left and right clicks before Done, and the runner buys
# RUNNER_FORCE with --force: the same force reached another way gives the same battle.
# Called by ctest with TOOL (the runner), PROGRAM (salient), SOURCE (the source tree), WORK (a
# scratch folder), CAMPAIGN (a folder of data/CAMPAIGNS), SCENARIO, SEED and, for a player at
# the window, CONTROLLER and FRAMES, and FORCE and RUNNER_FORCE.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(user "${WORK}/documents/My Games/Salient")
if(CONTROLLER)
  set(controller ${SOURCE}/tests/headless/controllers/${CONTROLLER})
  set(sides 2)
  set(runner_input --controller0 script:${controller} --input-frames ${FRAMES})
  set(program_input --input-file ${controller})
  if(FORCE)
    list(APPEND runner_input --force ${SOURCE}/tests/headless/controllers/${RUNNER_FORCE})
    list(APPEND program_input --force ${SOURCE}/tests/headless/controllers/${FORCE})
  endif()
  # The clicks aim at a 1024 x 768 screen; a player who has seen every tutorial popup (one byte
  # an entry): none covers the map.
  file(WRITE "${user}/OPTIONS.TXT" "RezX 1024\nRezY 768\nFirstRun 1\n")
  string(ASCII 1 seen)
  string(REPEAT "${seen}" 64 tutorial)
  file(WRITE "${user}/TUT.INF" "${tutorial}")
else()
  set(sides 3)
  # The smallest screen the game allows: every frame is drawn in software, and the battle's own
  # camera works at a fixed size whatever the window's.
  file(WRITE "${user}/OPTIONS.TXT" "RezX 640\nRezY 480\nFirstRun 1\n")
endif()
execute_process(
  COMMAND ${TOOL} --data ${SOURCE}/data --campaign CAMPAIGNS/${CAMPAIGN} --scenario ${SCENARIO} --seed ${SEED}
          --ai-sides ${sides} --view camera ${runner_input}
  OUTPUT_VARIABLE runner RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the runner ended with ${code}:\n${runner}")
endif()
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)
# Nobody looks at the window (--unwatched): only the results' picture is put on the screen,
# though every frame runs whole.
execute_process(
  COMMAND ${PROGRAM} --unwatched --battle ${CAMPAIGN}/${SCENARIO} --ai-sides ${sides} --seed ${SEED} ${program_input}
          --digest ${WORK}/program.txt
  WORKING_DIRECTORY ${SOURCE}/data
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK}/program.txt)
  message(FATAL_ERROR "the program ended with ${code} and no digest:\n${errors}")
endif()
file(READ ${WORK}/program.txt program)
if(NOT program MATCHES "\nrequest [12]\nwinner [01]\nstate [0-9a-f]+\n$" OR program MATCHES "seed guard")
  message(FATAL_ERROR "the program's digest has no request and winner, or a warning of the seed guard: "
                      "${WORK}/program.txt")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/SameDigests.cmake)
require_same_digests("${program}" "${runner}")
if(NOT CONTROLLER)
  return()
endif()

# The picture of the results: the screen's rows, numbers and stars, not one colour. Rows spread
# over the picture are read (an uncompressed TGA: an 18-byte header, then the pixels).
file(GLOB pictures "${user}/SCREENS/*.tga")
list(LENGTH pictures count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "the results were pictured ${count} times, not once: ${user}/SCREENS")
endif()
file(COPY_FILE ${pictures} ${WORK}/results.tga)
file(READ ${WORK}/results.tga header HEX LIMIT 18)
string(SUBSTRING "${header}" 24 4 width)
string(SUBSTRING "${header}" 32 2 depth)
# Little-endian width, bits per pixel.
string(SUBSTRING "${width}" 0 2 low)
string(SUBSTRING "${width}" 2 2 high)
math(EXPR row_bytes "(0x${high} * 256 + 0x${low}) * 0x${depth} / 8")
math(EXPR pixel_hex "0x${depth} / 4")
string(REPEAT "[0-9a-f]" ${pixel_hex} pixel)
file(SIZE ${WORK}/results.tga size)
set(colours "")
foreach(part RANGE 1 8)
  math(EXPR offset "18 + (${size} - 18) * ${part} / 9 / ${row_bytes} * ${row_bytes}")
  file(READ ${WORK}/results.tga row HEX OFFSET ${offset} LIMIT ${row_bytes})
  string(REGEX MATCHALL "${pixel}" pixels "${row}")
  list(APPEND colours ${pixels})
  list(REMOVE_DUPLICATES colours)
endforeach()
list(LENGTH colours count)
if(count LESS 16)
  message(FATAL_ERROR "the picture of the results holds ${count} colours: a blank screen? ${WORK}/results.tga")
endif()
