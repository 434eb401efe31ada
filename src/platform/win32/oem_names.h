// Windows hands a FAT volume's 8.3 names over as UTF-16, converted from the
// bytes on the volume with the OEM code page; the launcher looks up those
// bytes, so the name goes back through the same code page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorbel {

// The name in the OEM code page, its ASCII letters in capitals as FAT
// stores them (never a byte of a double-byte character), or nothing when a character has no exact
// byte there (no close-character substitution) or the name is too long for
// an 8.3 name.
std::optional<std::string> oem_bytes(std::u16string_view name);

}  // namespace quorbel
