# The link of Kestrove.cdl64: a PE32+ DLL whose one export is c4d_main, whose
# only imports are floor and fmod of the universal C runtime (the import
# library the plug-in's target makes), and whose own entry releases the
# plug-in resource at process detach.
#
# lld-link directly: no default libraries, no C runtime start-up code, no
# manifest, and a timestamp taken from the contents so that builds repeat.
set(CMAKE_CXX_STANDARD_LIBRARIES "")
set(CMAKE_CXX_CREATE_SHARED_LIBRARY
  "<CMAKE_LINKER> /nologo /dll /nodefaultlib /entry:KestroveDllEntry /brepro <LINK_FLAGS> /out:<TARGET> /implib:<TARGET_IMPLIB> <OBJECTS> <LINK_LIBRARIES>")
