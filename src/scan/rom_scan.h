// The recursive scan of a folder tree for usable ROM images.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "formats/rom_table.h"
#include "platform/file_system.h"

namespace quorbel {

// Deepest level below the scanned folder whose sub-folders are still entered.
inline constexpr int MAX_SCAN_DEPTH = 65;

// What a front end may show while a scan runs; brought up to date right
// before each call of the cancel check.
struct ScanProgress {
  int entries = 0;  // records taken up before this one
  int roms = 0;     // images accepted so far
};

// Which images the scan takes and where it looks.
struct ScanOptions {
  bool subfolders = false;       // enter sub-folders
  bool check_signature = false;  // take only images with the "AB" signature
  bool keep_long_names = false;  // fill the table's long_names
};

struct ScanContext {
  ScanOptions options;
  RomTable* table = nullptr;
  LogSink log;                // may be empty
  CancelCheck cancel_check;   // may be empty
  int rejected_count = 0;
  bool cancelled = false;
  int entry_counter = 0;  // records taken up while cancel_check is set
  FileSystem* fs = &os_file_system();
  ScanProgress* progress = nullptr;  // may be null
  // The scan's own working state.
  std::vector<FolderIdentity> folder_path;  // folders from the scanned one down
};

// Scans folder (wide full path) whose relative paths from the program folder
// are short_prefix (8.3) and long_prefix (Windows-1252); depth 0 for the folder
// that the run scans.
void scan_folder(ScanContext& context, std::u16string_view folder, const char* short_prefix,
                 const char* long_prefix, int depth);

// Bytes read at offset (fewer at the end of the file), or -1.
int read_file_range(std::u16string_view path, std::int32_t offset, void* buffer, int length,
                    FileSystem& fs = os_file_system());

}  // namespace quorbel
