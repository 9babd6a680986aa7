# Read by ctest when it starts (tests/GTestShards.cmake writes the variables): the ctest entries
# of one test program whose tests run a few to a process. The program's list of tests is asked
# again only when the program is newer than the list kept.
#
# Eight tests to an entry, in the program's order: the start of a process is paid once for
# eight, and an entry ends well inside its time however slow its tests. Each entry is named after its program, its number
# and the first and last suites it runs; the program's output names every test it runs and
# every one that fails, and each test starts with an empty Documents folder
# (tests/support/TestEnvironment.cpp). The tests tests/shell/WindowTests.cmake names run
# alone, under their own names, with their label and time.
set(shard_size 8)

if(NOT EXISTS "${shard_program}")
  add_test("${shard_prefix}${shard_name}_NOT_BUILT" "${shard_name}_NOT_BUILT")
  return()
endif()
if(NOT EXISTS "${shard_list}" OR "${shard_program}" IS_NEWER_THAN "${shard_list}")
  set(listing_arguments --gtest_list_tests)
  if(shard_filter)
    list(APPEND listing_arguments "--gtest_filter=${shard_filter}")
  endif()
  execute_process(COMMAND "${shard_program}" ${listing_arguments} WORKING_DIRECTORY "${shard_folder}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listed TIMEOUT 120)
  if(NOT listed EQUAL 0)
    message(FATAL_ERROR "${shard_program} did not list its tests (${listed}):\n${listing}\n${listing_errors}")
  endif()
  # One full test name a line: "Suite.Name".
  set(names "")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # A parameterised test's line ends with a comment on its parameter.
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([^ ].*\\.)$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(line MATCHES "^  ([^ ]+)$" AND suite)
      string(APPEND names "${suite}${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  file(WRITE "${shard_list}" "${names}")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/shell/WindowTests.cmake")
file(STRINGS "${shard_list}" names)

set(properties WORKING_DIRECTORY "${shard_folder}" ENVIRONMENT "${shard_environment}")
set(group "")
set(group_count 0)
set(entry 0)
# The entry of the tests gathered so far.
macro(shard_flush)
  if(group_count GREATER 0)
    list(GET group 0 first)
    list(GET group -1 last)
    string(REGEX REPLACE "\\..*$" "" first "${first}")
    string(REGEX REPLACE "\\..*$" "" last "${last}")
    math(EXPR entry "${entry} + 1")
    string(LENGTH "${entry}" digits)
    set(number "${entry}")
    if(digits EQUAL 1)
      set(number "0${entry}")
    endif()
    set(title "${shard_prefix}${shard_name}/${number}:${first}")
    if(NOT first STREQUAL last)
      string(APPEND title "..${last}")
    endif()
    list(JOIN group ":" filter)
    add_test("${title}" "${shard_program}" "--gtest_filter=${filter}")
    # Eight tests get the time a test alone had twice over and more.
    set_tests_properties("${title}" PROPERTIES ${properties} TIMEOUT 900)
    set(group "")
    set(group_count 0)
  endif()
endmacro()

foreach(name IN LISTS names)
  # (ctest reads this file under the oldest policies: no if(IN_LIST).)
  list(FIND salient_window_tests "${name}" window)
  list(FIND salient_long_tests "${name}" long)
  if(window GREATER -1 OR long GREATER -1)
    add_test("${shard_prefix}${name}" "${shard_program}" "--gtest_filter=${name}")
    set_tests_properties("${shard_prefix}${name}" PROPERTIES ${properties} SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
    if(window GREATER -1)
      set_tests_properties("${shard_prefix}${name}" PROPERTIES LABELS window)
    endif()
    if(long GREATER -1)
      set_tests_properties("${shard_prefix}${name}" PROPERTIES TIMEOUT 900)
    endif()
    continue()
  endif()
  list(APPEND group "${name}")
  math(EXPR group_count "${group_count} + 1")
  if(group_count EQUAL shard_size)
    shard_flush()
  endif()
endforeach()
shard_flush()
