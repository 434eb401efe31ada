/*
 * Runs the matching of old list lines to scanned images on small hand-written lists, and compares
 * the results as readable text. card_of turns the old lines and images of a case into two tables
 * and an encoded record file; check_record reads that file against the old table, and match_images
 * takes its result. The later tests pass the matches on to image_names, followed_paths and
 * log_matches. A CheckedRecord sees into the bytes of the record file, so the card or case that
 * holds the file has to outlive it, with its bytes unchanged.
 */
#include "list_builder/image_matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_builder/tidy_name_rule.h"
#include "support/collected_log.h"
#include "support/test_roms.h"

namespace quorbel {
namespace {

using testing::CollectedLog;

// A line of the old list and, when long_name is set, its line in the record.
struct Old {
  const char* path;
  const char* name;
  const char* long_name;  // null: the record has no line for it
  // In bytes. The record keeps this exact number while the list gets listed_size_kib of it, so a
  // case can tell 16384 from 16385 through the record.
  std::uint64_t size;
  // Nanoseconds since 1970, as T1 and T2 are; 0 stands for a time that the system did not give,
  // which must not pair two files even when both have it.
  std::int64_t time;
  // When set, the record's name differs from the list's, so the record's line no longer agrees and
  // the old line falls back to matching by path alone.
  const char* recorded_name = nullptr;  // the record's, when another tool renamed the line
  // With false, long_name has to be set too, or the line would reach neither the list nor the
  // record.
  bool listed = true;  // false: only the record has it (another tool removed the line)
};

// An image of the scan.
struct Image {
  const char* path;
  // Serves twice: as the display name in the scanned table and as the long name of the file that
  // is compared with the record.
  const char* long_name;
  std::uint64_t size;
  std::int64_t time;
};

struct Card {
  RomTable old_entries;
  RomTable table;
  // Owns the bytes that a CheckedRecord looks into: replace them before check_record, not while
  // its result is in use.
  LauncherFile record_file;
};

Card card_of(const std::vector<Old>& old, const std::vector<Image>& images) {
  Card card;
  std::vector<LineRecord> lines;
  for (const Old& line : old) {
    // An unlisted line still goes on to the record below, which is how a case leaves behind a
    // recorded line that the list has lost.
    if (line.listed)
      testing::add_scanned(card.old_entries, line.path, line.name, listed_size_kib(line.size));
    if (line.long_name != nullptr)
      lines.push_back({line.path, line.recorded_name ? line.recorded_name : line.name,
                       line.long_name, line.size, line.time, NameOrigin::typed, 0, ""});
  }
  for (const Image& image : images) {
    testing::add_scanned(card.table, image.path, image.long_name, listed_size_kib(image.size));
    // Files go by the same index as the entries, so this has to stay in step with the add_scanned
    // above it.
    card.table.files.push_back({image.long_name, image.size, image.time});
  }
  // Without this the record would count as "not found", whatever its bytes hold. A card whose old
  // lines all lack a long name thus has a present but empty record, not a missing one.
  card.record_file.found = true;
  card.record_file.bytes = encode_line_record(lines);
  return card;
}

// What the rule made of each image, then of the old lines that it let go.
std::vector<std::string> outcome(const Card& card, const ImageMatches& matches) {
  // Needs a real index: -1, which means "no old line", would become a huge number in the cast, so
  // callers test for it first.
  const auto path = [](const RomTable& table, int i) {
    return std::string(short_path_of(table.entries[static_cast<std::size_t>(i)]));
  };
  // The order is fixed: images in table order, then replaced lines, then those not told apart. The
  // expected lists of the cases rely on it.
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < matches.of_image.size(); ++i) {
    const ImageMatch& match = matches.of_image[i];
    std::string line = path(card.table, static_cast<int>(i)) + ": ";
    // Tested before path is asked for the old entry, since a new image has none.
    if (match.old_entry < 0)
      line += "new";
    else
      line += (match.moved ? "moved from " : "kept ") + path(card.old_entries, match.old_entry) +
              (match.size_changed ? ", size changed" : "");
    lines.push_back(line);
  }
  // An old line can show up here and in a "moved from" line as well: its path went to another file
  // while its own image was found elsewhere.
  for (const ImageMatches::Replaced& replaced : matches.replaced)
    lines.push_back("replaced: " + path(card.old_entries, replaced.old_entry));
  for (const int old : matches.not_told_apart)
    lines.push_back("not told apart: " + path(card.old_entries, old));
  return lines;
}

constexpr std::int64_t T1 = 1577934246000000000;  // 2020-01-02 03:04:06 UTC
// Two seconds after T1, enough to make a file of the same size another file.
constexpr std::int64_t T2 = T1 + 2000000000;

TEST(MatchImages, FollowsRenamedAndMovedImagesAndTellsReusedNamesApart) {
  struct Case {
    const char* what;
    std::vector<Old> old;
    std::vector<Image> images;
    // Compared as a whole, order included, so an extra or missing line fails the case too.
    std::vector<std::string> expected;
  } cases[] = {
      {"without a record, by path alone",
       {{"ROMS\\A.ROM", "Typed", nullptr, 16384, T1},
        {"ROMS\\GONE.ROM", "Gone", nullptr, 8192, T1}},
       {{"ROMS\\A.ROM", "a.rom", 16384, T1}, {"ROMS\\NEW.ROM", "new.rom", 8192, T1}},
       {"ROMS\\A.ROM: kept ROMS\\A.ROM", "ROMS\\NEW.ROM: new"}},
      {"renamed: same size and time",
       {{"ROMS\\SUPERC~1.ROM", "Super Cobra", "Super Cobra.rom", 32768, T1}},
       {{"ROMS\\SUPERC~2.ROM", "Super Cobra (Japan).rom", 32768, T1}},
       {"ROMS\\SUPERC~2.ROM: moved from ROMS\\SUPERC~1.ROM"}},
      {"moved into a sub-folder",
       {{"ROMS\\ZAP.ROM", "Zap", "zap.rom", 16384, T1}},
       {{"ROMS\\SHOOT\\ZAP.ROM", "zap.rom", 16384, T1}},
       {"ROMS\\SHOOT\\ZAP.ROM: moved from ROMS\\ZAP.ROM"}},
      {"another time: another file",
       {{"ROMS\\A.ROM", "A", "a.rom", 16384, T1}},
       {{"ROMS\\B.ROM", "a.rom", 16384, T2}},
       {"ROMS\\B.ROM: new"}},
      {"another size: another file",
       {{"ROMS\\A.ROM", "A", "a.rom", 16384, T1}},
       {{"ROMS\\B.ROM", "a.rom", 16385, T1}},
       {"ROMS\\B.ROM: new"}},
      {"a time that the system did not tell matches nothing",
       {{"ROMS\\A.ROM", "A", "a.rom", 16384, 0}},
       {{"ROMS\\B.ROM", "b.rom", 16384, 0}},
       {"ROMS\\B.ROM: new"}},
      {"a reused 8.3 name holds another image",
       {{"ROMS\\KNIGHT~1.ROM", "Knightmare", "Knightmare (1986)(Konami)[a].rom", 32768, T1}},
       {{"ROMS\\KNIGHT~1.ROM", "Knightmare III - Shalom (1987)(Konami).rom", 131072, T2}},
       {"ROMS\\KNIGHT~1.ROM: new", "replaced: ROMS\\KNIGHT~1.ROM"}},
      {"a reused 8.3 name of the same size, at another time, holds another image",
       {{"ROMS\\ZANACO~1.ROM", "Zanac", "Zanac Original.rom", 32768, T1}},
       {{"ROMS\\ZANACO~1.ROM", "Zanac Other.rom", 32768, T2}},
       {"ROMS\\ZANACO~1.ROM: new", "replaced: ROMS\\ZANACO~1.ROM"}},
      {"a long name changed in place, of the same size and time: the file renamed",
       {{"ROMS\\KNIGHT~1.ROM", "Knightmare", "Knightmare (a).rom", 32768, T1}},
       {{"ROMS\\KNIGHT~1.ROM", "Knightmare (b).rom", 32768, T1}},
       {"ROMS\\KNIGHT~1.ROM: moved from ROMS\\KNIGHT~1.ROM", "replaced: ROMS\\KNIGHT~1.ROM"}},
      {"the same long name in other capitals is the same file",
       {{"ROMS\\GAME.ROM", "Game", "game.rom", 16384, T1}},
       {{"ROMS\\GAME.ROM", "GAME.ROM", 16384, T1}},
       {"ROMS\\GAME.ROM: kept ROMS\\GAME.ROM"}},
      {"the same long name of another size: the image changed",
       {{"ROMS\\GAME.ROM", "Game", "game.rom", 16384, T1}},
       {{"ROMS\\GAME.ROM", "game.rom", 32768, T2}},
       {"ROMS\\GAME.ROM: kept ROMS\\GAME.ROM, size changed"}},
      {"two images swapped their 8.3 names",
       {{"ROMS\\GAME~1.ROM", "One", "Game one.rom", 16384, T1},
        {"ROMS\\GAME~2.ROM", "Two", "Game two.rom", 32768, T2}},
       {{"ROMS\\GAME~1.ROM", "Game two.rom", 32768, T2},
        {"ROMS\\GAME~2.ROM", "Game one.rom", 16384, T1}},
       {"ROMS\\GAME~1.ROM: moved from ROMS\\GAME~2.ROM",
        "ROMS\\GAME~2.ROM: moved from ROMS\\GAME~1.ROM", "replaced: ROMS\\GAME~1.ROM",
        "replaced: ROMS\\GAME~2.ROM"}},
      {"of several new images alike, the one of its long name",
       {{"ROMS\\A.ROM", "A", "Game.rom", 16384, T1}},
       {{"ROMS\\X.ROM", "Other.rom", 16384, T1}, {"ROMS\\SUB\\Y.ROM", "game.rom", 16384, T1}},
       {"ROMS\\X.ROM: new", "ROMS\\SUB\\Y.ROM: moved from ROMS\\A.ROM"}},
      {"an ambiguous pair: nothing follows",
       {{"ROMS\\A.ROM", "A", "a.rom", 16384, T1}, {"ROMS\\B.ROM", "B", "b.rom", 16384, T1}},
       {{"ROMS\\C.ROM", "c.rom", 16384, T1}, {"ROMS\\D.ROM", "d.rom", 16384, T1}},
       {"ROMS\\C.ROM: new", "ROMS\\D.ROM: new", "not told apart: ROMS\\A.ROM",
        "not told apart: ROMS\\B.ROM"}},
      {"two gone lines of one long name share the image: neither takes it",
       {{"ROMS\\A.ROM", "A", "g.rom", 16384, T1}, {"ROMS\\SUB\\A.ROM", "B", "g.rom", 16384, T1}},
       {{"ROMS\\G.ROM", "g.rom", 16384, T1}},
       {"ROMS\\G.ROM: new", "not told apart: ROMS\\A.ROM", "not told apart: ROMS\\SUB\\A.ROM"}},
      {"of two gone lines, the one of the image's long name",
       {{"ROMS\\A.ROM", "A", "g.rom", 16384, T1}, {"ROMS\\B.ROM", "B", "h.rom", 16384, T1}},
       {{"ROMS\\G.ROM", "g.rom", 16384, T1}},
       {"ROMS\\G.ROM: moved from ROMS\\A.ROM", "not told apart: ROMS\\B.ROM"}},
      {"a line that another tool renamed has no record: by path alone",
       {{"ROMS\\A.ROM", "Renamed by hand", "a.rom", 16384, T1, "A"}},
       {{"ROMS\\B.ROM", "a.rom", 16384, T1}},
       {"ROMS\\B.ROM: new"}},
      // The record lists a run's images in scan order: most images meet the
      // line of their path at their own place in it.
      {"a line that another tool renamed, at the image's place in the record: by path alone",
       {{"ROMS\\A.ROM", "Renamed by hand", "other.rom", 16384, T1, "A"}},
       {{"ROMS\\A.ROM", "a.rom", 32768, T2}},
       {"ROMS\\A.ROM: kept ROMS\\A.ROM"}},
      {"a recorded line that another tool removed from the list, at the image's place: new",
       {{"ROMS\\A.ROM", "A", "a.rom", 16384, T1, nullptr, false},
        {"ROMS\\B.ROM", "B", "b.rom", 16384, T1}},
       {{"ROMS\\A.ROM", "a.rom", 16384, T1}, {"ROMS\\B.ROM", "b.rom", 16384, T1}},
       {"ROMS\\A.ROM: new", "ROMS\\B.ROM: kept ROMS\\B.ROM"}},
      {"lines and images in the same order, one image new in between",
       {{"ROMS\\A.ROM", "A", "a.rom", 16384, T1}, {"ROMS\\C.ROM", "C", "c.rom", 16384, T1}},
       {{"ROMS\\A.ROM", "a.rom", 16384, T1},
        {"ROMS\\B.ROM", "b.rom", 8192, T2},
        {"ROMS\\C.ROM", "c.rom", 16384, T1}},
       {"ROMS\\A.ROM: kept ROMS\\A.ROM", "ROMS\\B.ROM: new", "ROMS\\C.ROM: kept ROMS\\C.ROM"}},
  };
  for (const Case& c : cases) {
    const Card card = card_of(c.old, c.images);
    // The index can be a temporary: the result keeps entry numbers and views of the record's
    // bytes, nothing of the index. The card, declared first, is destroyed after the record.
    const CheckedRecord record =
        check_record(card.old_entries, PathIndex(card.old_entries), card.record_file);
    // The empty coverage leaves no path of these cases out, so an old line without an image at its
    // path counts as gone. The next test shows the opposite.
    EXPECT_EQ(outcome(card, match_images(card.table, card.old_entries, PathIndex(card.old_entries),
                                         record, {})),
              c.expected)
        << c.what;
  }
}

// Name, size and time all agree here, so with the empty coverage of the cases above this would be
// a move. The coverage alone makes the image new.
TEST(MatchImages, FollowsNoLineWhoseImageTheScanDidNotLookFor) {
  // A run on ROMS\NEW: the line of ROMS was not looked at, its image may be there.
  const Card card = card_of({{"ROMS\\A.ROM", "A", "a.rom", 16384, T1}},
                            {{"ROMS\\NEW\\A.ROM", "a.rom", 16384, T1}});
  ScanCoverage coverage;
  // ROMS\A.ROM lies outside this folder, so its absence from the table proves nothing about its
  // file.
  coverage.set_scanned_folder("ROMS\\NEW", true);
  const CheckedRecord record =
      check_record(card.old_entries, PathIndex(card.old_entries), card.record_file);
  EXPECT_EQ(outcome(card, match_images(card.table, card.old_entries, PathIndex(card.old_entries),
                                       record, coverage)),
            std::vector<std::string>{"ROMS\\NEW\\A.ROM: new"});
}

TEST(CheckRecord, AMissingDamagedForeignOrStaleRecordSpeaksForNoLine) {
  const Card card = card_of(
      {{"ROMS\\A.ROM", "A", "a.rom", 16384, T1}, {"ROMS\\B.ROM", "B", "b.rom", 16384, T1}}, {});
  const ByteBuffer& good = *card.record_file.bytes;
  // Gives each case its own copy of the bytes and marks the file as found, so that a refusal comes
  // from the content and not from a missing file.
  const auto with_bytes = [](std::span<const std::uint8_t> bytes) {
    LauncherFile file;
    file.found = true;
    // Sized first, because the copy below writes into the buffer and does not enlarge it.
    file.bytes = ByteBuffer(bytes.size());
    std::copy(bytes.begin(), bytes.end(), file.bytes->data());
    return file;
  };
  std::vector<std::uint8_t> flipped(good.bytes().begin(), good.bytes().end());
  // Flipping one bit changes the byte whatever its value was, and keeps the length. The file must
  // still be recognised as a record, since the message expected is about the checksum.
  flipped[20] ^= 1;
  // A well-formed record of four lines, of which one speaks: B fails on its size (65536 against
  // 16384), C has no old line, and A comes twice but counts once. That leaves three disagreeing.
  const std::vector<LineRecord> stale = {
      {"ROMS\\A.ROM", "A", "a.rom", 16384, T1, NameOrigin::typed, 0, ""},
      {"ROMS\\B.ROM", "B", "b.rom", 65536, T1, NameOrigin::typed, 0, ""},    // another size
      {"ROMS\\C.ROM", "C", "c.rom", 16384, T1, NameOrigin::typed, 0, ""},    // no such line
      {"ROMS\\A.ROM", "A", "a2.rom", 16384, T1, NameOrigin::typed, 0, ""}};  // twice
  struct Case {
    const char* what;
    LauncherFile file;
    std::string unusable;
    // One per old entry, in list order.
    std::vector<bool> speaks;
    // Counts lines of the record, not old entries, so it can exceed the two entries of the list.
    // It is 0 for a file that could not be read, which gives no lines.
    int disagreeing;
  } cases[] = {
      {"missing", LauncherFile{}, "not found", {false, false}, 0},
      {"damaged", with_bytes(flipped), "damaged: its checksum does not match", {false, false}, 0},
      {"foreign",
       with_bytes(std::vector<std::uint8_t>{'V', 'R', 'X', 'F'}),
       "damaged: not a record file",
       {false, false},
       0},
      {"stale", with_bytes(encode_line_record(stale).bytes()), "", {true, false}, 3},
      {"whole", with_bytes(good.bytes()), "", {true, true}, 0},
  };
  for (const Case& c : cases) {
    const CheckedRecord record =
        check_record(card.old_entries, PathIndex(card.old_entries), c.file);
    EXPECT_EQ(record.unusable, c.unusable) << c.what;
    std::vector<bool> speaks;
    for (const LineRecordView* line : record.of_entry) speaks.push_back(line != nullptr);
    EXPECT_EQ(speaks, c.speaks) << c.what;
    EXPECT_EQ(record.disagreeing, c.disagreeing) << c.what;
  }
}

// The five files share one size and time, which does no harm: four are matched by their paths, and
// no old line is gone that the fifth could continue.
TEST(ImageNames, RemakesOnlyTheNamesMadeFromFiles) {
  // Four old lines whose record says where each name came from, and one new image.
  Card card = card_of({{"ROMS\\T.ROM", "Typed", "t.rom", 16384, T1},
                       {"ROMS\\F.ROM", "f.rom", "f.rom", 16384, T1},
                       {"ROMS\\D.ROM", "From a DAT", "d.rom", 16384, T1},
                       {"ROMS\\N.ROM", "n.rom", nullptr, 16384, T1}},
                      {{"ROMS\\T.ROM", "t.rom", 16384, T1},
                       {"ROMS\\F.ROM", "f.rom", 16384, T1},
                       {"ROMS\\D.ROM", "d.rom", 16384, T1},
                       {"ROMS\\N.ROM", "n.rom", 16384, T1},
                       {"ROMS\\NEW.ROM", "new.rom", 16384, T1}});
  // Three lines, not four: N.ROM has no long name and so no line in the record. Indexes 1 and 2
  // are therefore F.ROM and D.ROM.
  std::vector<LineRecord> lines = *read_line_record(card.record_file.bytes->bytes());
  // card_of records every name as typed, so the other origins are set here and the file is encoded
  // again before check_record reads it.
  lines[1].origin = NameOrigin::file_name;
  lines[2].origin = NameOrigin::dat;
  lines[2].dat = "msx.dat";
  card.record_file.bytes = encode_line_record(lines);
  const CheckedRecord record =
      check_record(card.old_entries, PathIndex(card.old_entries), card.record_file);
  const ImageMatches matches =
      match_images(card.table, card.old_entries, PathIndex(card.old_entries), record, {});
  // The images given are named by "later.dat".
  const auto named = [&](bool tidy, std::vector<std::size_t> dat_named) {
    // The calls share one table, so the names that a DAT gave in the previous call have to go
    // first. The matches are made once, before any of this, and are reused.
    card.table.content_named.clear();
    for (const std::size_t i : dat_named) card.table.content_named.push_back({i, "later.dat"});
    const ImageNames names =
        image_names(card.table, card.old_entries, matches, record, tidy, KEEP_REGION);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < names.sources.size(); ++i) {
      const NameSource& s = names.sources[i];
      // Indexed by the value of NameOrigin, so the words have to follow the order of its
      // enumerators.
      const char* origins[] = {"typed", "file", "tidy", "dat"};
      // Tags and DAT are added when set: "named tidy:1" is a name tidied with the keep value 1,
      // and "kept dat:msx.dat" one that stays from an earlier DAT.
      lines.push_back(std::string(names.named_by_run[i] ? "named " : "kept ") +
                      origins[static_cast<int>(s.origin)] +
                      (s.keep_tags != 0 ? ":" + std::to_string(s.keep_tags) : "") +
                      (s.dat.empty() ? "" : ":" + s.dat));
    }
    return lines;
  };
  // The line without a record keeps its name; it was its file's, so it
  // counts as one made from it from now on.
  EXPECT_EQ(named(false, {}),
            (std::vector<std::string>{"kept typed", "kept file", "kept dat:msx.dat", "kept file",
                                      "named file"}));
  EXPECT_EQ(named(true, {}),
            (std::vector<std::string>{"kept typed", "named tidy:1", "kept dat:msx.dat", "kept file",
                                      "named tidy:1"}));
  // A DAT names every image it knows but the typed and the DAT names, and
  // the record says which DAT.
  EXPECT_EQ(named(false, {0, 1, 2, 3, 4}),
            (std::vector<std::string>{"kept typed", "named dat:later.dat", "kept dat:msx.dat",
                                      "kept file", "named dat:later.dat"}));
}

