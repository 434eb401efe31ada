// A program folder on the real disk, as a user's SD card holds it: ROM
// images under ROMS, romList.lch and VRAX.FAV beside them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_folder.h"

namespace quorbel::testing {

class CardFolder {
 public:
  explicit CardFolder(Reach reach = Reach::owner);

  const std::filesystem::path& program_dir() const { return program_dir_; }
  std::filesystem::path path(std::string_view name) const { return program_dir_ / name; }

  // count images ROMS/<prefix>NNNNN.ROM (a valid 8.3 name, upper case), each
  // a sparse file of (index % 64 + 1) KiB whose first bytes are "AB".
  void add_roms(std::string_view prefix, int count);
  void write(std::string_view name, std::string_view bytes);
  void write(std::string_view name, const std::vector<std::uint8_t>& bytes);
  // The file's bytes, or nothing when there is no file there.
  std::optional<std::string> read(std::string_view name) const;

  // quorbel-cli's arguments for a run on this card, English messages.
  std::vector<std::string> run_arguments(std::vector<std::string> options = {}) const;

 private:
  TempFolder temp_;
  std::filesystem::path program_dir_;
};

std::string as_text(const std::vector<std::uint8_t>& bytes);

}  // namespace quorbel::testing
