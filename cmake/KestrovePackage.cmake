# The package that ships: CPack's ZIP of what the install rules of the two
# deliverables' build trees lay out, Kestrove/ with both libraries and res/.
# The same trees give the same bytes: the install rules fix the modes, every
# entry carries one fixed time, and the entries are in byte order.
list(LENGTH KESTROVE_PACKAGE_FROM tree_count)
if(NOT tree_count EQUAL 2)
  message(FATAL_ERROR "KESTROVE_PACKAGE_FROM names the Windows and the macOS build trees, not '${KESTROVE_PACKAGE_FROM}'")
endif()
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(tree IN LISTS KESTROVE_PACKAGE_FROM)
  if(NOT EXISTS "${tree}/cmake_install.cmake")
    message(FATAL_ERROR "${tree} is not a configured build tree of a deliverable: "
      "run cmake --workflow --preset deliverable-windows and deliverable-macos first")
  endif()
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS "${tree}" "Kestrove" "ALL" "/")
endforeach()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Kestrove)
set(CPACK_PACKAGE_FILE_NAME Kestrove-${PROJECT_VERSION})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})
# Read by cpack as it starts: the time every entry of the zip carries.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_time.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/package_in_byte_order.cmake)
include(CPack)
