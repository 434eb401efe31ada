# The property checks and what they are run against, shared by the fuzz
# targets and by the regression cases of the test suite.
set(QUORBEL_FUZZ_CHECK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/dat_read_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fat_volume_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/favourites_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/launcher_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/line_record_read_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/merge_and_write_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/merge_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/names_import_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/romlist_read_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sample_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tidy_names_check.cpp)
