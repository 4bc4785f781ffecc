# The link of Kestrove.dylib: a Mach-O x86-64 dylib exporting only _c4d_main,
# bound two-level to the system library through the text stub beside this
# file (which the plug-in's target links).
#
# ld64.lld directly: the minimum OS version stated, no SDK, unused code
# dropped, and only the entry point exported (the compiler gives the global
# operator delete default visibility whatever -fvisibility says). An ad-hoc
# code signature (LC_CODE_SIGNATURE: a SHA-256 hash of every page) lets the
# host's loader, and macOS, tell a damaged copy from the built one.
set(CMAKE_CXX_CREATE_SHARED_LIBRARY
  "<CMAKE_LINKER> -dylib -arch x86_64 -platform_version macos ${CMAKE_OSX_DEPLOYMENT_TARGET} ${CMAKE_OSX_DEPLOYMENT_TARGET} -install_name @rpath/Kestrove.dylib -dead_strip -exported_symbol _c4d_main -adhoc_codesign <LINK_FLAGS> -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")
