# The stand-in host's readers of a plug-in's resource folder: the description
# resource and PNG icons. On Windows the system's image decoder reads PNG
# files; elsewhere libpng does.
add_library(kestrove_hostsim_resources STATIC
  ${CMAKE_CURRENT_LIST_DIR}/description_resource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_token_cursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_tokenizer.cpp
)
if(WIN32)
  target_sources(kestrove_hostsim_resources PRIVATE ${CMAKE_CURRENT_LIST_DIR}/png_image_windows.cpp)
  target_link_libraries(kestrove_hostsim_resources PUBLIC ole32 uuid)
else()
  find_package(PNG REQUIRED)
  target_sources(kestrove_hostsim_resources PRIVATE ${CMAKE_CURRENT_LIST_DIR}/png_image.cpp)
  target_link_libraries(kestrove_hostsim_resources PUBLIC PNG::PNG)
endif()
kestrove_target_defaults(kestrove_hostsim_resources)
target_include_directories(kestrove_hostsim_resources PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_features(kestrove_hostsim_resources PUBLIC cxx_std_20)
