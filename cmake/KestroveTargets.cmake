# What every target of Kestrove's own gets, and nothing of anyone else's:
# the warnings (errors with KESTROVE_WERROR) and the host flavour it stands for.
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
endfunction()
