# The merge-and-write phase at 65,535 lines against the scan of the same tree.
add_executable(run_bench ${CMAKE_CURRENT_SOURCE_DIR}/run_bench.cpp)
target_link_libraries(run_bench PRIVATE quorbel_list_builder)
