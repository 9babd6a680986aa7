# A user folder named by a relative SALIENT_DOCUMENTS is the one beside where the runner was
# started, not one inside --data (the run works inside the data folder). Called by ctest with
# TOOL (the runner), SOURCE (the source tree) and WORK (a scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} documents)
execute_process(
  COMMAND ${TOOL} --data ${SOURCE}/data --campaign CAMPAIGNS/SAMPLES --scenario DUEL --seed 7 --ai-sides 3
          --max-turns 1
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE digest ERROR_VARIABLE err RESULT_VARIABLE code)
if(EXISTS "${SOURCE}/data/documents")
  file(REMOVE_RECURSE "${SOURCE}/data/documents")
  message(FATAL_ERROR "the run made its user folder inside the data folder: ${err}")
endif()
if(NOT EXISTS "${WORK}/documents/My Games/Salient/error.log")
  message(FATAL_ERROR "the run left no log in ${WORK}/documents (exit ${code}): ${err}")
endif()
