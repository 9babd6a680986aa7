# Read by ctest after the shell's tests are found, one entry a test: the tests of
# WindowTests.cmake get their label and their time.
include("${CMAKE_CURRENT_LIST_DIR}/WindowTests.cmake")
foreach(window_test IN LISTS salient_window_tests)
  set_tests_properties("${window_test}" PROPERTIES LABELS window)
endforeach()
foreach(long_test IN LISTS salient_long_tests)
  set_tests_properties("${long_test}" PROPERTIES TIMEOUT 900)
endforeach()
