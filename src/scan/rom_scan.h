// The recursive scan of a folder tree for usable ROM images.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/alloc.h"
#include "common/log.h"
#include "formats/rom_table.h"
#include "platform/file_system.h"
#include "scan/rom_signature.h"
#include "scan/scan_coverage.h"

namespace quorbel {

// Deepest level below the scanned folder whose sub-folders are still entered.
inline constexpr int MAX_SCAN_DEPTH = 65;

// What a front end may show while a scan runs; brought up to date right
// before each call of the cancel check.
struct ScanProgress {
  int entries = 0;     // records taken up before this one
  int roms = 0;        // images accepted so far
  int read_whole = 0;  // images read whole so far, to be named by their content
};

// Chunks in which an image is read whole; the first holds every place of the
// signature test, and an image of up to this size is all in one buffer.
inline constexpr std::size_t WHOLE_READ_CHUNK = SIGNATURE_SEARCH_BYTES;

// The name that an image's bytes give, and what gave it.
struct ContentName {
  // Windows-1252, longer than a display name may be (the scan fits it);
  // empty when the bytes give no name.
  std::string text;
  std::string_view source;  // a DAT's file name, seen in the namer's DATs
};

// Names images by their content (the titles of DAT files). Asked for each
// image that passes the tests of its name whether it wants the image's bytes;
// then given all of them, in order, after begin(), and asked for the name
// they give. The scan reads such an image once: the same bytes serve the
// signature test.
class ContentNamer {
 public:
  virtual ~ContentNamer() = default;
  virtual bool wants(std::string_view short_path, std::uint64_t size) = 0;
  // whole_at_end: name() gets every byte of the image in one piece (it is no
  // larger than WHOLE_READ_CHUNK), so what only some images need can wait.
  virtual void begin(bool whole_at_end) = 0;
  virtual void take(std::span<const std::uint8_t> bytes) = 0;
  // whole: the image's bytes when begin() said so, else empty.
  virtual ContentName name(std::span<const std::uint8_t> whole) = 0;
};

// Which images the scan takes and where it looks.
struct ScanOptions {
  bool subfolders = false;       // enter sub-folders
  bool check_signature = false;  // take only images with the "AB" signature
  bool keep_long_names = false;  // fill the table's long_names
};

// What the caller gives a scan.
struct ScanInput {
  ScanOptions options;
  RomTable* table = nullptr;         // receives the accepted images
  LogSink log;                       // may be empty
  CancelCheck cancel_check;          // may be empty
  FileSystem* fs = nullptr;          // set before the scan
  ScanProgress* progress = nullptr;  // may be null
  ContentNamer* namer = nullptr;     // may be null: every image is named by its file name
};

// What a scan gives back, summed over every call of scan_folder with its
// context.
struct ScanOutcome {
  // Images ending in ".rom" that were rejected, and sub-folders skipped that
  // could not be entered (too deep, or without an 8.3 name that can be
  // used); a folder loop or a folder left out on purpose is neither.
  int rejected_files = 0;
  int skipped_folders = 0;
  // Images and folders rejected for want of an 8.3 name: none given by the
  // file system, and a long name that is not one.
  int unnamed_images = 0;
  int unnamed_folders = 0;
  // Images and folders whose 8.3 name the file system keeps but cannot give
  // exactly.
  int inexact_names = 0;
  bool cancelled = false;  // cancel_check asked to stop; stays set
  int entry_counter = 0;   // records taken up while cancel_check is set
  int read_whole_count = 0;
  // Where the scan looked; the caller sets the folder scanned, the scan adds
  // what is there but could not be read.
  ScanCoverage coverage;

  // What the report counts as rejected: both of the above.
  int rejected_count() const { return rejected_files + skipped_folders; }
};

// One scan: what it was given and what it found. Its working state (the
// folders on the way down) lives in scan_folder.
struct ScanContext {
  ScanInput input;
  ScanOutcome outcome;
};

// Scans folder (its full path) whose relative paths from the program folder
// are short_prefix (8.3) and long_prefix (long names), "\" between parts;
// depth 0 for the folder that the run scans.
void scan_folder(ScanContext& context, std::string_view folder, std::string_view short_prefix,
                 std::string_view long_prefix, int depth);
// The same for the folder opened already (null when it could not be, and
// open_error says why); it stays the caller's.
void scan_folder(ScanContext& context, FolderHandle* handle, OsError open_error,
                 std::string_view short_prefix, std::string_view long_prefix, int depth);

// What reading an image whole for a namer gave.
struct WholeImage {
  SignatureCheck signature = Signature::none;  // the "AB" signature test on its first bytes
  ContentName name;                            // the namer's; empty when it gave none
};

// Reads the image of that listed size once, from start to end, into the
// namer (after its begin()); its first chunk also answers the signature
// test. A read that fails or ends elsewhere than at the size names nothing,
// and the places it did not reach hold no signature (and say why, when the
// system failed). buffer is reused from image to image: it is made
// WHOLE_READ_CHUNK bytes the first time, never zero-filled.
WholeImage read_whole_image(ContentNamer& namer, ReadHandle& file, std::uint64_t size,
                            ByteBuffer& buffer);

}  // namespace quorbel
