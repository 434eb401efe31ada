// Paths for the Win32 file calls. Past MAX_PATH those calls take only the
// extended-length form ("\\?\C:\..." or "\\?\UNC\server\share\..."), which the
// system uses as it stands, so it is made from the full, normalised path.
#pragma once

#include <string>
#include <string_view>

namespace quorbel {

// path (UTF-8) as a wide string for the Win32 calls: unchanged while it is
// short enough, else in the extended-length form with "/" turned into "\".
std::wstring win32_path(std::string_view path);
// A wide text of the system as UTF-8, and back, every text unchanged by the
// way there and back (also one that is no valid UTF-16).
std::string utf8_of(const wchar_t* text);
std::string utf8_of(std::wstring_view text);
std::wstring wide_of(std::string_view text);

}  // namespace quorbel
