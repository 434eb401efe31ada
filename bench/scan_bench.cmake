# The ROM scan against the floor of a plain readdir + open + pread + close walk.
if(NOT QUORBEL_WINDOWS)
  add_executable(scan_bench ${CMAKE_CURRENT_SOURCE_DIR}/scan_bench.cpp)
  target_link_libraries(scan_bench PRIVATE quorbel_scan)
endif()
