#include "window/command_tail.h"

#include <string_view>

namespace quorbel {

namespace {

// U+0001 to U+0020: everything that separates tokens.
bool is_blank(char16_t c) { return c != 0 && c <= u' '; }

}  // namespace

const char16_t* command_tail(const char16_t* command_line) {
  if (command_line == nullptr) return u"";
  const char16_t* p = command_line;
  bool quoted = false;
  for (; *p != 0; ++p) {
    if (*p == u'"') {
      quoted = !quoted;
    } else if (is_blank(*p) && !quoted) {
      break;
    }
  }
  while (is_blank(*p)) ++p;
  return p;
}

bool wants_unattended_run(const char16_t* tail) {
  return tail != nullptr && std::u16string_view(tail).find(u"/go") != std::u16string_view::npos;
}

}  // namespace quorbel
