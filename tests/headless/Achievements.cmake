# The runner keeps the player's record of achievements (--achievements NAME) as the results
# screen does. Called by ctest with TOOL (the runner), SOURCE (the source tree) and WORK (a
# scratch folder). The fixture scenario ACHSTARS lies in a campaign of the scratch user folder
# and has four achievements: FIRST and LATE are met, NEVER is not, DECIDED once the battle has
# a winner; the record already holds LATE (in other letter case) and a key of another scenario.
#   - after the battle the record holds its old keys, FIRST and DECIDED once, with the scenario
#     named by "::" for the Documents folder; a second run adds nothing
#   - a record name that is not a plain file name, or the option beside a run of more than one
#     battle, is a bad option (2); a record that cannot be written ends with 5 and says so
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(OVERLAY achievements)
include(${CMAKE_CURRENT_LIST_DIR}/FixtureCampaign.cmake)
set(user "${WORK}/documents/My Games/Salient")
file(COPY ${CAMPAIGN}/ DESTINATION "${user}/CAMPAIGNS/FIXTURE")
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
set(scenario "::/My Games/Salient/CAMPAIGNS/FIXTURE/SCENARIOS/ACHSTARS.RKM")
set(other "CAMPAIGNS/ASTERVALLEY/SCENARIOS/RIDGE.RKM#ACHIEVEMENT_FIRST")
file(WRITE "${user}/SAVES/REC.ach" "ACH ${other}\nACH ::/my games/salient/campaigns/fixture/scenarios/achstars.rkm#achievement_late\n")
set(run --data ${SOURCE}/data --campaign "${user}/CAMPAIGNS/FIXTURE" --scenario ACHSTARS --ai-sides 3)

include(${CMAKE_CURRENT_LIST_DIR}/ExpectCode.cmake)

set(expected "ACH ${other}\nACH ::/my games/salient/campaigns/fixture/scenarios/achstars.rkm#achievement_late\nACH ${scenario}#ACHIEVEMENT_FIRST\nACH ${scenario}#ACHIEVEMENT_DECIDED\n")
foreach(pass first second)
  expect_code(0 ${run} --achievements REC)
  if(NOT out MATCHES "winner 1")
    message(FATAL_ERROR "the ${pass} battle did not end with side 1 holding:\n${out}")
  endif()
  file(READ "${user}/SAVES/REC.ach" record)
  if(NOT record STREQUAL expected)
    message(FATAL_ERROR "after the ${pass} battle the record holds\n${record}\nnot\n${expected}")
  endif()
endforeach()

expect_code(2 --data ${SOURCE}/data --campaign-run CAMPAIGNS/SAMPLES --achievements REC)
expect_code(2 ${run} --achievements ../REC)
if(NOT err MATCHES "achievement record name")
  message(FATAL_ERROR "a bad record name is not told: ${err}")
endif()
file(MAKE_DIRECTORY "${user}/SAVES/STUCK.ach/inside")
expect_code(5 ${run} --achievements STUCK)
if(NOT err MATCHES "achievement record STUCK could not be written")
  message(FATAL_ERROR "a record that could not be written is not told: ${err}")
endif()
