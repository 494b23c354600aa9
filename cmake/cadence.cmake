# One library per subsystem folder: every .cpp in it and its subfolders, public headers found from src/.
function(cadence_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test binary per subsystem: every .cpp in tests/<dir>, registered with CTest. GAME: the binary registers
# every module's types before its first test, as the game does. DATA <dir>: test data from tests/<dir>/data.
function(cadence_tests name dir)
  cmake_parse_arguments(PARSE_ARGV 2 T "GAME" "DATA" "")
  if(NOT T_DATA)
    set(T_DATA ${dir})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp")
  if(T_GAME)
    list(APPEND sources "${PROJECT_SOURCE_DIR}/tests/support/game_types_environment.cpp")
    list(APPEND T_UNPARSED_ARGUMENTS cadence_game)
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tests/support")
  target_link_libraries(${name} PRIVATE ${T_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE CADENCE_CONTENT_DIR="${CADENCE_CONTENT_DIR}"
                                             CADENCE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/${T_DATA}/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
