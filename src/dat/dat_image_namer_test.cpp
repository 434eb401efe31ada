/*
 * Scans files in a temporary folder with a DatImageNamer plugged in, and checks the names the
 * entries end up with and how many files were read whole. The DATs are built in memory from the
 * same bytes that are written to the files, so sizes and hashes agree.
 */
#include "dat/dat_image_namer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include "support/scan_test_run.h"
#include "support/temp_folder.h"

namespace quorbel {
namespace {

using testing::ScanRun;
using testing::TempFolder;

// One call over all the bytes gives the same CRC32 as the namer's chunk by chunk sum.
std::uint32_t crc_of(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// No description is set, so the game's name becomes the display name.
DatRom rom(const char* game, std::string_view bytes) {
  DatRom r;
  r.game_name = game;
  r.size = bytes.size();
  r.crc32 = crc_of(bytes);
  return r;
}

// An image of 40 KiB with "AB" only at 24576: its signature is found in the
// bytes read to name it, past the fixed places.
std::string late_signature_image(char fill) {
  std::string bytes(40 * 1024, fill);
  bytes[24576] = 'A';
  bytes[24577] = 'B';
  return bytes;
}

TEST(DatImageNamer, NamesTheNewImagesThatADatKnowsAndReadsEachOnce) {
  TempFolder dir;
  const std::string known = late_signature_image('k');
  const std::string kept = late_signature_image('o');
  // Has the size of a DAT rom but another CRC32, so it is read whole and keeps its file name.
  const std::string same_size_other = late_signature_image('u');
  std::string unsigned_known(40 * 1024, 'z');
  dir.write("KNOWN.ROM", known);
  dir.write("KEPT.ROM", kept);
  dir.write("OTHER.ROM", same_size_other);
  dir.write("ODD.ROM", "AB odd size");
  dir.write("NOSIG.ROM", unsigned_known);

  DatNames names;
  names.add({rom("Known Game", known), rom("Kept Game", kept), rom("No Signature", unsigned_known)});
  // The DAT knows the content of KEPT.ROM too, so only this list stops it from being renamed.
  DatImageNamer namer(names, {"KEPT.ROM"});
  ScanRun scan;
  scan.context.input.options.check_signature = true;
  scan.context.input.namer = &namer;
  scan.run(dir.wide());

  ASSERT_NE(scan.find("KNOWN.ROM"), nullptr);
  EXPECT_STREQ(scan.find("KNOWN.ROM")->display_name, "Known Game");
  EXPECT_STREQ(scan.find("KEPT.ROM")->display_name, "KEPT.ROM");  // the old list names it
  EXPECT_STREQ(scan.find("OTHER.ROM")->display_name, "OTHER.ROM");
  EXPECT_STREQ(scan.find("ODD.ROM")->display_name, "ODD.ROM");
  EXPECT_EQ(scan.find("NOSIG.ROM"), nullptr);
  EXPECT_EQ(scan.lines(), (std::multiset<std::string>{"rejected (no AB signature): NOSIG.ROM"}));
  // KNOWN, OTHER and NOSIG have a size of the DAT; KEPT and ODD are not read whole.
  EXPECT_EQ(scan.context.outcome.read_whole_count, 3);
  // NOSIG.ROM is counted with KNOWN.ROM: the DAT names it, although the scan then rejects it.
  EXPECT_EQ(namer.named_count(), 2);
}

// Both roms have the image's size and CRC32. The one added first gives a SHA-1 that is not the
// image's, so the match must pass over it and take the second.
TEST(DatImageNamer, TheSha1OfARomThatGivesOneMustMatchToo) {
  TempFolder dir;
  const std::string image(5000, 'x');
  dir.write("X.ROM", image);
  DatRom with_sha1 = rom("Wrong SHA-1", image);
  with_sha1.sha1 = Sha1Digest{};
  DatRom right = rom("Right SHA-1", image);
  Sha1 sha1;
  sha1.update({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
  right.sha1 = sha1.finish();
  DatNames names;
  names.add({with_sha1, right});
  DatImageNamer namer(names, {});
  ScanRun scan;
  scan.context.input.namer = &namer;
  scan.run(dir.wide());
  ASSERT_NE(scan.find("X.ROM"), nullptr);
  EXPECT_STREQ(scan.find("X.ROM")->display_name, "Right SHA-1");
}

}  // namespace
}  // namespace quorbel
