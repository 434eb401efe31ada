/*
 * Feeds whole DATs, written out as text, to read_dat and compares what comes back. An accepted DAT
 * is flattened into one string, so a single comparison covers titles, rom order, tags, sizes and
 * checksums, and rom_tags is exercised along the way. A refused DAT is judged by its fault and by
 * the line and reason in its detail. Cases stand in tables whose first field is printed on
 * failure; the format is not stated, since read_dat picks the reader from the text itself.
 */
#include "dat/dat_file.h"

#include "common/excerpt.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quorbel {
namespace {

// Nothing is copied, so the text must outlive the read. Its length, not a terminator, marks its
// end, which the UTF-16 case with its zero bytes depends on.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The number of games, then each rom as "game's title|tags|size|crc|sha1 or -".
std::string summary(const DatFile& dat) {
  // The games are counted apart from the lines below because a game without roms adds a title but
  // no line: the ClrMamePro case counts 5 games, yet only three of them have roms listed.
  std::string out = std::to_string(dat.titles.size()) + " games\n";
  for (std::size_t i = 0; i < dat.roms.size(); ++i) {
    const DatRom& r = dat.roms[i];
    // Eight digits and the terminating zero. The padding makes a CRC given as "1" come out as
    // 00000001.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(r.crc32));
    // A rom whose game index is out of range makes at() throw instead of reading past the titles.
    // Of a SHA-1 only the first and last bytes are shown, in decimal: 01...13 gives "1.19", enough
    // to see that both ends of the digest were filled.
    out += dat.titles.at(r.game) + "|" + rom_tags(dat, i) + "|" + std::to_string(r.size) + "|" +
           crc + "|" +
           (r.sha1 ? std::to_string((*r.sha1)[0]) + "." + std::to_string((*r.sha1)[19]) : "-") +
           "\n";
  }
  return out;
}

struct Good {
  const char* what;
  // A view is enough here: the texts are literals or the local string logiqx, which outlives the
  // table.
  std::string_view dat;
  const char* roms;
};

// This DOCTYPE refers to an outside DTD but declares nothing itself, and must be accepted. The
// refused cases hold one that declares an entity.
const char* const XML_HEAD =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
    "\"http://www.logiqx.com/Dats/datafile.dtd\">\n";

TEST(DatFile, ReadsEveryRomOfBothFormats) {
  // Covers what XML adds: named and numeric character references (&#8211; must arrive as the UTF-8
  // bytes E2 80 93), `machine` beside `game`, and a header whose name must not count as a game.
  // bad.rom gives no crc and is dropped, which leaves mg2.rom the only rom of its game, hence its
  // empty tags.
  const std::string logiqx =
      std::string(XML_HEAD) +
      "<datafile>\n"
      " <header><name>MSX</name><description>MSX - ROMs</description></header>\n"
      " <game name=\"Metal Gear (Japan)\">\n"
      "  <description>Metal Gear (Japan)</description>\n"
      "  <rom name=\"Metal Gear (Japan).rom\" size=\"131072\" crc=\"4a5b6c7d\" "
      "sha1=\"01234567890abcdef0123456789ABCDEF0123413\"/>\n"
      " </game>\n"
      " <game name=\"Tom &amp; Jerry &quot;Ltd&quot; &apos;88\">\n"
      "  <rom name=\"a.rom\" size=\"16384\" crc=\"0000000A\"/>\n"
      "  <rom name=\"b.rom\" size=\"8192\" crc=\"FFFFFFFF\"/>\n"
      " </game>\n"
      " <game name=\"No roms\"><description>none</description></game>\n"
      " <machine name=\"mgear2\"><description>Metal Gear 2 &#8211; Solid Snake</description>"
      "<rom name=\"mg2.rom\" size=\"524288\" crc=\"1\"/>"
      "<rom name=\"bad.rom\" status=\"nodump\" size=\"524288\"/></machine>\n"
      "</datafile>\n";
  // a.rom and b.rom have no group in their names, so they are numbered. The text DAT also has an
  // unknown key (md5) and an unknown block (clrmamepro) to pass over, and a bare word as well as a
  // quoted text for a name. In the last case the description is only a space, so the title falls
  // back to the name.
  const Good cases[] = {
      {"Logiqx XML", logiqx,
       "4 games\n"
       "Metal Gear (Japan)||131072|4a5b6c7d|1.19\n"
       "Tom & Jerry \"Ltd\" '88| (rom 1 of 2)|16384|0000000a|-\n"
       "Tom & Jerry \"Ltd\" '88| (rom 2 of 2)|8192|ffffffff|-\n"
       "Metal Gear 2 \xE2\x80\x93 Solid Snake||524288|00000001|-\n"},
      {"ClrMamePro",
       "clrmamepro (\n\tname \"MSX\"\n\tdescription \"MSX - ROMs\"\n)\n\n"
       "game (\n\tname \"Metal Gear (Japan)\"\n\tdescription \"Metal Gear (Japan)\"\n"
       "\trom ( name \"Metal Gear (Japan).rom\" size 131072 crc 4A5B6C7D "
       "sha1 01234567890abcdef0123456789ABCDEF0123413 )\n)\n"
       "game ( name \"Tom & Jerry 'Ltd' (1988)\" rom ( name a.rom size 16384 crc 0000000a ) "
       "rom ( name \"b.rom\" size 8192 crc ffffffff md5 00112233445566778899aabbccddeeff ) )\n"
       "game ( name \"No roms\" )\r\n"
       "resource ( name bios description \"The BIOS\" rom ( name bios.rom size 32768 crc 12 ) )\n"
       "game ( name nodump rom ( name x.rom size 8192 flags nodump ) )\n",
       "5 games\n"
       "Metal Gear (Japan)||131072|4a5b6c7d|1.19\n"
       "Tom & Jerry 'Ltd' (1988)| (rom 1 of 2)|16384|0000000a|-\n"
       "Tom & Jerry 'Ltd' (1988)| (rom 2 of 2)|8192|ffffffff|-\n"
       "The BIOS||32768|00000012|-\n"},
      {"an empty datafile", "<datafile/>", "0 games\n"},
      {"an empty text DAT", "\xEF\xBB\xBF\n", "0 games\n"},
      {"a white description",
       "game ( name \"Zanac (Japan)\" description \" \" rom ( size 1 crc 1 ) )",
       "1 games\nZanac (Japan)||1|00000001|-\n"},
  };
  for (const Good& c : cases) {
    const Result<DatFile> read = read_dat(bytes_of(c.dat));
    // Stops the test at a refusal, since the next line reads the DatFile, which then does not
    // exist.
    ASSERT_TRUE(read) << c.what << ": " << read.status().detail();
    EXPECT_EQ(summary(*read), c.roms) << c.what;
  }
}

// A game of several roms: each takes what tells it apart from the others.
TEST(DatFile, TheRomsOfOneGameAreToldApartByTheTagsOfTheirNames) {
  struct Case {
    const char* what;
    std::string roms;  // the rom elements of one game "Aleste 2 (Japan)"
    // The text of rom_tags for each rom, each followed by "|" so that an empty one still shows.
    std::string summary;
  };
  auto rom = [](const char* name, int crc) {
    return std::string("<rom name=\"") + name + "\" size=\"1\" crc=\"" + std::to_string(crc) +
           "\"/>";
  };
  // 65 is one more than MAX_ROMS_TOLD_APART, so these roms are numbered although each name has a
  // disk tag of its own.
  std::string many_disks, many_disks_told;
  for (int i = 1; i <= 65; ++i) {
    many_disks += rom(("x (Disk " + std::to_string(i) + ").dsk").c_str(), i);
    many_disks_told += " (rom " + std::to_string(i) + " of 65)|";
  }
  // In the first case the disk tags alone tell the roms apart, so [a] is left out. In the third,
  // (Japan) is held by only two of three roms but stands in the title, so a and b are left with
  // nothing and all three are numbered, even c with its (Side A). In the fourth, b.rom has no tag,
  // so the first rom becomes "rom 1 of 2" although its own name says 2 of 2.
  const Case cases[] = {
      {"disks: only the disk tags",
       rom("Aleste 2 (Japan) (Disk 1 of 3) [a].dsk", 1) +
           rom("Aleste 2 (Japan) (Disk 2 of 3).dsk", 2) +
           rom("Aleste 2 (Japan) (Disk 3 of 3).dsk", 3),
       " (Disk 1 of 3)| (Disk 2 of 3)| (Disk 3 of 3)|"},
      {"no disk tag: every tag that differs, none of the title's",
       rom("Aleste 2 (Japan) (SCC).rom", 1) + rom("Aleste 2 (Japan) (FM) [b].rom", 2),
       " (SCC)| (FM) [b]|"},
      {"tags alike: every rom by its number",
       rom("a (Japan).rom", 1) + rom("b (Japan).rom", 2) + rom("c (Side A).rom", 3),
       " (rom 1 of 3)| (rom 2 of 3)| (rom 3 of 3)|"},
      {"a tag that reads as a number", rom("a (rom 2 of 2).rom", 1) + rom("b.rom", 2),
       " (rom 1 of 2)| (rom 2 of 2)|"},
      {"more roms than a set of disks: numbered", many_disks, many_disks_told},
      {"a nodump is no rom of the game",
       rom("Aleste 2 (Disk 1).dsk", 1) + "<rom name=\"x (Disk 2).dsk\" status=\"nodump\"/>", "|"},
  };
  for (const Case& c : cases) {
    const std::string dat =
        "<datafile><game name=\"Aleste 2 (Japan)\">" + c.roms + "</game></datafile>";
    const Result<DatFile> read = read_dat(bytes_of(dat));
    ASSERT_TRUE(read) << c.what << ": " << read.status().detail();
    std::string tags;
    for (std::size_t i = 0; i < read->roms.size(); ++i) tags += rom_tags(*read, i) + "|";
    EXPECT_EQ(tags, c.summary) << c.what;
  }
}

struct Bad {
  const char* what;
  // Owns its text, unlike Good: many cases are joined from pieces, and a view of such a temporary
  // would dangle.
  std::string dat;
  int line;
  const char* reason_part;
};

TEST(DatFile, RefusesAMalformedDatWithItsLineAndKeepsNoRomOfIt) {
  const std::string huge(MAX_DAT_TEXT + 1, 'x');
  const Bad cases[] = {
      {"XML: broken tag",
       "<datafile>\n<game name=\"a\">\n<rom name=\"x\" size=\"1\" crc=\"1\"\n</datafile>", 4,
       "not well-formed"},
      {"XML: unclosed", "<datafile>\n<game name=\"a\">\n", 3, "no element found"},
      {"XML: another root", "<html><game name=\"a\"/></html>", 1, "not a Logiqx datafile"},
      {"XML: size not a number",
       "<datafile>\n<game name=\"a\"><rom name=\"x\" size=\"12k\" crc=\"1\"/></game></datafile>", 2,
       "rom size \"12k\" is not a number"},
      {"XML: crc not hexadecimal",
       "<datafile><game name=\"a\">\n<rom name=\"x\" size=\"1\" crc=\"xyz\"/></game></datafile>", 2,
       "rom crc \"xyz\""},
      {"XML: short sha1",
       "<datafile><game name=\"a\"><rom size=\"1\" crc=\"1\" sha1=\"abc\"/></game></datafile>", 1,
       "rom sha1 \"abc\""},
      {"XML: a game without a name",
       "<datafile>\n<game><rom size=\"1\" crc=\"1\"/></game></datafile>", 2,
       "a game without a name"},
      {"XML: a game without a name or roms", "<datafile>\n<game>\n</game></datafile>", 3,
       "a game without a name"},
      {"XML: huge attribute", "<datafile>\n<game name=\"" + huge + "\"/></datafile>", 2,
       "a game name longer than 4096 bytes"},
      {"XML: huge description",
       "<datafile>\n<game name=\"a\"><description>" + huge + "</description></game></datafile>", 2,
       "a game description longer than 4096 bytes"},
      {"XML: entity declared", "<!DOCTYPE datafile [<!ENTITY t \"x\">]>\n<datafile/>", 1,
       "declarations of its own"},
      {"XML: UTF-16", std::string("\xFF\xFE<\0d\0", 6), 1, "UTF-16"},
      {"text: unclosed quote", "game (\n name \"Metal Gear\n)\n", 2, "not closed on its line"},
      {"text: unclosed block", "clrmamepro ( name x )\ngame (\n name a\n", 2, "not closed"},
      {"text: no block", "game name a", 1, "\"(\" missing after game"},
      {"text: stray )", "game ( name a )\n)", 2, "where a block's name belongs"},
      {"text: key without value", "game ( name a rom ( name x size ) )", 1, "no value after size"},
      {"text: bad size", "game ( name a\n rom ( name x size 0x10 crc 1 ) )", 2,
       "rom size \"0x10\" is not a number"},
      {"text: a game without a name", "game (\n rom ( name x size 1 crc 1 )\n)", 2,
       "a game without a name"},
      {"text: not UTF-8", "game ( name \"Caf\xE9\" )", 1, "not UTF-8"},
      {"text: huge name", "game ( name \"" + huge + "\" )", 1, "longer than 4096 bytes"},
      {"text: nested too deep",
       "a" + std::string(40, ' ') +
           "( b ( c ( d ( e ( f ( g ( h ( i ( j ( k ( l ( m ( n ( o ( p ( q ( r ( s (",
       1, "nested too deep"},
      {"XML: nested too deep",
       "<datafile><game "
       "name=\"a\"><x>\n<x><x><x><x><x><x><x><x></x></x></x></x></x></x></x></x></x></game></"
       "datafile>",
       2, "elements nested deeper than 8 levels"},
  };
  for (const Bad& c : cases) {
    const Result<DatFile> dat = read_dat(bytes_of(c.dat));
    const Status& read = dat.status();
    EXPECT_FALSE(dat) << c.what;
    EXPECT_EQ(read.fault(), Fault::bad_input) << c.what;
    // "line N: REASON"
    const std::string line = "line " + std::to_string(c.line) + ": ";
    // rfind from position 0 can match only at the very start, so this checks a prefix.
    EXPECT_EQ(read.detail().rfind(line, 0), 0u) << c.what << ": " << read.detail();
    // The search starts after the prefix, so that "line N: " itself cannot satisfy it.
    EXPECT_NE(read.detail().find(c.reason_part, line.size()), std::string::npos)
        << c.what << ": " << read.detail();
  }
}

// A reason quotes at most a few hundred bytes of what the DAT holds, cut at a
// character's end.
TEST(DatFile, QuotesAHugeTokenOnlyInPart) {
  // 50 MiB, so a reason that quoted the token whole would be unmistakable.
  const std::string huge(50 << 20, 'a');
  const std::string shown = std::string(EXCERPT_BYTES, 'a') + "\u2026";
  // With one byte left before the cut, the two-byte character that follows does not fit and must
  // be dropped whole. The crc is refused for its length, as its digits alone are hexadecimal.
  const std::string before_e(EXCERPT_BYTES - 1, '1');
  const struct {
    const char* what;
    std::string dat;
    std::string detail;
  } cases[] = {
      {"text: a word where a block belongs", huge, "line 1: \"(\" missing after " + shown},
      {"text: a key without value", "game ( name a rom ( name x " + huge + " ) )",
       "line 1: no value after " + shown},
      {"text: a block not closed", "game ( name a )\n" + huge + " (\n",
       "line 2: the block " + shown + " opened here is not closed"},
      {"XML: another root", "<" + huge + "/>",
       "line 1: not a Logiqx datafile (its root element is <" + shown + ">)"},
      {"XML: a size",
       "<datafile><game name=\"a\"><rom size=\"" + huge + "\" crc=\"1\"/></game></datafile>",
       "line 1: rom size \"" + shown + "\" is not a number"},
      {"XML: a crc with a character across the cut",
       "<datafile><game name=\"a\"><rom size=\"1\" crc=\"" + before_e +
           "\xC3\xA9\"/></game></datafile>",
       "line 1: rom crc \"" + before_e + "\u2026\" is not a hexadecimal CRC32"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_dat(bytes_of(c.dat)).status().detail(), c.detail) << c.what;
}

}  // namespace
}  // namespace quorbel
