# Lays out the fixture campaign in ${WORK}/campaign and sets CAMPAIGN to it: the campaign of
# tests/headless/fixtures, the files of OVERLAY (a folder there) laid over it, and the
# Crossing's map of data/ under the name of every scenario script the result holds. Included
# by the scripts that play a fixture battle, with SOURCE (the source tree) and WORK set.
file(COPY ${SOURCE}/tests/headless/fixtures/campaign DESTINATION ${WORK})
if(OVERLAY)
  # Not file(COPY): it skips a file whose copy has the same time stamp, as a fresh checkout
  # gives the overlay and the campaign it overlays.
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy_directory ${SOURCE}/tests/headless/fixtures/${OVERLAY}
                  ${WORK}/campaign)
endif()
file(GLOB fixture_scenarios RELATIVE ${WORK}/campaign/SCENARIOS ${WORK}/campaign/SCENARIOS/*.BSF)
foreach(script IN LISTS fixture_scenarios)
  string(REGEX REPLACE "\\.BSF$" ".RKM" map "${script}")
  configure_file(${SOURCE}/data/CAMPAIGNS/ASTERVALLEY/SCENARIOS/CROSSING.RKM ${WORK}/campaign/SCENARIOS/${map} COPYONLY)
endforeach()
set(CAMPAIGN ${WORK}/campaign)
