#include "common/bounded_format.h"

#include <cstdio>
#include <cstring>

namespace quorbel {

std::size_t vformat_bounded(char* dst, std::size_t capacity, const char* format, va_list args) {
  const int wanted = std::vsnprintf(dst, capacity, format, args);
  if (wanted < 0) {
    // An encoding error leaves the buffer undefined; make it a valid empty text.
    dst[0] = '\0';
    return 0;
  }
  const std::size_t length = static_cast<std::size_t>(wanted);
  return length < capacity ? length : capacity - 1;
}

std::size_t format_bounded(char* dst, std::size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::size_t length = vformat_bounded(dst, capacity, format, args);
  va_end(args);
  return length;
}

namespace {

// Writes units into a wide buffer, dropping what does not fit before the
// terminator.
class WideWriter {
 public:
  WideWriter(char16_t* dst, std::size_t capacity) : dst_(dst), limit_(capacity - 1) {}

  void put(char16_t unit) {
    if (length_ < limit_) dst_[length_++] = unit;
  }
  void put_ascii(const char* text) {
    while (*text != '\0') put(static_cast<char16_t>(*text++));
  }
  std::size_t finish() {
    dst_[length_] = u'\0';
    return length_;
  }

 private:
  char16_t* dst_;
  std::size_t limit_;
  std::size_t length_ = 0;
};

}  // namespace

std::size_t format_wide_bounded(char16_t* dst, std::size_t capacity, const char16_t* format, ...) {
  WideWriter out(dst, capacity);
  va_list args;
  va_start(args, format);
  for (const char16_t* p = format; *p != u'\0'; ++p) {
    if (*p != u'%') {
      out.put(*p);
    } else if (p[1] == u'%') {
      out.put(u'%');
      ++p;
    } else if (p[1] == u'd') {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", va_arg(args, int));
      out.put_ascii(digits);
      ++p;
    } else if (p[1] == u'l' && p[2] == u's') {
      const char16_t* text = va_arg(args, const char16_t*);
      if (text == nullptr) {
        out.put_ascii("(null)");
      } else {
        while (*text != u'\0') out.put(*text++);
      }
      p += 2;
    } else {
      // Not a directive this formatter knows: the "%" stands as text.
      out.put(u'%');
    }
  }
  va_end(args);
  return out.finish();
}

}  // namespace quorbel
