#include "cli/run_command.h"

#include <gtest/gtest.h>

#include <string>

#include "support/captured_stream.h"
#include "support/memory_file_system.h"

namespace quorbel {
namespace {

using testing::CapturedStream;
using testing::MemoryFileSystem;

// A card whose file system keeps 8.3 names that cannot be read exactly, the
// way a vfat card mounted with its own double-byte code page does: the images
// are rejected, and the log names each of them as the file system gives its
// long name, in Windows-1252 or not.
class InexactShortNames : public ::testing::Test {
 protected:
  InexactShortNames() : program_dir_(make_absolute("card")) {
    fs.add_file(program_dir_ + "/ROMS/GAME.ROM", "AB");
    for (const std::string name : {"\u0411\u043e\u0439.rom", "Caf\u00e9.rom"}) {
      fs.add_file(program_dir_ + "/ROMS/" + name, "AB");
      fs.make_short_name_inexact(program_dir_ + "/ROMS/" + name);
    }
    fs.add_folder(program_dir_ + "/ROMS/\u30b2\u30fc\u30e0", "GAME~1");
    fs.add_file(program_dir_ + "/ROMS/\u30b2\u30fc\u30e0/IN.ROM", "AB");
    fs.fail(MemoryFileSystem::Op::list, program_dir_ + "/ROMS/\u30b2\u30fc\u30e0");
    options.program_dir = program_dir_;
  }

  int run() { return run_list_build(options, Language::english, {out.file(), err.file()}, fs); }

  MemoryFileSystem fs;
  CliOptions options;
  CapturedStream out;
  CapturedStream err;

 private:
  std::string program_dir_;
};

TEST_F(InexactShortNames, TheLogAndStandardErrorNameEachFileReadably) {
  EXPECT_EQ(run(), 0);
  const std::string log = out.text();
  EXPECT_NE(log.find("rejected (8.3 name cannot be read exactly): ROMS\\\u0411\u043e\u0439.rom\n"),
            std::string::npos)
      << log;
  // Byte for byte what the names that Windows-1252 holds always gave.
  EXPECT_NE(log.find("rejected (8.3 name cannot be read exactly): ROMS\\Caf\xC3\xA9.rom\n"),
            std::string::npos)
      << log;
  const std::string errors = err.text();
  EXPECT_EQ(errors.rfind("quorbel-cli: cannot read folder (", 0), 0u) << errors;
  EXPECT_TRUE(errors.ends_with("): ROMS\\\u30b2\u30fc\u30e0\n")) << errors;
}

TEST_F(InexactShortNames, JsonCarriesTheNamesInUtf8) {
  options.json = true;
  EXPECT_EQ(run(), 0);
  const std::string json = out.text();
  for (const std::string member :
       {"\"path\":\"ROMS\\\\\u0411\u043e\u0439.rom\"",
        "\"text\":\"rejected (8.3 name cannot be read exactly): ROMS\\\\\u0411\u043e\u0439.rom\"",
        "\"path\":\"ROMS\\\\Caf\xC3\xA9.rom\"", "\"path\":\"ROMS\\\\\u30b2\u30fc\u30e0\""})
    EXPECT_NE(json.find(member), std::string::npos) << member << "\n" << json;
}

}  // namespace
}  // namespace quorbel
