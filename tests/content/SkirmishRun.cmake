# Plays a skirmish of the core data computer against computer twice with the headless runner
# (--skirmish) and compares the digests byte for byte. Called by ctest with TOOL (the runner),
# SOURCE (the source tree), WORK (a scratch folder), PRESET (map and force size, 0 to 4), STYLE,
# SELECT (the force selection), SEED and, optionally, FORCE (a --force file of
# tests/content/fixtures bought for side 0) and MATCH (a regular expression the digest must
# match). The battle must reach its winner within its turn limit and the log hold no warning.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{SALIENT_DOCUMENTS} ${WORK}/documents)
math(EXPR type "${PRESET} % 3")
math(EXPR custom "${SEED} % 2")
set(keys "{\"skType\":${type},\"skMSz\":${PRESET},\"skSt\":\"${STYLE}\",\"skScen\":0,\"skFSz\":${PRESET},")
string(APPEND keys "\"skFSel\":${SELECT},\"skDate\":746,\"skTLim\":12,\"skRein\":false,\"skSwap\":false,")
string(APPEND keys "\"skCTyp\":0,\"skCamp\":\"||SKIRMISH\",\"skCust\":${custom}}")
file(WRITE ${WORK}/skirmish.json "${keys}")
# Both sides' turns up to the preset's turn limit, and the half-turn before the first.
math(EXPR turns "2 * (10 + 2 * ${PRESET}) + 2")
set(args --data ${SOURCE}/data --skirmish ${WORK}/skirmish.json --seed ${SEED} --ai-sides 3 --max-turns ${turns})
if(FORCE)
  list(APPEND args --force ${SOURCE}/tests/content/fixtures/${FORCE})
endif()
foreach(run 1 2)
  execute_process(COMMAND ${TOOL} ${args} OUTPUT_VARIABLE digest${run} ERROR_VARIABLE errors${run}
                  RESULT_VARIABLE code${run})
  if(NOT code${run} EQUAL 0)
    message(FATAL_ERROR "run ${run} ended with ${code${run}}:\n${errors${run}}\n${digest${run}}")
  endif()
endforeach()
include(${SOURCE}/tests/headless/SameDigests.cmake)
require_same_digests("${digest1}" "${digest2}")
if(NOT digest1 MATCHES "\nwinner [01]\nstate [0-9a-f]+\n$")
  message(FATAL_ERROR "the skirmish has no winner:\n${digest1}")
endif()
if(NOT errors1 MATCHES " 0 warning lines")
  message(FATAL_ERROR "the skirmish warned:\n${errors1}")
endif()
if(digest1 MATCHES "seed guard|refused")
  message(FATAL_ERROR "a hook drew from the synchronised generator, or an order was refused:\n${digest1}")
endif()
if(MATCH AND NOT digest1 MATCHES "${MATCH}")
  message(FATAL_ERROR "the digest does not match ${MATCH}:\n${digest1}")
endif()
