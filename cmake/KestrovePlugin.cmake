# The plug-in library, one target for both kinds of build that make it:
#   native       Kestrove.so, which the stand-in host on this machine loads
#   deliverable  Kestrove.cdl64 (Windows x64, MSVC C++ ABI) or Kestrove.dylib
#                (macOS x86-64), as the toolchain file chooses
# Both are built without exceptions, RTTI or the C++ runtime, so that the same
# sources build for the real hosts; a deliverable is freestanding too, with no
# C library beyond the few functions its system's import library or stub
# names. The library lands in a folder Kestrove/ with res/ beside it, as a
# user installs it.
include(${CMAKE_CURRENT_LIST_DIR}/KestrovePluginSources.cmake)

# A plug-in library TARGET of this build's kind, written to OUTPUT_DIR with
# the resource folder beside it. Further arguments are extra compile options.
function(kestrove_add_plugin_library target output_dir)
  add_library(${target} SHARED ${KESTROVE_PLUGIN_SOURCES})
  kestrove_target_defaults(${target})
  target_compile_features(${target} PRIVATE cxx_std_20)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  # Source positions read "source/...": the prefix map drops the checkout's
  # folder.
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -fno-threadsafe-statics
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
  # A Windows import library stays out of the installed folder.
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME Kestrove PREFIX ""
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    RUNTIME_OUTPUT_DIRECTORY ${output_dir}
    ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

  # What differs by kind: flags, link and file name.
  if(KESTROVE_BUILD_KIND STREQUAL "native")
    # Exports only c4d_main; libm is the one library it needs beside the host.
    target_compile_options(${target} PRIVATE -fno-asynchronous-unwind-tables)
    target_link_options(${target} PRIVATE -Wl,--as-needed
      -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/plugin_exports.map)
    if(NOT KESTROVE_SANITIZE)
      target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
    target_link_libraries(${target} PRIVATE m)
    set_target_properties(${target} PROPERTIES SUFFIX ".so")
  elseif(KESTROVE_BUILD_KIND STREQUAL "deliverable")
    # -nostdlibinc keeps this machine's C headers out; the plug-in needs only
    # the compiler's own <stddef.h> and <stdint.h>. Unwind tables stay in, as
    # both systems expect of every function (.pdata on Windows, __unwind_info
    # on macOS) for debuggers, crash reports and exceptions of the host
    # passing through the plug-in's frames; freestanding mode would otherwise
    # drop them. -fno-file-reproducible keeps the forward slash of source
    # positions that a Windows target would turn into a backslash.
    target_compile_definitions(${target} PRIVATE KESTROVE_FREESTANDING)
    target_compile_options(${target} PRIVATE -ffreestanding -nostdlibinc -fno-stack-protector
      -fasynchronous-unwind-tables -fno-file-reproducible)
    if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
      # The only imports, floor and fmod, through an import library made here.
      set(crt_math_def ${PROJECT_SOURCE_DIR}/cmake/deliverable/api-ms-win-crt-math-l1-1-0.def)
      set(crt_math_lib ${CMAKE_CURRENT_BINARY_DIR}/api-ms-win-crt-math-l1-1-0.lib)
      add_custom_command(OUTPUT ${crt_math_lib}
        COMMAND ${KESTROVE_DLLTOOL} -m i386:x86-64 -d ${crt_math_def} -l ${crt_math_lib}
        DEPENDS ${crt_math_def}
        COMMENT "Making the import library of api-ms-win-crt-math-l1-1-0.dll")
      add_custom_target(${target}_crt_math_import_library DEPENDS ${crt_math_lib})
      add_dependencies(${target} ${target}_crt_math_import_library)
      target_link_libraries(${target} PRIVATE ${crt_math_lib})
      set_target_properties(${target} PROPERTIES SUFFIX ".cdl64")
    else()
      # Bound two-level to the system library through its text stub.
      target_link_libraries(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/deliverable/libSystem.B.tbd)
      set_target_properties(${target} PROPERTIES SUFFIX ".dylib")
      # The signature's cdhash, beside the build tree's folder: the suite's
      # loads check the library against it.
      find_program(KESTROVE_LLVM_OBJDUMP NAMES llvm-objdump-19 REQUIRED)
      add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E env OBJDUMP=${KESTROVE_LLVM_OBJDUMP}
          bash ${PROJECT_SOURCE_DIR}/cmake/deliverable/code_directory_hash.sh $<TARGET_FILE:${target}>
          ${PROJECT_BINARY_DIR}/Kestrove.dylib.cdhash)
    endif()
  else()
    message(FATAL_ERROR "a ${KESTROVE_BUILD_KIND} build makes no plug-in library of its own")
  endif()
  target_compile_options(${target} PRIVATE ${ARGN})

  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/res ${output_dir}/res)
endfunction()

if(KESTROVE_BUILD_KIND STREQUAL "deliverable")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The deliverables are built with clang: configure with a deliverable preset")
  endif()
  # The system's linker called directly, for every shared library of this directory.
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    include(${CMAKE_CURRENT_LIST_DIR}/deliverable/windows_library.cmake)
  else()
    include(${CMAKE_CURRENT_LIST_DIR}/deliverable/macos_library.cmake)
  endif()
  kestrove_add_plugin_library(kestrove_plugin ${PROJECT_BINARY_DIR}/Kestrove)
else()
  kestrove_add_plugin_library(kestrove_plugin ${PROJECT_BINARY_DIR}/plugin/Kestrove)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/KestroveInstall.cmake)
kestrove_install_plugin(kestrove_plugin)
