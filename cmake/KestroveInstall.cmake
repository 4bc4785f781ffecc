# The installed layout, as a user unpacks it: Kestrove/ with the library and
# res/ beside it, for the host's plug-in folder, and the install note. Fixed modes, so that the
# package does not depend on the umask of the machine that makes it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The note for the person who installs it, beside the folder.
# CRLF: older Notepad shows a note of LF line endings as one line.
configure_file(${PROJECT_SOURCE_DIR}/docs/INSTALL.txt.in ${PROJECT_BINARY_DIR}/INSTALL.txt @ONLY NEWLINE_STYLE CRLF)

function(kestrove_install_plugin target)
  set(file_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # The file as built and checked: install(TARGETS) would give a Mach-O
  # library a new install name, and so other bytes.
  install(FILES $<TARGET_FILE:${target}> DESTINATION Kestrove PERMISSIONS ${file_permissions})
  # Everything the host reads from res/; notes for developers stay behind.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/ DESTINATION Kestrove/res
    FILE_PERMISSIONS ${file_permissions}
    PATTERN "README*" EXCLUDE
    PATTERN ".*" EXCLUDE)
  install(FILES ${PROJECT_BINARY_DIR}/INSTALL.txt DESTINATION . PERMISSIONS ${file_permissions})
endfunction()