// Three fates in one list: One moves to a free path, Two moves to the path that One left, and
// Knightmare's path goes to a file of the same size but another name and time, so nothing
// continues it.
TEST(FollowedPaths, FavouritesGoWithTheirImageOrNowhere) {
  const Card card = card_of({{"ROMS\\GAME~1.ROM", "One", "Game one.rom", 16384, T1},
                             {"ROMS\\GAME~2.ROM", "Two", "Game two.rom", 32768, T2},
                             {"ROMS\\KNIGHT~1.ROM", "Knightmare", "Knightmare.rom", 8192, T1}},
                            {{"ROMS\\GAME~1.ROM", "Game two.rom", 32768, T2},
                             {"ROMS\\GAME~3.ROM", "Game one.rom", 16384, T1},
                             {"ROMS\\KNIGHT~1.ROM", "Knightmare III.rom", 8192, T2}});
  const CheckedRecord record =
      check_record(card.old_entries, PathIndex(card.old_entries), card.record_file);
  const ImageMatches matches =
      match_images(card.table, card.old_entries, PathIndex(card.old_entries), record, {});
  // An empty target means that the favourite goes nowhere. GAME~1.ROM is both a target and a
  // source, so the pairs speak of the old paths and must not be chained: taking Two to GAME~1 and
  // then on to GAME~3 would give it One's image.
  EXPECT_EQ(followed_paths(matches, card.table, card.old_entries),
            (FollowedPaths{{"ROMS\\GAME~1.ROM", "ROMS\\GAME~3.ROM"},
                           {"ROMS\\GAME~2.ROM", "ROMS\\GAME~1.ROM"},
                           {"ROMS\\KNIGHT~1.ROM", ""}}));

  CollectedLog log;
  log_matches(matches, card.table, card.old_entries, record, false, log.sink());
  // GAME~1.ROM also changed hands, yet it is logged once, as kept with its file; "replaced" is
  // left to the line that no image continues. The record was whole and agreed with the list, so no
  // line about it follows.
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "kept with its file: One: ROMS\\GAME~1.ROM \u2192 ROMS\\GAME~3.ROM",
                "kept with its file: Two: ROMS\\GAME~2.ROM \u2192 ROMS\\GAME~1.ROM",
                "replaced by another file: ROMS\\KNIGHT~1.ROM: 'Knightmare' (Knightmare.rom) -> "
                "Knightmare III.rom"}));
  // Subjects go by the same index as the lines: 0 is the first move, 2 the replaced line.
  EXPECT_EQ(log.subjects[0].kind, LogKind::kept_with_file);
  EXPECT_EQ(log.subjects[2].kind, LogKind::replaced_by_other);
  EXPECT_EQ(log.subjects[2].path, "ROMS\\KNIGHT~1.ROM");
}

}  // namespace
}  // namespace quorbel
