# Kestrove.cdl64: a PE32+ DLL whose one export is c4d_main, whose only imports
# are floor and fmod of the universal C runtime, and whose own entry releases
# the plug-in resource at process detach.
set_target_properties(kestrove_deliverable PROPERTIES SUFFIX ".cdl64")

set(crt_math_def ${CMAKE_CURRENT_LIST_DIR}/api-ms-win-crt-math-l1-1-0.def)
set(crt_math_lib ${CMAKE_CURRENT_BINARY_DIR}/api-ms-win-crt-math-l1-1-0.lib)
add_custom_command(OUTPUT ${crt_math_lib}
  COMMAND ${KESTROVE_DLLTOOL} -m i386:x86-64 -d ${crt_math_def} -l ${crt_math_lib}
  DEPENDS ${crt_math_def}
  COMMENT "Making the import library of api-ms-win-crt-math-l1-1-0.dll")
add_custom_target(crt_math_import_library DEPENDS ${crt_math_lib})
add_dependencies(kestrove_deliverable crt_math_import_library)
target_link_libraries(kestrove_deliverable PRIVATE ${crt_math_lib})

# lld-link directly: no default libraries, no C runtime start-up code, no
# manifest, and a timestamp taken from the contents so that builds repeat.
set(CMAKE_CXX_STANDARD_LIBRARIES "")
set(CMAKE_CXX_CREATE_SHARED_LIBRARY
  "<CMAKE_LINKER> /nologo /dll /nodefaultlib /entry:KestroveDllEntry /brepro <LINK_FLAGS> /out:<TARGET> /implib:<TARGET_IMPLIB> <OBJECTS> <LINK_LIBRARIES>")
