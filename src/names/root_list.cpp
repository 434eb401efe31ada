/*
 * Gathers the launcher's files from the program folder and decodes the list among them into
 * entries and lines, or leaves one message in problem for the first step that stopped it.
 */
#include "names/root_list.h"

#include "formats/romlist_format.h"

namespace quorbel {

RootList read_root_list(std::string_view program_dir, FileSystem& fs,
                        const LogSink* restore_sink) {
  RootList list;
  list.files = read_launcher_files(program_dir, fs);
  if (restore_sink != nullptr) restore_interrupted_files(program_dir, list.files, *restore_sink, fs);
  const ProgramFile& file = list.files.list;
  std::string path = std::string(program_dir) + "/" + file.name;
  to_native_separators(path);
  // found is tested before bytes, so an absent list is not reported as a read error.
  if (!file.found)
    list.problem = "no " + std::string(LIST_FILE_NAME) + " in " + std::string(program_dir);
  else if (!file.bytes)
    list.problem = with_os_reason("cannot read " + path, file.read_error);
  else if (read_rom_list(file.bytes.data(), file.bytes.size(), list.entries, &list.lines) != ROMLIST_OK)
    list.problem = path + ": not a list file (damaged or foreign)";
  return list;
}

}  // namespace quorbel
