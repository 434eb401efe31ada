#include "window/names_window_layout.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorbel {
namespace {

bool overlap(const ControlBox& a, const ControlBox& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// At the smallest size and a large one, every control lies inside the window
// and on none of the others, and the list takes the room that grows.
TEST(NamesWindowLayout, ControlsStayInsideAndApartAndTheListGrows) {
  for (const auto& [w, h] : {std::pair{NAMES_MIN_WIDTH, NAMES_MIN_HEIGHT}, std::pair{1600, 1000}}) {
    const NamesLayout l = names_layout_for_client(w, h);
    for (int i = 0; i < NAMES_CONTROL_COUNT; ++i) {
      const ControlBox& b = l.box[i];
      EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.width > 0 && b.height > 0 && b.x + b.width <= w &&
                  b.y + b.height <= h)
          << i << " at " << w << " x " << h;
      for (int j = 0; j < i; ++j) EXPECT_FALSE(overlap(b, l.box[j])) << i << " on " << j;
    }
  }
  const NamesLayout small = names_layout_for_client(NAMES_MIN_WIDTH, NAMES_MIN_HEIGHT);
  const NamesLayout large = names_layout_for_client(NAMES_MIN_WIDTH + 100, NAMES_MIN_HEIGHT + 50);
  EXPECT_EQ(large.box[NAMES_LIST].width, small.box[NAMES_LIST].width + 100);
  EXPECT_EQ(large.box[NAMES_LIST].height, small.box[NAMES_LIST].height + 50);
  EXPECT_EQ(large.box[NAMES_TIDY].width, small.box[NAMES_TIDY].width);
}

}  // namespace
}  // namespace quorbel
