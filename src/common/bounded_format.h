// Formatting into fixed buffers: the result is cut to the buffer and always
// terminated.
#pragma once

#include <cstdarg>
#include <cstddef>

#ifdef __MINGW_PRINTF_FORMAT
#define QUORBEL_PRINTF(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#else
#define QUORBEL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace quorbel {

// snprintf into dst[capacity] (capacity > 0); returns the length written.
std::size_t format_bounded(char* dst, std::size_t capacity, const char* format, ...)
    QUORBEL_PRINTF(3, 4);
std::size_t vformat_bounded(char* dst, std::size_t capacity, const char* format, va_list args);

// The wide counterpart, for UTF-16 texts of the front ends. It knows "%d" (an
// int), "%ls" (a NUL-terminated const char16_t*) and "%%".
std::size_t format_wide_bounded(char16_t* dst, std::size_t capacity, const char16_t* format, ...);

}  // namespace quorbel
