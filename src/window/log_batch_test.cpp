/*
 * Checks the order, line ends and timing of gathered log lines, with made-up times passed in so
 * that no test has to wait.
 */
#include "window/log_batch.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

using std::chrono::milliseconds;
// An hour past the clock's epoch, where a new batch's last take stands, so its first line is due
// at once.
const LogBatch::Clock::time_point START = LogBatch::Clock::time_point{} + std::chrono::hours(1);

TEST(LogBatch, TakesTheLinesInOrderEachWithItsLineEnd) {
  LogBatch batch;
  batch.add(u"rejected (no AB signature): A.ROM");
  batch.add(u"");
  batch.add(u"romList.lch \u00e9crit.");
  EXPECT_EQ(batch.take(START),
            u"rejected (no AB signature): A.ROM\r\n\r\nromList.lch \u00e9crit.\r\n");
  EXPECT_EQ(batch.take(START), u"");
}

TEST(LogBatch, DueOnlyWithLinesWaitingAndTheIntervalOverSinceTheLastTake) {
  LogBatch batch;
  EXPECT_FALSE(batch.due(START)) << "nothing gathered";
  batch.add(u"first");
  EXPECT_TRUE(batch.due(START)) << "the first lines of a run need not wait";
  batch.take(START);
  batch.add(u"second");
  // One millisecond short, 99 of 100, is not due; the exact interval is.
  EXPECT_FALSE(batch.due(START + LogBatch::INTERVAL - milliseconds(1)));
  EXPECT_TRUE(batch.due(START + LogBatch::INTERVAL));
  EXPECT_EQ(batch.take(START + LogBatch::INTERVAL), u"second\r\n");
  EXPECT_FALSE(batch.due(START + 10 * LogBatch::INTERVAL)) << "taken: nothing waits";
}

}  // namespace
}  // namespace quorbel
