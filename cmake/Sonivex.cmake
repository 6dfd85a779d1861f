# Helpers shared by the subsystem folders.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

# sonivex_add_gtest(NAME SOURCES ... LIBS ... [NO_QT])
# A GoogleTest executable run through ctest. Its main (tests/support) points HOME and the
# XDG folders at a fresh temporary folder and, unless NO_QT, runs a QApplication offscreen.
function(sonivex_add_gtest name)
  cmake_parse_arguments(T "NO_QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_NO_QT)
    target_link_libraries(${name} PRIVATE sonivex_test_env ${T_LIBS})
  else()
    target_link_libraries(${name} PRIVATE sonivex_test_qt ${T_LIBS})
  endif()
  target_compile_definitions(${name} PRIVATE
    SONIVEX_VECTORS_DEFAULT="${SONIVEX_VECTORS_DIR}"
    SONIVEX_BUILD_DIR="${CMAKE_BINARY_DIR}"
    SONIVEX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
endfunction()

# sonivex_core_library(NAME LAYER SOURCES...)
# A subsystem's core: a static library on Qt Core alone, on the given layer of
# cmake/Layers.cmake. Widgets and their windows live in the subsystem's forms target.
function(sonivex_core_library name layer)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Core)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  sonivex_layer(${name} ${layer})
endfunction()

# sonivex_forms_library(NAME LAYER SOURCES... LINKS ...)
# A subsystem's windows (forms/): a static library on Qt Widgets.
function(sonivex_forms_library name layer)
  cmake_parse_arguments(F "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${F_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${F_LINKS} Qt6::Widgets)
  sonivex_layer(${name} ${layer})
endfunction()

# sonivex_add_gtest_on_simd_paths(NAME): registers the tests of NAME once more for each
# forced vector path of the decoder library (QUAVEX_SIMD), prefixed "simd-<path>.", besides
# the plain registration that runs on the best path of the machine.
function(sonivex_add_gtest_on_simd_paths name)
  foreach(path scalar sse2)
    gtest_discover_tests(${name}
      TEST_PREFIX "simd-${path}."
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUAVEX_SIMD=${path}" TIMEOUT 600)
  endforeach()
endfunction()
