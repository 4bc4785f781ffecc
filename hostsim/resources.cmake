# The stand-in host's readers of a plug-in's resource folder: the description
# resource and PNG icons.
find_package(PNG REQUIRED)

add_library(kestrove_hostsim_resources STATIC
  ${CMAKE_CURRENT_LIST_DIR}/description_resource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/png_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_tokenizer.cpp
)
target_include_directories(kestrove_hostsim_resources PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(kestrove_hostsim_resources PUBLIC PNG::PNG)
target_compile_features(kestrove_hostsim_resources PUBLIC cxx_std_20)
