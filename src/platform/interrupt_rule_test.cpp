#include "platform/interrupt_rule.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(InterruptRule, RepeatsOfTheFirstRequestAreOneAndALaterCtrlCEndsAtOnce) {
  struct Case {
    unsigned now, first;
    bool taken;
    unsigned taken_at;
    bool ends;
  } cases[] = {
      {1010, 1000, false, 0, false},                // the group's copy, before it is taken up
      {1499, 1000, true, 1001, false},              // within the grace of the first
      {1900, 1000, true, 1600, false},              // taken up late: the grace runs from then
      {1500, 1000, true, 1000, true},               // a second Ctrl-C once the grace is over
      {3000, 1000, false, 0, true},                 // the first still waits: a hung read
      {10, 0xFFFFFF00u, true, 0xFFFFFF00u, false},  // the clock wrapped
  };
  for (const Case& c : cases)
    EXPECT_EQ(interrupt_ends_at_once(c.now, c.first, c.taken, c.taken_at), c.ends) << c.now;
}

}  // namespace
}  // namespace quorbel
