# The plug-in library as the native build makes it: Kestrove.so, exporting
# only c4d_main, built freestanding-style (no exceptions, no RTTI, no C++
# runtime) so that the same sources cross-build for the real hosts.
include(${CMAKE_CURRENT_LIST_DIR}/KestrovePluginSources.cmake)

# A native plug-in library TARGET, written as OUTPUT_DIR/Kestrove.so with the
# resource folder beside it, as a user installs it. Further arguments are
# extra compile options.
function(kestrove_add_plugin_library target output_dir)
  add_library(${target} SHARED ${KESTROVE_PLUGIN_SOURCES})
  kestrove_target_defaults(${target})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE
    -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= ${ARGN})
  target_link_options(${target} PRIVATE -Wl,--as-needed
    -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin_exports.map)
  if(NOT KESTROVE_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  target_link_libraries(${target} PRIVATE m)
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME Kestrove PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/res ${output_dir}/res)
endfunction()

kestrove_add_plugin_library(kestrove_plugin ${PROJECT_BINARY_DIR}/plugin/Kestrove)
include(${CMAKE_CURRENT_LIST_DIR}/KestroveInstall.cmake)
kestrove_install_plugin(kestrove_plugin)
