// Text from outside (a DAT's token, a CSV's field) quoted in a message: a
// crafted file can hold a name of many megabytes, and the message goes to a
// terminal, a log and JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorbel {

// Holds every display name whole: 95 bytes of Windows-1252 are at most 285
// of UTF-8.
inline constexpr std::size_t EXCERPT_BYTES = 300;

// The text as it is when it has at most EXCERPT_BYTES bytes; else as many of
// its first bytes as end on a character's end, and "…". A byte that is no
// UTF-8 counts as a character of its own.
std::string excerpt(std::string_view text);

}  // namespace quorbel
