# One deliverable of the plug-in, chosen by the toolchain file: Kestrove.cdl64
# (Windows x64, MSVC C++ ABI) or Kestrove.dylib (macOS x86-64). Both are
# freestanding: no exceptions, no RTTI, no C++ runtime, no C library beyond
# the few functions each platform's stub or import library names. The library
# lands in Kestrove/ of the build tree with res/ beside it, as installed.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The deliverables are built with clang: configure with a deliverable preset")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/KestrovePluginSources.cmake)
set(KESTROVE_DELIVERABLE_DIR ${PROJECT_BINARY_DIR}/Kestrove)

add_library(kestrove_deliverable SHARED ${KESTROVE_PLUGIN_SOURCES})
kestrove_target_defaults(kestrove_deliverable)
target_include_directories(kestrove_deliverable PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(kestrove_deliverable PRIVATE KESTROVE_FREESTANDING)
# -nostdlibinc keeps this machine's C headers out; the plug-in needs only
# the compiler's own <stddef.h> and <stdint.h>. Unwind tables stay in, as
# both systems expect of every function (.pdata on Windows, __unwind_info on
# macOS) for debuggers, crash reports and exceptions of the host passing
# through the plug-in's frames; freestanding mode would otherwise drop them.
# Source positions read "source/kestrove.cpp" on every target: the prefix map
# drops the checkout's folder, and -fno-file-reproducible keeps the forward
# slash that a Windows target would turn into a backslash.
target_compile_options(kestrove_deliverable PRIVATE
  -ffreestanding -nostdlibinc -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-stack-protector
  -fasynchronous-unwind-tables
  -ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -fno-file-reproducible)
set_target_properties(kestrove_deliverable PROPERTIES
  OUTPUT_NAME Kestrove PREFIX ""
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LIBRARY_OUTPUT_DIRECTORY ${KESTROVE_DELIVERABLE_DIR}
  RUNTIME_OUTPUT_DIRECTORY ${KESTROVE_DELIVERABLE_DIR}
  ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_custom_command(TARGET kestrove_deliverable POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/res ${KESTROVE_DELIVERABLE_DIR}/res)

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  include(${CMAKE_CURRENT_LIST_DIR}/deliverable/windows_library.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/deliverable/macos_library.cmake)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/KestroveInstall.cmake)
kestrove_install_plugin(kestrove_deliverable)
