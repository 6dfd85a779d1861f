# Test executables, their ctest labels and the fuzz targets.
#
# sonivex_add_gtest(NAME [NO_QT] UNIT files... TOOL files... GUI files... [SIMD suites...]
#                   LIBS ...)
# One GoogleTest executable per subsystem, run through ctest. Its main (tests/support) points
# HOME and the XDG folders at a fresh temporary folder and, unless NO_QT, runs a QApplication
# offscreen. Every test gets one ctest label from the group its file is listed in:
#   unit  quick tests in process
#   tool  tests that run lame, mpg123, sox, twolame, a PulseAudio server, an install or the
#         program as a child process
#   gui   tests of widgets and windows
# A file listed under both TOOL and GUI gives its tests both labels. The suites of each file
# are read from its TEST(...) lines at configuration. The suites named after SIMD are run once
# more on each forced vector path of the decoder library (QUAVEX_SIMD), prefixed
# "simd-<path>." and labelled simd; the plain registration runs on the best path of the machine.
function(sonivex_add_gtest name)
  cmake_parse_arguments(T "NO_QT" "" "UNIT;TOOL;GUI;SIMD;LIBS;SOURCES" ${ARGN})
  if(T_SOURCES)
    message(FATAL_ERROR "sonivex_add_gtest(${name}): list the test files under UNIT, TOOL or GUI "
      "(cmake/Tests.cmake says which), not SOURCES")
  endif()
  add_executable(${name} ${T_UNIT} ${T_TOOL} ${T_GUI})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_NO_QT)
    target_link_libraries(${name} PRIVATE sonivex_test_main ${T_LIBS})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  else()
    target_link_libraries(${name} PRIVATE sonivex_test_qt ${T_LIBS})
    # Qt's test library defines these per folder (for QFINDTESTDATA, unused here); differing
    # from the test executable that compiled it, they would keep gcc from using the shared
    # precompiled header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE -UQT_TESTCASE_BUILDDIR -UQT_TESTCASE_SOURCEDIR)
    endif()
    sonivex_precompiled(${name} tests)
  endif()
  target_compile_definitions(${name} PRIVATE
    SONIVEX_BUILD_DIR="${CMAKE_BINARY_DIR}"
    SONIVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

  # The labels of each suite (the union over the files that hold it).
  set(suites "")
  foreach(group UNIT TOOL GUI)
    string(TOLOWER ${group} label)
    foreach(file ${T_${group}})
      _sonivex_suites_of(${file} found)
      foreach(suite ${found})
        list(APPEND suites ${suite})
        list(APPEND labels_${suite} ${label})
      endforeach()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)

  # One registration per set of labels: the tool and gui suites by name, then all others.
  # The labels are set by a script ctest reads after the discovered tests.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_script} "# The ctest labels of ${name}'s tests.\n")
  set(keys "")
  set(others "")
  foreach(suite ${suites})
    list(REMOVE_DUPLICATES labels_${suite})
    list(REMOVE_ITEM labels_${suite} unit)
    if(labels_${suite})
      list(SORT labels_${suite})
      string(JOIN "+" key ${labels_${suite}})
      list(APPEND keys ${key})
      _sonivex_suite_filter(${suite} pattern)
      string(APPEND filter_${key} ":${pattern}")
      string(APPEND others ":${pattern}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES keys)
  foreach(key ${keys})
    string(REPLACE "+" ";" labels "${key}")
    string(SUBSTRING "${filter_${key}}" 1 -1 filter)
    _sonivex_discover(${name} "${filter}" "" "${labels}")
  endforeach()
  set(filter "")
  if(others)
    string(SUBSTRING "${others}" 1 -1 others)
    set(filter "-${others}")
  endif()
  _sonivex_discover(${name} "${filter}" "" unit)

  if(T_SIMD)
    set(filter "")
    foreach(suite ${T_SIMD})
      _sonivex_suite_filter(${suite} pattern)
      string(APPEND filter ":${pattern}")
    endforeach()
    string(SUBSTRING "${filter}" 1 -1 filter)
    foreach(path scalar sse2)
      _sonivex_discover(${name} "${filter}" "simd-${path}." simd ENVIRONMENT "QUAVEX_SIMD=${path}")
    endforeach()
  endif()
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()

# The GoogleTest suites a test file defines, from its TEST, TEST_F, TEST_P and TYPED_TEST lines.
function(_sonivex_suites_of file out)
  cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(STRINGS ${file} lines REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
  set(suites "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*[A-Z_]+[ \t]*\\([ \t]*([A-Za-z0-9_]+).*$" "\\1" suite "${line}")
    list(APPEND suites ${suite})
  endforeach()
  list(REMOVE_DUPLICATES suites)
  set(${out} ${suites} PARENT_SCOPE)
endfunction()

# A --gtest_filter pattern for every test of a suite: plain, value- and type-parameterised.
function(_sonivex_suite_filter suite out)
  set(${out} "${suite}.*:*/${suite}.*:${suite}/*:*/${suite}/*" PARENT_SCOPE)
endfunction()

# Registers the tests of NAME that FILTER selects, with PREFIX and LABELS, and an environment
# variable (ENVIRONMENT VAR=VALUE) when given. The test mains set QT_QPA_PLATFORM themselves.
function(_sonivex_discover name filter prefix labels)
  cmake_parse_arguments(D "" "ENVIRONMENT" "" ${ARGN})
  get_property(count TARGET ${name} PROPERTY SONIVEX_DISCOVERIES)
  if(NOT count)
    set(count 0)
  endif()
  math(EXPR count "${count} + 1")
  set_property(TARGET ${name} PROPERTY SONIVEX_DISCOVERIES ${count})
  set(list ${name}_${count}_TESTS)
  set(args TEST_LIST ${list})
  if(filter)
    list(APPEND args TEST_FILTER "${filter}")
  endif()
  if(prefix)
    list(APPEND args TEST_PREFIX "${prefix}")
  endif()
  set(properties TIMEOUT 600)
  if(D_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${D_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} ${args} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
  # (A list cannot pass through gtest_discover_tests' PROPERTIES.)
  file(APPEND ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake
    "if(${list})\n  set_tests_properties(\${${list}} PROPERTIES LABELS \"${labels}\")\nendif()\n")
endfunction()

# sonivex_add_fuzzer(NAME SOURCE LIBS...): a libFuzzer target fuzz-NAME, built in the
# sanitizer build with clang (SONIVEX_FUZZ) from the same libraries as the tests; run by
# scripts/fuzz-all with the seeds of tests/fuzz/corpus/NAME. Adding a parser's fuzz target
# is one such line in tests/fuzz/CMakeLists.txt.
function(sonivex_add_fuzzer name source)
  if(NOT SONIVEX_FUZZ)
    return()
  endif()
  add_executable(fuzz-${name} ${source})
  target_include_directories(fuzz-${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz)
  target_link_libraries(fuzz-${name} PRIVATE ${ARGN})
  # The target's own code is instrumented too: a parser that lives in a header is compiled here.
  target_compile_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz-${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(fuzz-${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz
    AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  add_dependencies(sonivex_fuzzers fuzz-${name})
  set_property(GLOBAL APPEND PROPERTY SONIVEX_FUZZERS ${name})
endfunction()
