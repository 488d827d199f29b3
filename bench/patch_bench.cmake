# The text-style and genre steps on a sample folder of 5,000 strings.
add_executable(patch_bench ${CMAKE_CURRENT_SOURCE_DIR}/patch_bench.cpp)
target_link_libraries(patch_bench PRIVATE velarion_patcher velarion_sample_bundle velarion_plist velarion_libplist_reference)
