/*
 * Decides whether entries lacking 8.3 names can be blamed on the volume that holds the folder, and
 * if so logs one line with the cause, the counts and a remedy. A zero total, an unknown volume or
 * a FAT volume that does give short names yields an empty count and no log. Otherwise the caller
 * gets its own count back.
 */
#include "list_builder/missing_short_names.h"

#include <string>

#include "common/text_encoding.h"

namespace quorbel {

namespace {

// Compares only what follows the last dot, ignoring case, so "fuse.exfat" and "exfat" both match;
// with no dot the whole string is compared.
bool is_exfat(std::string_view file_system) {
  const std::size_t dot = file_system.rfind('.');
  return equals_ignoring_ascii_case(file_system.substr(dot == std::string_view::npos ? 0 : dot + 1),
                                    "exfat");
}

}  // namespace

UnnamedCount explain_missing_short_names(FileSystem& fs, std::string_view folder,
                                         std::string_view long_prefix, const UnnamedCount& unnamed,
                                         const LogSink& sink) {
  if (unnamed.total() == 0) return {};
  const std::optional<FolderVolume> volume = fs.folder_volume(folder);
  // On FAT every entry has its 8.3 name: one without is the name's own fault.
  if (!volume || (volume->fat && volume->gives_short_names)) return {};
  const std::string& file_system = volume->file_system;

  const char* what;
  const char* advice;
  // Tested before the flags, so exFAT gets the reformatting advice whatever they say.
  if (is_exfat(volume->file_system)) {
    what = "no 8.3 names on this file system";
    advice = "the launcher needs a card formatted FAT16 or FAT32";
  } else if (volume->fat) {
    what = "the system shows no 8.3 names of this FAT volume";
    advice = "mount the card with the system's own vfat driver";
  } else if (volume->gives_short_names) {
    what = "8.3 names are off on this volume";
    advice = "run on the card itself rather than a copy";
  } else {
    what = "no 8.3 names on this file system";
    advice = "run on the card itself, mounted as vfat, rather than a copy";
  }
  // Large enough for two 11-character ints in the longer wording: 59 characters plus the
  // terminator.
  char counted[96];
  // Zero images still print when folders are counted: "0 images and 1 folder left without one".
  if (unnamed.folders == 0)
    format_bounded(counted, sizeof counted, "%d image%s left without one", unnamed.images,
                   unnamed.images == 1 ? "" : "s");
  else
    format_bounded(counted, sizeof counted, "%d image%s and %d folder%s left without one",
                   unnamed.images, unnamed.images == 1 ? "" : "s", unnamed.folders,
                   unnamed.folders == 1 ? "" : "s");
  const std::string_view named = long_prefix.empty() ? std::string_view("(root)") : long_prefix;
  log_printf(sink, {LogKind::no_short_names, named, file_system}, "%s (%s): %s; %s", what,
             file_system.c_str(), counted, advice);
  return unnamed;
}

}  // namespace quorbel
