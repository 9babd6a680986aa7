# The sources of `target` that lie in `folder` leave it.
function(salient_drop_folder_sources target folder)
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs EXCLUDE REGEX "/${folder}/")
  set_property(TARGET ${target} PROPERTY SOURCES ${srcs})
endfunction()

# A folder inside another target's folder is a target of its own (the OpenGL backend inside
# platform/gfx, its tests inside tests/platform): its sources leave the outer target, which
# stays free of its links. `kind` keeps libraries and test programs apart.
function(salient_claim_folder kind name folder)
  get_property(known GLOBAL PROPERTY SALIENT_${kind}_FOLDERS)
  foreach(entry IN LISTS known)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 outer_name)
    list(GET pair 1 outer_folder)
    string(FIND "${folder}/" "${outer_folder}/" at)
    if(at EQUAL 0)
      salient_drop_folder_sources(${outer_name} ${folder})
    endif()
    # A folder whose sub-folder was claimed first (a library below its parent's) gives it up too.
    string(FIND "${outer_folder}/" "${folder}/" inner_at)
    if(inner_at EQUAL 0)
      salient_drop_folder_sources(${name} ${outer_folder})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY SALIENT_${kind}_FOLDERS "${name}=${folder}")
endfunction()

# Eight files to a translation unit when `option` is on: the headers and the templates they
# instantiate are compiled once for the batch.
function(salient_unity target option)
  if(${option})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      # GCC takes the batch's files for headers and warns of classes that hold a member of a
      # type from a file's anonymous namespace.
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# One library per folder of src/. Sources are picked up by folder so that adding a file
# needs no edit here; a file named main.cpp is never part of a library.
function(salient_library name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.c)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(SALIENT_REACH_CHECK)
    # A section to each function and datum, so that the program's second link (salient_reach)
    # can drop what main cannot reach.
    target_compile_options(${name} PRIVATE -ffunction-sections -fdata-sections)
  endif()
  salient_unity(${name} SALIENT_UNITY)
  if(ARGN)
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
  salient_claim_folder(LIBRARY ${name} ${folder})
  set_property(GLOBAL APPEND PROPERTY SALIENT_LIBRARIES ${name})
endfunction()

# One test program per folder of tests/, linked with the shared test support.
function(salient_tests folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "test_${folder}")
  add_executable(${tname} ${srcs})
  target_link_libraries(${tname} PRIVATE salient_testsupport ${ARGN} GTest::gtest_main GTest::gmock)
  target_include_directories(${tname} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  salient_unity(${tname} SALIENT_UNITY_TESTS)
  salient_claim_folder(TESTS ${tname} ${folder})
  set(environment "SALIENT_SOURCE_DIR=${PROJECT_SOURCE_DIR};SALIENT_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;LIBGL_ALWAYS_SOFTWARE=1")
  if(SALIENT_TEST_SHARDS)
    # A few tests to a process (tests/GTestShards.cmake).
    salient_gtest_shards(${tname} ENVIRONMENT "${environment}")
  else()
    gtest_discover_tests(${tname}
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "${environment}")
  endif()
endfunction()
