# Cross-build for Windows x64 in the MSVC C++ ABI with Debian's clang and lld.
# No Windows SDK and no C runtime library are used: the plug-in is
# freestanding and its two imports come from an import library made at build
# time (cmake/deliverable).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

find_program(CMAKE_C_COMPILER NAMES clang-19 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++-19 REQUIRED)
set(CMAKE_C_COMPILER_TARGET x86_64-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET x86_64-pc-windows-msvc)
find_program(CMAKE_LINKER NAMES lld-link-19 REQUIRED)
find_program(CMAKE_AR NAMES llvm-ar-19 REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib-19 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc-19 REQUIRED)
find_program(CMAKE_MT NAMES llvm-mt-19 REQUIRED)
find_program(KESTROVE_DLLTOOL NAMES llvm-dlltool-19 REQUIRED)

# The compiler checks cannot link a program without the system's libraries.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No C runtime is linked, so none is selected in the objects either.
set(CMAKE_MSVC_RUNTIME_LIBRARY "")
