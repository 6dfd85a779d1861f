# Precompiled headers: the Qt, GoogleTest and standard headers most of our sources include,
# compiled once per kind of target and reused by every target of that kind (a Qt Core header
# costs a few seconds per source file otherwise). Kinds:
#   core        Qt Core libraries (subsystem cores, the player, the commands)
#   forms       Qt Widgets libraries (forms/, widgets, the main window, the test fixtures)
#   tests       GoogleTest executables on Qt
# (The decoder's tests, without Qt, compile quickly as they are; with <string> precompiled,
# gcc 12 warns falsely about string concatenations in them.)
# With gcc the first target of a kind compiles the header and the others reuse it
# (REUSE_FROM), which needs the same code-generation flags: all targets of a kind are of the
# same type (static libraries or executables), and the headers below read no macro that
# differs between them.
option(SONIVEX_PCH "Precompile the common Qt and GoogleTest headers" ON)

set(SONIVEX_PCH_std <algorithm> <array> <cmath> <cstdint> <cstdio> <cstring> <functional>
  <memory> <optional> <string> <vector>)
set(SONIVEX_PCH_core ${SONIVEX_PCH_std}
  <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QList> <QObject>
  <QString> <QStringList> <QTimer> <QUrl>)
set(SONIVEX_PCH_forms ${SONIVEX_PCH_core}
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QHBoxLayout> <QLabel>
  <QLineEdit> <QPainter> <QPushButton> <QVBoxLayout> <QWidget>)
# No QtTest header: Qt's test library defines per-target macros that its headers read.
set(SONIVEX_PCH_tests ${SONIVEX_PCH_forms} <gtest/gtest.h> <gmock/gmock.h>)

# The compiler cache may serve sources that use a precompiled header when it ignores the
# header's time stamp and the macros defined in it (see ccache's "Precompiled headers").
if(SONIVEX_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros
    ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# sonivex_precompiled(TARGET KIND): TARGET uses the precompiled headers of KIND.
function(sonivex_precompiled target kind)
  if(NOT SONIVEX_PCH)
    return()
  endif()
  if(NOT DEFINED SONIVEX_PCH_${kind})
    message(FATAL_ERROR "sonivex_precompiled(${target} ${kind}): no such kind")
  endif()
  get_property(owner GLOBAL PROPERTY SONIVEX_PCH_OWNER_${kind})
  # clang takes a precompiled header only from a compilation with the very same flags and
  # macros (and the fuzzers' libraries differ in one): there each target compiles its own.
  if(owner AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${SONIVEX_PCH_${kind}})
    set_property(GLOBAL PROPERTY SONIVEX_PCH_OWNER_${kind} ${target})
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The cache's preprocessor mode needs the header named in the preprocessed text; a header
    # that does not fit the flags is only slower, not wrong.
    target_compile_options(${target} PRIVATE -fpch-preprocess -Wno-error=invalid-pch)
  endif()
endfunction()
