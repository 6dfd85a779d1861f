# Helpers shared by the subsystem folders.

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

# sonivex_core_library(NAME SOURCES...)
# A subsystem's core: a static library on Qt Core alone. Widgets and their windows live in
# the subsystem's forms target on top of it; sonivex_check_core_targets() enforces the split.
function(sonivex_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Core)
  set_property(GLOBAL APPEND PROPERTY SONIVEX_CORE_TARGETS ${name})
endfunction()

# Fails the configuration when a core target reaches Qt Gui or Qt Widgets through its links,
# or when a source file in its folder includes a QtGui/ or QtWidgets/ header by module path
# (plain <QWidget> style includes already fail: those headers are not on a core include path).
function(sonivex_check_core_targets)
  get_property(cores GLOBAL PROPERTY SONIVEX_CORE_TARGETS)
  foreach(core ${cores})
    set(queue ${core})
    set(seen "")
    while(queue)
      list(POP_FRONT queue t)
      if(t IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${t})
      if(t MATCHES "^Qt6?::(Gui|Widgets|OpenGLWidgets)$")
        message(FATAL_ERROR "core target ${core} links ${t}: widget code belongs in a forms target")
      endif()
      if(NOT TARGET ${t})
        continue()
      endif()
      get_target_property(type ${t} TYPE)
      set(links "")
      if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${t} LINK_LIBRARIES)
        if(direct)
          list(APPEND links ${direct})
        endif()
      endif()
      get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
      if(iface)
        list(APPEND links ${iface})
      endif()
      foreach(l ${links})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" l "${l}")
        if(NOT l MATCHES "^\\$<" AND NOT l IN_LIST seen)
          list(APPEND queue ${l})
        endif()
      endforeach()
    endwhile()

    get_target_property(base ${core} SOURCE_DIR)
    get_target_property(sources ${core} SOURCES)
    set(files "")
    foreach(src ${sources})
      cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${base})
      cmake_path(GET src PARENT_PATH dir)
      file(GLOB inDir ${dir}/*.cpp ${dir}/*.h)
      list(APPEND files ${inDir})
    endforeach()
    list(REMOVE_DUPLICATES files)
    foreach(f ${files})
      file(STRINGS ${f} bad REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](QtGui|QtWidgets)/")
      if(bad)
        message(FATAL_ERROR "${f} is core code but includes a widget header: ${bad}")
      endif()
    endforeach()
  endforeach()
  message(STATUS "Core targets (Qt Core only, no Qt Gui or Widgets): ${cores}")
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
