#include "names/launcher_list.h"

#include "formats/romlist_format.h"
#include "build/list_order.h"
#include "build/merge_and_write.h"
#include "names/list_scan_order.h"

namespace quorbel {

LauncherList read_launcher_list(std::string_view program_dir, FileSystem& fs,
                                const LogSink* writing_sink) {
  LauncherList list;
  if (program_dir.size() >= sizeof BuildRequest::program_dir) {
    list.problem = "the folder's path is too long: " + std::string(program_dir);
    return list;
  }
  if (writing_sink != nullptr && !lock_program_dir(program_dir, *writing_sink, fs, list.lock)) {
    list.busy = true;
    return list;
  }
  list.files = read_launcher_files(program_dir, fs);
  if (writing_sink != nullptr) restore_interrupted_files(program_dir, list.files, *writing_sink, fs);
  const ProgramFile& file = list.files.list;
  std::string path = std::string(program_dir) + "/" + file.name;
  to_native_separators(path);
  if (!file.found)
    list.problem = "no " + std::string(LIST_FILE_NAME) + " in " + std::string(program_dir);
  else if (!file.bytes)
    list.problem = with_os_reason("cannot read " + path, file.read_error);
  else if (!read_rom_list(file.bytes.data(), file.bytes.size(), list.entries, &list.lines))
    list.problem = path + ": not a list file (damaged or foreign)";
  return list;
}

std::optional<bool> lists_short_initial_lines(const LauncherList& list) {
  // Only the second line under the 8.3 initial gives an entry two lines.
  if (list.lines.size() > list.entries.count()) return true;
  if (build_list_items(list.entries, 1).size() > list.entries.count()) return false;
  return std::nullopt;
}

int publish_launcher_list(std::string_view program_dir, LauncherList& list, bool short_initial,
                          bool preview, const LogSink& sink, BuildReport& report,
                          FileSystem& fs) {
  BuildRequest request;
  program_dir.copy(request.program_dir, sizeof request.program_dir - 1);
  request.opt_short_initial = short_initial ? 1 : 0;
  request.opt_update_favourites = 1;
  request.opt_preview = preview ? 1 : 0;
  restore_scan_order(list.entries, list.lines);
  report = BuildReport{};
  return publish_list(request, list.files, list.entries, sink, report, fs);
}

}  // namespace quorbel
