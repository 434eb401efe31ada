// The second half of a run: the old files read, names merged, lines ordered,
// limits warned, and the new files written.
#pragma once

#include "common/log.h"
#include "formats/rom_table.h"
#include "generate/build_request.h"
#include "platform/file_system.h"

namespace quorbel {

inline constexpr int SECTION_ROM_LIMIT = 255;
inline constexpr int SECTION_NAME_BYTES_LIMIT = 10240;
inline constexpr char LIST_FILE_NAME[] = "romList.lch";
inline constexpr char FAV_FILE_NAME[] = "VRAX.FAV";

// 0, BUILD_TOO_MANY_ENTRIES, BUILD_OLD_LIST_KEPT or BUILD_WRITE_FAILED. May replace the display
// names of table's entries with those of the old list.
int merge_and_write(const BuildRequest& request, RomTable& table, const LogSink& sink,
                    BuildReport& report, FileSystem& fs);

}  // namespace quorbel
