# Makes the package twice with cpack (CPACK_CONFIG) into WORK, and fails
# unless both zips are the same bytes, hold exactly the expected entries in
# sorted order, and unpack to the libraries of the two build trees (TREES)
# and the files of RESOURCES. Run with cmake -P.
file(REMOVE_RECURSE ${WORK})
foreach(run first second)
  execute_process(COMMAND ${CMAKE_CPACK_COMMAND} --config ${CPACK_CONFIG} -B ${WORK}/${run}
    OUTPUT_QUIET RESULT_VARIABLE packed)
  if(NOT packed EQUAL 0 OR NOT EXISTS ${WORK}/${run}/${PACKAGE})
    message(FATAL_ERROR "cpack did not make ${PACKAGE} (${run} run)")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first/${PACKAGE} ${WORK}/second/${PACKAGE}
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "two runs of cpack made different bytes")
endif()

# The entries expected: the install note, both libraries, and res/ without README files.
set(expected INSTALL.txt Kestrove/Kestrove.cdl64 Kestrove/Kestrove.dylib)
file(GLOB_RECURSE resources RELATIVE ${RESOURCES} ${RESOURCES}/*)
list(FILTER resources EXCLUDE REGEX "(^|/)(README[^/]*|\\.[^/]*)$")
list(SORT resources)
list(TRANSFORM resources PREPEND Kestrove/res/)
# In byte order the note comes first, and the libraries ("Kestrove/K...") before "Kestrove/res/".
list(APPEND expected ${resources})

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${WORK}/first/${PACKAGE}
  OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${PACKAGE} cannot be read as a zip")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" entries "${listing}")
list(FILTER entries EXCLUDE REGEX "/$")
set(sorted ${entries})
list(SORT sorted)
if(NOT entries STREQUAL sorted)
  message(FATAL_ERROR "the entries are not in sorted order: ${entries}")
endif()
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "the package holds\n  ${entries}\nbut should hold\n  ${expected}")
endif()

# What unpacks is what the trees built, and the resources as they are.
file(MAKE_DIRECTORY ${WORK}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${WORK}/first/${PACKAGE} WORKING_DIRECTORY ${WORK}/unpacked)
list(GET TREES 0 windows_tree)
list(GET TREES 1 macos_tree)
set(originals ${windows_tree}/INSTALL.txt ${windows_tree}/Kestrove/Kestrove.cdl64 ${macos_tree}/Kestrove/Kestrove.dylib)
foreach(resource IN LISTS resources)
  string(REPLACE "Kestrove/res/" "${RESOURCES}/" original ${resource})
  list(APPEND originals ${original})
endforeach()
foreach(entry original IN ZIP_LISTS expected originals)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/unpacked/${entry} ${original}
    RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${entry} in the package is not ${original}")
  endif()
endforeach()
# The note's title is the zip's name: "Kestrove 1.0.0" for Kestrove-1.0.0.zip.
file(STRINGS ${WORK}/unpacked/INSTALL.txt title LIMIT_COUNT 1)
string(REPLACE " " "-" title_as_name "${title}")
if(NOT "${title_as_name}.zip" STREQUAL "${PACKAGE}")
  message(FATAL_ERROR "INSTALL.txt begins '${title}', which is not the version of ${PACKAGE}")
endif()
# Every line of the note ends in CRLF, which every Windows editor shows as lines.
file(READ ${WORK}/unpacked/INSTALL.txt note_bytes HEX)
string(REGEX REPLACE "(..)" "\\1;" note_bytes "${note_bytes}")
string(REPLACE "0d;0a;" "" note_bytes "${note_bytes}")
if(note_bytes MATCHES "(^|;)0a;")
  message(FATAL_ERROR "INSTALL.txt in the package has a line that ends in LF alone, not CRLF")
endif()
list(LENGTH entries count)
message(STATUS "${PACKAGE}: ${count} files, the same bytes twice")
