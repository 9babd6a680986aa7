# A test program's tests run a few to a process, for the sanitizer tree: there a process takes
# about half a second to start, longer than most tests run. Its ctest entries are made when
# ctest starts (as gtest_discover_tests' PRE_TEST mode does), from the program's own list:
# `salient_gtest_shards(program [TEST_PREFIX p] [TEST_FILTER f] [ENVIRONMENT a=b...])`.
# tests/GTestShardEntries.cmake says how the tests are grouped.
function(salient_gtest_shards target)
  cmake_parse_arguments(PARSE_ARGV 1 shard "" "TEST_PREFIX;TEST_FILTER" "ENVIRONMENT")
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${shard_TEST_PREFIX}${target}_shards.cmake")
  # Brackets keep the values as they are; the program's path is only known at generation.
  set(content "set(shard_program [==[$<TARGET_FILE:${target}>]==])\n")
  string(APPEND content "set(shard_name [==[${target}]==])\n")
  string(APPEND content "set(shard_prefix [==[${shard_TEST_PREFIX}]==])\n")
  string(APPEND content "set(shard_filter [==[${shard_TEST_FILTER}]==])\n")
  string(APPEND content "set(shard_environment [==[${shard_ENVIRONMENT}]==])\n")
  string(APPEND content "set(shard_folder [==[${PROJECT_SOURCE_DIR}]==])\n")
  string(APPEND content "set(shard_list [==[${CMAKE_CURRENT_BINARY_DIR}/${shard_TEST_PREFIX}${target}_list.txt]==])\n")
  string(APPEND content "include([==[${PROJECT_SOURCE_DIR}/tests/GTestShardEntries.cmake]==])\n")
  file(GENERATE OUTPUT "${script}" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
