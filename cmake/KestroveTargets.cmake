# What every target of Kestrove's own gets, and nothing of anyone else's:
# the warnings (errors with KESTROVE_WERROR), the host flavour it stands for,
# and standard C++ without the compiler's extensions (-std=c++20, not
# gnu++20). Which standard a target needs it says itself, with
# target_compile_features.
if(KESTROVE_FLAVOUR STREQUAL "windows")
  set(KESTROVE_FLAVOUR_DEFINE HOST_FLAVOUR_WINDOWS)
elseif(KESTROVE_FLAVOUR STREQUAL "macos")
  set(KESTROVE_FLAVOUR_DEFINE HOST_FLAVOUR_MACOS)
else()
  message(FATAL_ERROR "KESTROVE_FLAVOUR must be windows or macos, not '${KESTROVE_FLAVOUR}'")
endif()

function(kestrove_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${KESTROVE_WERROR}>:-Werror>)
  target_compile_definitions(${target} PRIVATE ${KESTROVE_FLAVOUR_DEFINE})
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
endfunction()
