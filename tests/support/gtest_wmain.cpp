// On Windows a test program's entry is wmain (linked with -municode), not
// GoogleTest's main, so that GoogleTest takes the wide arguments.
#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
