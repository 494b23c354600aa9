# Keeps of `files` (a list variable) only those outside the subfolders of `root` that have a CMakeLists.txt of their
# own: such a folder builds its own target, and its parent's glob must not take its files as well.
function(cadence_leave_own_targets files root)
  set(kept)
  foreach(file IN LISTS ${files})
    get_filename_component(folder "${file}" DIRECTORY)
    set(own FALSE)
    while(NOT folder STREQUAL root AND NOT own)
      string(LENGTH "${folder}" length)
      string(LENGTH "${root}" root_length)
      if(length LESS_EQUAL root_length)
        break()
      endif()
      if(EXISTS "${folder}/CMakeLists.txt")
        set(own TRUE)
      endif()
      get_filename_component(folder "${folder}" DIRECTORY)
    endwhile()
    if(NOT own)
      list(APPEND kept "${file}")
    endif()
  endforeach()
  set(${files} "${kept}" PARENT_SCOPE)
endfunction()

# One library per subsystem folder: every .cpp in it and its subfolders (but those with a CMakeLists.txt of their
# own), public headers found from src/.
function(cadence_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  cadence_leave_own_targets(sources "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test binary per subsystem: every .cpp in tests/<dir> (but subfolders with a CMakeLists.txt of their own),
# registered with CTest.
function(cadence_tests name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${dir}/*.cpp")
  cadence_leave_own_targets(sources "${PROJECT_SOURCE_DIR}/tests/${dir}")
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/tests/support")
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE CADENCE_CONTENT_DIR="${CADENCE_CONTENT_DIR}"
                                             CADENCE_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/${dir}/data")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
