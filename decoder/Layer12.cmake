# Layer I and Layer II decoding: a static library that the codec links, and that the
# Layer I/II tests use on their own.
add_library(quavex_layer12 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/Layer1.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Layer2.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Layer12Tables.cpp)
target_include_directories(quavex_layer12 PUBLIC ${CMAKE_CURRENT_LIST_DIR}/src)
set_target_properties(quavex_layer12 PROPERTIES POSITION_INDEPENDENT_CODE ON)
