// When a further Ctrl-C ends the program at once. A terminal, or `timeout`,
// signals the program and its whole process group, so one request often
// arrives twice in a row: those belong to the first. Times are milliseconds
// of a monotonic clock; only their differences count, so they may wrap.
#pragma once

namespace quorbel {

inline constexpr unsigned INTERRUPT_GRACE_MS = 500;

// A Ctrl-C at now_ms after a first one at first_ms, which the program took up
// at taken_ms when taken. One within the grace of the first, or of its taking
// up, is the same request; a later one ends the program, also while the first
// waits to be taken up (a read that hangs on a failing card).
constexpr bool interrupt_ends_at_once(unsigned now_ms, unsigned first_ms, bool taken,
                                      unsigned taken_ms) {
  if (now_ms - first_ms < INTERRUPT_GRACE_MS) return false;
  return !(taken && now_ms - taken_ms < INTERRUPT_GRACE_MS);
}

}  // namespace quorbel
