# Tests of the stand-in host's resource readers against the plug-in's res/.
find_package(GTest REQUIRED)
find_package(ZLIB REQUIRED)
include(GoogleTest)

add_executable(description_resource_test ${CMAKE_CURRENT_LIST_DIR}/description_resource_test.cpp)
target_link_libraries(description_resource_test PRIVATE kestrove_hostsim_resources ZLIB::ZLIB GTest::gtest_main)
target_compile_definitions(description_resource_test PRIVATE
  KESTROVE_RESOURCE_FOLDER="${CMAKE_CURRENT_LIST_DIR}/../res")
gtest_discover_tests(description_resource_test)
