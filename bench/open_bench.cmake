# The opening of the settings window with thousands of typefaces, offscreen.
add_executable(open_bench ${CMAKE_CURRENT_SOURCE_DIR}/open_bench.cpp)
target_link_libraries(open_bench PRIVATE velarion_settings)
target_include_directories(open_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
# The fakes name the build's own root helper; the opening never runs it.
target_compile_definitions(open_bench PRIVATE VELARION_GRANT_HELPER="$<TARGET_FILE:velarion-grant>")
