#include "dat/dat_image_namer.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include "support/bytes_read_handle.h"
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

// One game per rom, named title, whose rom has the bytes' size and CRC32.
struct Game {
  std::string title;
  std::string_view bytes;
  std::optional<Sha1Digest> sha1 = std::nullopt;
};
DatFile dat_of(std::vector<Game> games) {
  DatFile dat;
  for (const Game& game : games) {
    DatRom r;
    r.size = game.bytes.size();
    r.crc32 = crc_of(game.bytes);
    r.sha1 = game.sha1;
    r.game = static_cast<std::uint32_t>(dat.titles.size());
    dat.titles.push_back(game.title);
    dat.roms.push_back(r);
  }
  return dat;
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
  const std::string same_size_other = late_signature_image('u');
  std::string unsigned_known(40 * 1024, 'z');
  dir.write("KNOWN.ROM", known);
  dir.write("KEPT.ROM", kept);
  dir.write("OTHER.ROM", same_size_other);
  dir.write("ODD.ROM", "AB odd size");
  dir.write("NOSIG.ROM", unsigned_known);

  DatNames names;
  names.add(dat_of({{"Known Game", known}, {"Kept Game", kept}, {"No Signature", unsigned_known}}),
            "msx.dat");
  DatImageNamer namer(names, {"KEPT.ROM"});
  ScanRun scan(os_file_system());
  scan.context.input.options.check_signature = true;
  scan.context.input.namer = &namer;
  scan.run(dir.native());

  ASSERT_NE(scan.find("KNOWN.ROM"), nullptr);
  EXPECT_STREQ(scan.find("KNOWN.ROM")->display_name, "Known Game");
  EXPECT_STREQ(scan.find("KEPT.ROM")->display_name, "KEPT.ROM");  // the old list names it
  EXPECT_STREQ(scan.find("OTHER.ROM")->display_name, "OTHER.ROM");
  EXPECT_STREQ(scan.find("ODD.ROM")->display_name, "ODD.ROM");
  EXPECT_EQ(scan.find("NOSIG.ROM"), nullptr);
  EXPECT_EQ(scan.lines(), (std::multiset<std::string>{"rejected (no AB signature): NOSIG.ROM"}));
  // KNOWN, OTHER and NOSIG have a size of the DAT; KEPT and ODD are not read whole.
  EXPECT_EQ(scan.context.outcome.read_whole_count, 3);
  EXPECT_EQ(scan.table.content_named,
            (std::vector<ContentNamed>{
                {static_cast<std::size_t>(scan.find("KNOWN.ROM") - scan.table.entries.data()),
                 "msx.dat"}}));
}

Sha1Digest sha1_of(std::string_view bytes) {
  Sha1 sha1;
  sha1.update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  return sha1.finish();
}

// Small images come whole in one buffer, the SHA-1 taken from it after the
// CRC32; larger ones are hashed as they are read.
TEST(DatImageNamer, TheSha1OfARomThatGivesOneMustMatchToo) {
  for (const std::size_t size : {std::size_t{5000}, WHOLE_READ_CHUNK + 5000}) {
    SCOPED_TRACE(size);
    TempFolder dir;
    const std::string image(size, 'x');
    dir.write("X.ROM", image);
    DatNames names;
    names.add(
        dat_of({{"Wrong SHA-1", image, Sha1Digest{}}, {"Right SHA-1", image, sha1_of(image)}}),
        "msx.dat");
    DatImageNamer namer(names, {});
    ScanRun scan(os_file_system());
    scan.context.input.namer = &namer;
    scan.run(dir.native());
    ASSERT_NE(scan.find("X.ROM"), nullptr);
    EXPECT_STREQ(scan.find("X.ROM")->display_name, "Right SHA-1");
  }
}

// One buffer serves every image, and each is asked of the file once, in the
// largest pieces the buffer takes.
TEST(DatImageNamer, ImagesAreReadOnceIntoOneReusedBuffer) {
  const std::string matched(3000, 'm'), large(WHOLE_READ_CHUNK + 10, 'l');
  DatNames names;
  names.add(dat_of({{"Matched", matched, sha1_of(matched)}, {"Large", large, sha1_of(large)}}),
            "msx.dat");
  DatImageNamer namer(names, {});
  ByteBuffer buffer;
  using Read = testing::ReadLog::Read;
  const std::int64_t chunk = static_cast<std::int64_t>(WHOLE_READ_CHUNK);
  const struct {
    const std::string* image;
    const char* name;
    std::vector<Read> reads;
  } cases[] = {
      {&matched, "Matched", {{0, 3000}, {3000, 1}}},
      {&large, "Large", {{0, static_cast<int>(chunk)}, {chunk, 10}, {chunk + 10, 1}}},
  };
  for (const auto& c : cases) {
    testing::ReadLog log;
    testing::BytesReadHandle file(std::vector<std::uint8_t>(c.image->begin(), c.image->end()),
                                  &log);
    ASSERT_TRUE(namer.wants("X.ROM", c.image->size()));
    EXPECT_EQ(read_whole_image(namer, file, c.image->size(), buffer).name.text, c.name);
    EXPECT_EQ(log.reads, c.reads) << c.name;
  }
  EXPECT_EQ(buffer.size(), WHOLE_READ_CHUNK);
}

}  // namespace
}  // namespace quorbel
