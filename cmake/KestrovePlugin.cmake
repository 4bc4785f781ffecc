# The plug-in library as the native build makes it: Kestrove.so, exporting
# only c4d_main, built freestanding-style (no exceptions, no RTTI, no C++
# runtime) so that the same sources cross-build for the real hosts.
include(${CMAKE_CURRENT_LIST_DIR}/KestrovePluginSources.cmake)
set(KESTROVE_PLUGIN_FLAGS
  -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables
  -fvisibility=hidden -fvisibility-inlines-hidden
  -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=
)

add_library(kestrove_plugin SHARED ${KESTROVE_PLUGIN_SOURCES})
target_include_directories(kestrove_plugin PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kestrove_plugin PRIVATE ${KESTROVE_PLUGIN_FLAGS})
target_link_options(kestrove_plugin PRIVATE -Wl,--as-needed
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/cmake/plugin_exports.map)
if(NOT KESTROVE_SANITIZE)
  target_link_options(kestrove_plugin PRIVATE -Wl,--no-undefined)
endif()
target_link_libraries(kestrove_plugin PRIVATE m)
set_target_properties(kestrove_plugin PROPERTIES
  OUTPUT_NAME Kestrove PREFIX "" SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugin/Kestrove)
# The resource folder beside the library, as a user installs it.
add_custom_command(TARGET kestrove_plugin POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/res ${CMAKE_BINARY_DIR}/plugin/Kestrove/res)
