# The list order and the two launcher files, from 1,024 to 65,535 lines, each
# with its fitted complexity.
add_executable(build_bench ${CMAKE_CURRENT_SOURCE_DIR}/build_bench.cpp)
target_link_libraries(build_bench PRIVATE quorbel_list_builder benchmark::benchmark_main)
