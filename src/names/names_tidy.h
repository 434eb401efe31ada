// The list's names tidied on demand: each line whose name was made from its
// file (its file's own name or a tidy name, as the record beside the list
// says; without it, a name still its file's own) gets the tidy name of that
// file, and the list is laid out again and written as a names import writes
// it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "common/status.h"
#include "list_builder/build_request.h"
#include "names/names_import.h"
#include "scan/rom_scan.h"
#include "common/alloc.h"
#include "platform/file_system.h"

namespace quorbel {

class DatImageNamer;
class DatNames;
struct LineFile;

struct NamesTidyOptions {
  bool all = false;        // typed names and names a DAT gave too
  unsigned keep_tags = 0;  // KEEP_*
  // Each ROM under its 8.3 initial too; by default as the list has it.
  std::optional<bool> short_initial;
  bool preview = false;
  // Writes even where the ".bak" it would refresh holds names that cannot
  // be read.
  bool force = false;
  // Where a DAT knows a line's file by its content, the DAT's title is
  // tidied instead of the file name. May be null.
  const DatNames* dat_names = nullptr;
};

struct NamesTidyReport {
  bool list_read = false;  // the list was read: the figures below are its
  int changed = 0;
  int unchanged = 0;                // tidied to the name they had
  int typed = 0;                    // typed names left as they are (without all)
  int dat_kept = 0;                 // names a DAT gave, left as they are (without all)
  int gone = 0;                     // entries whose file is not there, left as they are
  std::vector<NameChange> changes;  // in list order, UTF-8
  // Of the list laid out again, as names import fills it.
  BuildReport list;
};

// The title that the namer's DATs give the file of a line, read whole
// through its folder, and the DAT's file name; empty when no DAT knows it or
// it cannot be read whole.
ContentName dat_title_of(DatImageNamer& namer, const LineFile& file, FolderHandle& folder,
                         ByteBuffer& buffer);

// Done, or a failure of read_launcher_list (no list to tidy; none for a
// preview that met where the tidy for real stops, in report.list's
// real_run_stop) or of publish_launcher_list (logged). Nothing is written
// with preview or when no name changes.
Status tidy_list_names(std::string_view program_dir, const NamesTidyOptions& options,
                       const LogSink& sink, NamesTidyReport& report, FileSystem& fs);

}  // namespace quorbel
