/*
 * Runs make_build_request and load_dat_files against a file system held in memory. The tests look
 * at either the finished result or the fault, path and system error of the refusal. Path limits
 * are tried from both sides, with letters of one and of two bytes.
 */
#include "frontend/run_request.h"

#include <gtest/gtest.h>

#include <string>

#include "common/text_encoding.h"
#include "support/memory_file_system.h"

namespace quorbel {
namespace {

// Longer than the 511 bytes a scan folder may take below the program folder, so the folder of this
// name exists but does not fit.
const std::string LONG_NAME(600, 'a');

class RunRequest : public ::testing::Test {
 protected:
  // /other lies beside /card, for the refusal of a folder outside it; A.ROM is there to be given
  // where a folder is expected.
  RunRequest() {
    fs.add_folder("/card/ROMS/Jeux");
    fs.add_folder("/card/" + LONG_NAME);
    fs.add_folder("/other");
    fs.add_file("/card/ROMS/A.ROM", "AB");
  }
  testing::MemoryFileSystem fs;
};

TEST_F(RunRequest, FillsBothPathsAndEveryOption) {
  BuildOptions options;
  options.opt_short_initial = false;
  options.opt_preview = true;
  // The trailing slash must not reach scan_subpath.
  const Result<BuildRequest> request = make_build_request("/card/ROMS/Jeux/", "/card", options, fs);
  ASSERT_TRUE(request.ok());
  EXPECT_EQ(request->program_dir, "/card");
  EXPECT_EQ(request->scan_subpath, "ROMS/Jeux");
  // Two options were set above; the other four are expected at their defaults, true. Both arrays
  // are compared position by position, so they must keep the same order.
  const bool flags[] = {request->opt_subfolders,        request->opt_check_signature,
                        request->opt_short_initial,     request->opt_update_list,
                        request->opt_update_favourites, request->opt_preview};
  const bool expected[] = {true, true, false, true, true, true};
  EXPECT_TRUE(std::equal(std::begin(flags), std::end(flags), std::begin(expected)));
}

TEST_F(RunRequest, Refuses) {
  struct Case {
    std::string folder;
    Fault fault;
  } cases[] = {
      {"/card/ROMS/Missing", Fault::not_found},
      {"/card/ROMS/A.ROM", Fault::not_found},
      {"/other", Fault::outside},
      {"/card/" + LONG_NAME, Fault::too_long},
  };
  for (const Case& c : cases) {
    const Result<BuildRequest> request = make_build_request(c.folder, "/card", {}, fs);
    EXPECT_EQ(request.status().fault(), c.fault) << std::string(c.folder);
  }
}

// The old list is found and the new one written there: a program folder
// that cannot be read stops the run before it begins, with why.
TEST_F(RunRequest, RefusesAProgramFolderThatCannotBeRead) {
  // Listing /card fails while /card/ROMS itself exists, so the path in the status must be the
  // program folder's.
  fs.fail(testing::MemoryFileSystem::Op::list, "/card");
  const Result<BuildRequest> request = make_build_request("/card/ROMS", "/card", {}, fs);
  EXPECT_EQ(request.status().fault(), Fault::unreadable);
  EXPECT_EQ(request.status().path(), "/card");
  EXPECT_EQ(request.status().os_error(), testing::MEMORY_FAILURE);
}

// Paths in UTF-8 up to their limits, a longer one refused, never cut: 'a'
// takes one byte, U+00E9 two.
TEST(RunRequestPaths, LongestPathsThatFitTheRequest) {
  struct Case {
    std::size_t program_units;  // after the leading "/"
    std::size_t subpath_units;
    const char* letter;
    bool fits;
  };
  // The leading slash counts: 1 + 1022 = 1023 bytes fit the program folder, 1 + 1023 do not; in
  // two-byte letters 1 + 511 * 2 = 1023 fit, 1 + 512 * 2 = 1025 do not. Below it 511 and 255 * 2 =
  // 510 fit, 512 and 256 * 2 = 512 do not.
  const Case cases[] = {
      {1022, 511, "a", true},     {1023, 0, "a", false},     {1, 512, "a", false},
      {511, 255, "\u00e9", true}, {512, 0, "\u00e9", false}, {1, 256, "\u00e9", false},
  };
  for (const Case& c : cases) {
    testing::MemoryFileSystem fs;
    const auto repeated = [&](std::size_t units) {
      std::string text;
      for (std::size_t i = 0; i < units; ++i) text += c.letter;
      return text;
    };
    const std::string program = "/" + repeated(c.program_units);
    // With 0 units the program folder itself is scanned, so only its own length can cause the
    // refusal.
    const std::string folder =
        c.subpath_units == 0 ? program : program + "/" + repeated(c.subpath_units);
    fs.add_folder(folder);
    const Result<BuildRequest> request = make_build_request(folder, program, {}, fs);
    EXPECT_EQ(request.ok(), c.fits) << c.program_units << " + " << c.subpath_units;
    if (request.ok()) {
      const std::size_t width = std::string_view(c.letter).size();
      EXPECT_EQ(request->program_dir, std::string(program));
      EXPECT_EQ(request->program_dir.size(), 1 + c.program_units * width);
      EXPECT_EQ(request->scan_subpath.size(), c.subpath_units * width);
    } else {
      EXPECT_EQ(request.status().fault(), Fault::too_long);
    }
  }
}

// The DATs match in the order given; one that cannot be used stops the
// loading with its path, as --dat and the window's DAT files both say it.
TEST_F(RunRequest, LoadsTheDatFilesInTheirOrder) {
  fs.add_file("/dats/first.dat",
              "<datafile><game name=\"First\"><rom name=\"a.rom\" size=\"2\" crc=\"0a0b0c0d\"/>"
              "</game></datafile>");
  fs.add_file("/dats/second.dat",
              "<datafile><game name=\"Second\"><rom name=\"b.rom\" size=\"2\" crc=\"0a0b0c0d\"/>"
              "</game></datafile>");
  // Both files list a ROM of 2 bytes with the same CRC, so the title found tells which file won.
  const Result<DatNames> names = load_dat_files({"/dats/first.dat", "/dats/second.dat"}, fs);
  ASSERT_TRUE(names.ok());
  const DatRom* rom = names->match(2, 0x0a0b0c0d, [] { return Sha1Digest{}; });
  ASSERT_NE(rom, nullptr);
  EXPECT_EQ(names->title_of(*rom), "First");

  // A usable first file does not save the load: the path is that of the second.
  const Result<DatNames> refused = load_dat_files({"/dats/first.dat", "/dats/missing.dat"}, fs);
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().path(), "/dats/missing.dat");
}

}  // namespace
}  // namespace quorbel
