# Cross-build for macOS x86-64 with Debian's clang and ld64.lld. No macOS SDK
# is used: the plug-in is freestanding and links against a text stub of the
# system library that lists only what it uses (cmake/deliverable).
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_OSX_DEPLOYMENT_TARGET 10.9 CACHE STRING "Oldest macOS that loads the library")
set(CMAKE_OSX_SYSROOT "" CACHE PATH "No SDK: the system library comes from a text stub")
set(CMAKE_OSX_ARCHITECTURES "" CACHE STRING "One architecture, given by the target")

find_program(CMAKE_C_COMPILER NAMES clang-19 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-19 REQUIRED)
set(CMAKE_C_COMPILER_TARGET x86_64-apple-macos${CMAKE_OSX_DEPLOYMENT_TARGET})
set(CMAKE_CXX_COMPILER_TARGET x86_64-apple-macos${CMAKE_OSX_DEPLOYMENT_TARGET})
find_program(CMAKE_LINKER NAMES ld64.lld-19 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar-19 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-19 REQUIRED)
find_program(CMAKE_INSTALL_NAME_TOOL NAMES llvm-install-name-tool-19 REQUIRED)

# The compiler checks cannot link a program without the system's libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
