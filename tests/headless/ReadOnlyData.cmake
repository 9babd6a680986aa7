# The game runs from an installed, read-only data folder: the runner and the program, each
# playing a battle on a copy of data/, leave every file and folder of the copy as they found
# it, and the models' caches go to the user's cache folder instead. (Run as root, a folder
# without write bits would not stop a write, so the copy is compared before and after.)
# Called by ctest with TOOL (the runner), PROGRAM (salient), SOURCE (the source tree) and WORK
# (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# (Without the model caches an older run may have left beside the models in a checkout: they are
# not part of the data, and a run would read them rather than make its own.)
file(COPY ${SOURCE}/data DESTINATION ${WORK} REGEX "\\.[Ss][45][Ff]$" EXCLUDE)
set(data ${WORK}/data)
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(ENV{XDG_CACHE_HOME} ${WORK}/cache)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{LIBGL_ALWAYS_SOFTWARE} 1)

# Every path of the copy with its size and time.
function(snapshot out)
  file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE ${data} ${data}/*)
  list(SORT paths)
  set(lines "")
  foreach(path IN LISTS paths)
    file(TIMESTAMP ${data}/${path} time "%Y-%m-%dT%H:%M:%S" UTC)
    if(IS_DIRECTORY ${data}/${path})
      string(APPEND lines "${path}/ ${time}\n")
    else()
      file(SIZE ${data}/${path} size)
      string(APPEND lines "${path} ${size} ${time}\n")
    endif()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

snapshot(before)
execute_process(
  COMMAND ${TOOL} --data ${data} --campaign CAMPAIGNS/SAMPLES --scenario DUEL --seed 1 --ai-sides 3
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the runner ended with ${code}:\n${errors}")
endif()
execute_process(
  COMMAND ${PROGRAM} --unwatched --battle SAMPLES/DUEL --ai-sides 3 --seed 1 --digest ${WORK}/program.txt
  WORKING_DIRECTORY ${data}
  OUTPUT_QUIET ERROR_VARIABLE errors RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT EXISTS ${WORK}/program.txt)
  message(FATAL_ERROR "the program ended with ${code} and no digest:\n${errors}")
endif()
snapshot(after)
if(NOT before STREQUAL after)
  file(WRITE ${WORK}/before.txt "${before}")
  file(WRITE ${WORK}/after.txt "${after}")
  execute_process(COMMAND diff ${WORK}/before.txt ${WORK}/after.txt OUTPUT_VARIABLE changes)
  message(FATAL_ERROR "a run changed the data folder:\n${changes}")
endif()
file(GLOB_RECURSE caches ${WORK}/cache/salient/models/*.S4F)
if(NOT caches)
  message(FATAL_ERROR "the battle's models left no cache in the user's cache folder ${WORK}/cache")
endif()
