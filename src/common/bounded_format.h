// Formatting into fixed buffers: the result is cut to the buffer and always
// terminated.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string_view>

#ifdef __MINGW_PRINTF_FORMAT
#define QUORBEL_PRINTF(fmt, args) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, args)))
#else
#define QUORBEL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#endif

namespace quorbel {

// Every path the program forms (a scan's relative paths, the folder prefixes
// of a run, the names of a safe replacement) is formed in a buffer of this
// size: 1099 bytes and the NUL.
inline constexpr std::size_t PATH_BUFFER_SIZE = 1100;

// snprintf into dst[capacity] (capacity > 0); returns the length written.
std::size_t format_bounded(char* dst, std::size_t capacity, const char* format, ...)
    QUORBEL_PRINTF(3, 4);
std::size_t vformat_bounded(char* dst, std::size_t capacity, const char* format, va_list args);

template <std::size_t N>
std::size_t append_bounded(char (&dst)[N], std::string_view text);
// Appends text to the NUL-terminated string in dst[capacity], cutting what does
// not fit; returns the new length.
std::size_t append_bounded(char* dst, std::size_t capacity, std::string_view text);

template <std::size_t N>
std::size_t append_bounded(char (&dst)[N], std::string_view text) {
  return append_bounded(dst, N, text);
}

// The wide counterpart, for UTF-16 texts of the front ends. It knows "%d" (an
// int), "%ls" (a NUL-terminated const char16_t*) and "%%".
std::size_t format_wide_bounded(char16_t* dst, std::size_t capacity, const char16_t* format, ...);

}  // namespace quorbel
