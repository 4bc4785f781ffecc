# Configures tests/subproject (a parent taking Kestrove in with
# add_subdirectory) in PARENT_BINARY_DIR, builds its plug-ins folder there
# from Kestrove::plugin and checks that the plug-in lands in the sub-project's
# own build folder and in the parent's plug-ins folder, res/ beside it in both.
# Run with cmake -P; KESTROVE_SOURCE_DIR, PARENT_BINARY_DIR, GENERATOR and the
# compilers are given with -D.
file(REMOVE_RECURSE ${PARENT_BINARY_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${CMAKE_CURRENT_LIST_DIR} -B ${PARENT_BINARY_DIR} -G ${GENERATOR}
    -DCMAKE_MAKE_PROGRAM=${CMAKE_MAKE_PROGRAM}
    -DCMAKE_C_COMPILER=${CMAKE_C_COMPILER} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DKESTROVE_SOURCE_DIR=${KESTROVE_SOURCE_DIR}
  RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "configuring the parent project failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${PARENT_BINARY_DIR} --target studio_plugins
  RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "building the parent's plug-ins folder from Kestrove::plugin failed")
endif()
foreach(folder kestrove/plugin/Kestrove plugins/Kestrove)
  foreach(file Kestrove.so res/description/kestrove.res res/kestrove.png)
    if(NOT EXISTS ${PARENT_BINARY_DIR}/${folder}/${file})
      message(FATAL_ERROR "${folder}/${file} is missing from the parent's build folder")
    endif()
  endforeach()
endforeach()
message(STATUS "Kestrove builds as a sub-project: ${PARENT_BINARY_DIR}/kestrove/plugin/Kestrove/Kestrove.so")
