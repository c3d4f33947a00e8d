# Helpers shared by every folder's CMakeLists.

# gl_add_subdirs(<dir>...): add each folder that has a CMakeLists.txt, so a layer can
# land without editing the folders around it.
function(gl_add_subdirs)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# gl_add_test(<name> SOURCES <files>... LIBS <targets>...): one GoogleTest binary per
# source folder; its cases are registered with ctest one by one and run offscreen. Leak detection
# is switched off in the test main itself (an ENVIRONMENT list here would be split by ctest), and the
# test main goes offscreen by itself, so listing the cases needs no environment either.
# Parameterised cases keep GoogleTest's own names (index or generated name): a printed parameter
# value can be a memory dump that differs from run to run. A sanitizer build starts slowly, hence the
# longer wait for the list.
function(gl_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE gl_test_main ${T_LIBS} GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    NO_PRETTY_VALUES
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
