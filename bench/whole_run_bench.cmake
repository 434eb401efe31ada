# The floor programs of the whole-run benchmark (bench/whole_run.py) and of
# the cold-card benchmark (bench/cold_card.sh).
if(NOT QUORBEL_WINDOWS)
  add_executable(read_floor ${CMAKE_CURRENT_SOURCE_DIR}/read_floor.cpp)
  add_executable(cold_floor ${CMAKE_CURRENT_SOURCE_DIR}/cold_floor.cpp)
endif()
