# The layering check fails on the fixture house, naming each include that climbs and each
# library outside the shell that reaches SDL, and no other.
#   cmake -DCHECK=layering_check.cmake -DFIXTURE=fixture -P layering_fixture_test.cmake
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(result EQUAL 0)
  message(FATAL_ERROR "the layering check passed a house that climbs")
endif()
string(REGEX MATCHALL "src/[^\n]*which [^\n]*" reported "${out}")
set(expected
  "src/high/High.h: includes \"high/screens/Screen.h\" of salient_screens, which salient_high does not stand on"
  "src/low/Low.h: includes \"high/High.h\" of salient_high, which salient_low does not stand on")
list(SORT reported)
if(NOT reported STREQUAL expected)
  message(FATAL_ERROR "expected the two climbs and nothing else")
endif()
string(REGEX MATCHALL "[^\n]*links SDL[^\n]*" windowed "${out}")
if(NOT windowed STREQUAL "salient_screens reaches salient_platform_win, which links SDL: only the shell may")
  message(FATAL_ERROR "expected the screens' reach of the window and nothing else")
endif()
if(NOT out MATCHES "2 includes climb the house \\(4 files checked\\)")
  message(FATAL_ERROR "expected four files checked")
endif()
