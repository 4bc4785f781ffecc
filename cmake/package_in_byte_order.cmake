# Run by cpack after it made the zip. CMake 3.25's archive generator adds the
# entries in the order the file system lists them, which differs between
# machines; so the zip is written again from the same staged files, in byte
# order, each entry with the fixed time (SOURCE_DATE_EPOCH, which the
# archiver reads too) and the mode the install rules gave.
file(GLOB_RECURSE staged RELATIVE ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT staged)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${package} --format=zip -- ${staged}
    WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY}
    RESULT_VARIABLE written)
  if(NOT written EQUAL 0)
    message(FATAL_ERROR "writing ${package} in byte order failed")
  endif()
endforeach()
