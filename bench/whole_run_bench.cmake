# The floor program of the whole-run benchmark (bench/whole_run.py).
if(NOT QUORBEL_WINDOWS)
  add_executable(read_floor ${CMAKE_CURRENT_SOURCE_DIR}/read_floor.cpp)
endif()
