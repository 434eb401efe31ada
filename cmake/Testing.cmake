# GoogleTest: Debian's libgtest-dev natively; for the Windows build, the sources
# of Debian's googletest package, compiled with the cross compiler.
if(CMAKE_CROSSCOMPILING)
  set(QUORBEL_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for cross builds")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # GoogleTest's own targets (it defines GTest::gtest and GTest::gtest_main).
  add_subdirectory(${QUORBEL_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # GoogleTest's own code is not held to our warning flags.
  foreach(_t gtest gtest_main)
    target_compile_options(${_t} PRIVATE -w)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)
# Every Wine start of the build shares one private prefix.
set(QUORBEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# What every test runs in: its scratch folders under the build's test-tmp,
# and under Wine the build's prefix.
set(QUORBEL_TEST_ENVIRONMENT QUORBEL_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp)
if(CMAKE_CROSSCOMPILING)
  list(APPEND QUORBEL_TEST_ENVIRONMENT QUORBEL_WINEPREFIX=${QUORBEL_WINEPREFIX})
endif()

# quorbel_test_environment(TEST...): the tests run in that environment, and
# under Wine after the prefix is made.
function(quorbel_test_environment)
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "${QUORBEL_TEST_ENVIRONMENT}")
  if(CMAKE_CROSSCOMPILING)
    set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  endif()
endfunction()

# quorbel_add_test(name SOURCES... [LIBS ...]): one GoogleTest binary.
# Natively every test case is its own CTest test; under Wine a whole binary is
# one CTest test, since every Wine start costs about a second.
function(quorbel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} quorbel_test_support GTest::gtest GTest::gtest_main)
  # Tests that limit a child's memory do it another way under the address
  # sanitizer, whose allocator reports the failure itself.
  if(QUORBEL_SANITIZE)
    target_compile_definitions(${name} PRIVATE QUORBEL_ADDRESS_SANITIZER)
  endif()
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    quorbel_test_environment(${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "${QUORBEL_TEST_ENVIRONMENT}")
  endif()
endfunction()
