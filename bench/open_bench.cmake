# The opening of the settings window with thousands of typefaces, offscreen.
add_executable(open_bench ${CMAKE_CURRENT_SOURCE_DIR}/open_bench.cpp)
target_link_libraries(open_bench PRIVATE velarion_settings)
target_include_directories(open_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
