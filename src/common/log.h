// The log line formatter behind every message of a run, and the two callbacks
// that a front end hands to the list builder.
#pragma once

#include <cstddef>

#include "common/bounded_format.h"

namespace quorbel {

// Receives one NUL-terminated Windows-1252 line; the text lives only for the call.
using LogCallback = int (*)(const char* text, int user);
// Non-zero asks the run to stop.
using CancelCheck = int (*)(int user);

struct LogSink {
  LogCallback callback = nullptr;  // may be null: lines are formatted and dropped
  int user = 0;
};

inline constexpr std::size_t LOG_BUFFER_SIZE = 1400;

// Formats like snprintf into a 1400-byte buffer (a longer line is cut to 1399
// bytes) and hands it to the sink's callback.
void log_printf(const LogSink& sink, const char* format, ...) QUORBEL_PRINTF(2, 3);

}  // namespace quorbel
