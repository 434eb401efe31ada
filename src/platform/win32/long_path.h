// Paths for the Win32 file calls. Past MAX_PATH those calls take only the
// extended-length form ("\\?\C:\..." or "\\?\UNC\server\share\..."), which the
// system uses as it stands, so it is made from the full, normalised path.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

// path as a wide string for the Win32 calls: unchanged while it is short
// enough, else in the extended-length form with "/" turned into "\".
std::wstring win32_path(std::u16string_view path);

}  // namespace quorbel
