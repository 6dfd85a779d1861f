# Helpers shared by the subsystem folders.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Precompiled.cmake)

# sonivex_core_library(NAME LAYER SOURCES...)
# A subsystem's core: a static library on Qt Core alone, on the given layer of
# cmake/Layers.cmake. Widgets and their windows live in the subsystem's forms target.
function(sonivex_core_library name layer)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC Qt6::Core)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  sonivex_layer(${name} ${layer})
  sonivex_precompiled(${name} core)
endfunction()

# sonivex_forms_library(NAME LAYER SOURCES... LINKS ...)
# A subsystem's windows (forms/): a static library on Qt Widgets.
function(sonivex_forms_library name layer)
  cmake_parse_arguments(F "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${F_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${F_LINKS} Qt6::Widgets)
  sonivex_layer(${name} ${layer})
  sonivex_precompiled(${name} forms)
endfunction()

