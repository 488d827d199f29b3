# Start to window mapped: the settings program against a bare Qt window, in one X server.
#   xvfb-run -a bench/start_bench src/app/velarion bench/bare_window
# or the target run_start_bench, which does that for this build.
add_executable(bare_window ${CMAKE_CURRENT_SOURCE_DIR}/bare_window.cpp)
target_link_libraries(bare_window PRIVATE Qt6::Widgets)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
add_executable(start_bench ${CMAKE_CURRENT_SOURCE_DIR}/start_bench.cpp)
target_link_libraries(start_bench PRIVATE PkgConfig::XCB)
add_custom_target(run_start_bench
  COMMAND xvfb-run -a $<TARGET_FILE:start_bench> $<TARGET_FILE:velarion> $<TARGET_FILE:bare_window>
  DEPENDS start_bench bare_window velarion
  USES_TERMINAL)
