# The window program's log box under Wine (Windows build).
if(QUORBEL_WINDOWS)
  add_executable(log_box_bench ${CMAKE_CURRENT_SOURCE_DIR}/log_box_bench.cpp)
  target_link_libraries(log_box_bench PRIVATE quorbel_log_box)
  target_link_options(log_box_bench PRIVATE -municode)
endif()
