# plist_bench: our property-list reader and writer against libplist on a large library file.
add_executable(plist_bench ${CMAKE_CURRENT_SOURCE_DIR}/plist_bench.cpp)
target_link_libraries(plist_bench PRIVATE velarion_plist PkgConfig::PLIST)
# The hand-made binary files of the budget rows, shared with the tests.
target_include_directories(plist_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
