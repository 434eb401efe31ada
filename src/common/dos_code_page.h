// The DOS code pages in which FAT stores its 8.3 names. The launcher looks an
// 8.3 name up by those stored bytes, so a name that the system hands over as
// text must be turned back into them exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorbel {

enum class DosCodePage { cp437, cp850 };

// The page of that number (437, 850), or nothing for a page not known here.
std::optional<DosCodePage> dos_code_page(int number);

// The character that byte b stands for (0x00 to 0x7F are ASCII).
char16_t dos_to_char16(DosCodePage page, std::uint8_t b);

// The byte that stands for c, or nothing when the page has no such character.
std::optional<std::uint8_t> char16_to_dos(DosCodePage page, char16_t c);

// The text as the bytes of an 8.3 name in the page, upper case as FAT keeps
// it (a letter whose capital the page lacks stays as it is); nothing when a
// character has no byte there. Without a page only ASCII passes.
std::optional<std::string> short_name_bytes(std::u16string_view text, std::optional<DosCodePage> page);

}  // namespace quorbel
