/*
 * Text piles up in one string until take swaps it out; even an empty take restarts the wait that
 * due measures.
 */
#include "window/log_batch.h"

#include <utility>

namespace quorbel {

void LogBatch::add(std::u16string_view line) {
  pending_ += line;
  pending_ += u"\r\n";
}

bool LogBatch::due(Clock::time_point now) const {
  return !pending_.empty() && now - last_take_ >= INTERVAL;
}

std::u16string LogBatch::take(Clock::time_point now) {
  last_take_ = now;
  return std::exchange(pending_, std::u16string());
}

}  // namespace quorbel
