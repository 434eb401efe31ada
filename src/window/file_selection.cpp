/*
 * Splits the dialog's NUL-parted buffer into full paths, and joins paths into one line for
 * display.
 */
#include "window/file_selection.h"

namespace quorbel {

std::vector<std::u16string> chosen_files(std::u16string_view buffer) {
  std::vector<std::u16string_view> parts;
  // An empty part ends the list, so the unused NULs of a large buffer are ignored. Without a
  // closing NUL the last part runs to the buffer's end.
  for (std::size_t start = 0; start < buffer.size() && buffer[start] != u'\0';) {
    std::size_t end = buffer.find(u'\0', start);
    if (end == std::u16string_view::npos) end = buffer.size();
    parts.push_back(buffer.substr(start, end - start));
    start = end + 1;
  }
  // A single part is already a full path, with no folder to put before it.
  if (parts.size() <= 1) return {parts.begin(), parts.end()};
  // A folder that is a drive's root ends with its separator already.
  std::u16string folder(parts.front());
  if (folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
  std::vector<std::u16string> files;
  for (std::size_t i = 1; i < parts.size(); ++i) files.push_back(folder + std::u16string(parts[i]));
  return files;
}

std::u16string files_line(const std::vector<std::u16string>& files) {
  std::u16string line;
  for (const std::u16string& file : files) line += (line.empty() ? u"" : u"; ") + file;
  return line;
}

}  // namespace quorbel
