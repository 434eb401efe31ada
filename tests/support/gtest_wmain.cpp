// The Windows build links every program with -municode, so a test program's
// entry is wmain, not GoogleTest's main; GoogleTest takes the wide arguments.
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
