# The floor programs of the whole-run benchmark (bench/whole_run.py) and of
# the cold-card benchmark (bench/cold_card.sh), and the FAT reader's.
if(NOT QUORBEL_WINDOWS)
  add_executable(read_floor ${CMAKE_CURRENT_SOURCE_DIR}/read_floor.cpp)
  find_package(ZLIB REQUIRED)
  target_link_libraries(read_floor PRIVATE ZLIB::ZLIB)
  add_executable(cold_floor ${CMAKE_CURRENT_SOURCE_DIR}/cold_floor.cpp)
  # The FAT directory reader alone, over the card's device.
  add_executable(cold_reader ${CMAKE_CURRENT_SOURCE_DIR}/cold_reader.cpp)
  target_link_libraries(cold_reader PRIVATE quorbel_platform quorbel_common)
endif()
