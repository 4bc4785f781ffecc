# The wine suite: the stand-in host and the plug-in tests built with
# MinGW-w64, run under wine against the real Kestrove.cdl64 of the Windows
# deliverable's build tree, as a user installs it (res/ beside it).
set(KESTROVE_WINE_PLUGIN "${PROJECT_SOURCE_DIR}/build/deliverable-windows/Kestrove/Kestrove.cdl64"
  CACHE FILEPATH "The cross-built plug-in under test")
set(KESTROVE_WINEPREFIX "${PROJECT_BINARY_DIR}/wine-prefix" CACHE PATH "The suite's own wine prefix")
if(NOT EXISTS "${KESTROVE_WINE_PLUGIN}")
  message(FATAL_ERROR "${KESTROVE_WINE_PLUGIN} is missing: build it first "
    "(cmake --workflow --preset deliverable-windows)")
endif()

# The tests load it by the name of the native build's plug-in target.
add_library(kestrove_plugin SHARED IMPORTED)
set_target_properties(kestrove_plugin PROPERTIES IMPORTED_LOCATION ${KESTROVE_WINE_PLUGIN})
# wine's drive Z: is the root of this machine; a path without a drive would
# follow the test's current drive.
set(KESTROVE_PLUGIN_PATH_PREFIX "Z:")

# Every test program, discovery included, runs under wine in the suite's prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${KESTROVE_WINEPREFIX} WINEDEBUG=-all ${KESTROVE_WINE})
