#include "common/log.h"

#include <cstdarg>

namespace quorbel {

void log_printf(const LogSink& sink, const char* format, ...) {
  char line[LOG_BUFFER_SIZE];
  va_list args;
  va_start(args, format);
  vformat_bounded(line, sizeof line, format, args);
  va_end(args);
  if (sink.callback != nullptr) sink.callback(line, sink.user);
}

}  // namespace quorbel
