# One warning set for every target of the project.
function(jx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A module library built from every source file of its folder.
function(jx_module name)
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp
       ${CMAKE_CURRENT_SOURCE_DIR}/${name}/formats/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    jx_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
  endif()
endfunction()

# Link a module to others whether it has sources yet or not.
function(jx_module_link name)
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(${name} PUBLIC ${ARGN})
  endif()
endfunction()

# One GoogleTest executable per module test folder.
function(jx_test_module name)
  file(GLOB_RECURSE _tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*_test.cpp)
  if(NOT _tsrcs)
    return()
  endif()
  add_executable(${name}_tests ${_tsrcs})
  target_link_libraries(${name}_tests PRIVATE jx_test_support app GTest::gtest_main)
  jx_warnings(${name}_tests)
  # g++ 12 warns inside libstdc++ on code of the tests: -Wrestrict in string
  # concatenation at -O3 (GCC bug 105651, fixed in 13), -Wmaybe-uninitialized
  # in <regex> under the sanitizers.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${name}_tests PRIVATE -Wno-restrict
      $<$<BOOL:${JX_SANITIZE}>:-Wno-maybe-uninitialized>)
  endif()
  add_dependencies(${name}_tests jx_convert)
  # Parameterised cases are named by their rows (name generators), not by a
  # dump of the parameter's bytes.
  gtest_discover_tests(${name}_tests DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES LABELS "unit;${name}")
endfunction()

# Links target with the static archive named archive where one is installed
# (include_dirs: its headers), else with the imported target fallback.
function(jx_link_archive_or target archive include_dirs fallback)
  string(MAKE_C_IDENTIFIER "JX_ARCHIVE_${archive}" _var)
  find_library(${_var} NAMES ${archive})
  if(${_var})
    target_include_directories(${target} SYSTEM PUBLIC ${include_dirs})
    target_link_libraries(${target} PUBLIC ${${_var}})
  else()
    target_link_libraries(${target} PUBLIC ${fallback})
  endif()
endfunction()
