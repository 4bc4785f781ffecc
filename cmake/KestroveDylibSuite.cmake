# The dylib suite: the stand-in host and the plug-in tests built for this
# machine in the macOS flavour, run against the real Kestrove.dylib of the
# macOS deliverable's build tree (res/ beside it), which the host maps with
# its own Mach-O loader.
if(NOT EXISTS "${KESTROVE_SUITE_DYLIB}")
  message(FATAL_ERROR "${KESTROVE_SUITE_DYLIB} is missing: build it first "
    "(cmake --workflow --preset deliverable-macos)")
endif()

# The tests load it by the name of the native build's plug-in target.
add_library(kestrove_plugin SHARED IMPORTED)
set_target_properties(kestrove_plugin PROPERTIES IMPORTED_LOCATION ${KESTROVE_SUITE_DYLIB})
