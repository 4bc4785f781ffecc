# The libraries that the stand-in host, its program and the tests use, found
# once for the whole project.
if(KESTROVE_BUILD_KIND STREQUAL "wine-suite")
  # Linked in, as the runtimes are: wine finds no MinGW DLLs.
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
find_package(ZLIB REQUIRED GLOBAL)
find_package(nlohmann_json 3 REQUIRED GLOBAL)
if(KESTROVE_BUILD_KIND STREQUAL "wine-suite")
  # Debian's nlohmann-json names /usr/include, whose C library headers are
  # not MinGW's: there it is searched only after the compiler's own folders.
  get_target_property(json_include_dirs nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
  list(TRANSFORM json_include_dirs PREPEND "SHELL:-idirafter ")
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "" INTERFACE_COMPILE_OPTIONS "${json_include_dirs}")
endif()

if(NOT KESTROVE_BUILD_KIND STREQUAL "wine-suite")
  # SHA-256 for the Mach-O loader's check of a dylib's code signature.
  find_package(OpenSSL REQUIRED COMPONENTS Crypto GLOBAL)
  # The line editor of the interactive mode of kestrove-host.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(libedit REQUIRED IMPORTED_TARGET GLOBAL libedit)
endif()

if(KESTROVE_BUILD_TESTS)
  if(KESTROVE_BUILD_KIND STREQUAL "wine-suite")
    # Debian's GoogleTest libraries are for this machine; its sources build for any.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED GLOBAL)
  endif()
endif()
