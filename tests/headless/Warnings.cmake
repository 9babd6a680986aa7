# A scenario of data/ played computer against computer leaves no warning in the run's error.log
# but those of the allow-list below. The log is the runner's, in the user folder, which points
# into WORK. Called by ctest with TOOL (the runner), SOURCE (the source tree), WORK (a scratch
# folder), CAMPAIGN and SCENARIO (a scenario of data/) and TURNS (the half-turns allowed).
file(REMOVE_RECURSE ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(log "${WORK}/documents/My Games/Salient/error.log")

# Warnings that content still to come takes away; each goes when what its comment names is done.
set(allowed
    # The runner's seams read no animation lengths (CORE/ANIM holds the art): gone when the
    # battle registers its ANIM meshes.
    "Could not find animation (EXPLOSION|SMOKE_SCREEN)\\.")

execute_process(
  COMMAND ${TOOL} --data ${SOURCE}/data --campaign ${CAMPAIGN} --scenario ${SCENARIO} --seed 7 --ai-sides 3
          --max-turns ${TURNS}
  OUTPUT_VARIABLE digest ERROR_VARIABLE err RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the battle ended with ${code}:\n${digest}\n${err}")
endif()
if(NOT EXISTS "${log}")
  message(FATAL_ERROR "the run left no log at ${log}: ${err}")
endif()
file(STRINGS "${log}" warnings REGEX "WARNING")
set(left "")
foreach(line IN LISTS warnings)
  set(known FALSE)
  foreach(pattern IN LISTS allowed)
    if(line MATCHES "${pattern}")
      set(known TRUE)
    endif()
  endforeach()
  if(NOT known)
    string(APPEND left "${line}\n")
  endif()
endforeach()
if(left)
  message(FATAL_ERROR "warnings outside the allow-list in ${log}:\n${left}")
endif()
list(LENGTH warnings count)
if(NOT err MATCHES "battle_headless: ${count} warning lines in ")
  message(FATAL_ERROR "the runner did not tell the ${count} warning lines of its log: ${err}")
endif()
