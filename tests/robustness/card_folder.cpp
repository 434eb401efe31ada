/*
 * Sets up a card folder for tests inside a temporary one, with an empty ROMS folder to start from.
 * Tests fill it with numbered ROM files or with files of given bytes, run the program on it with
 * the arguments formed here, and read files back.
 */
#include "card_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace quorbel::testing {

// program_dir_ is made from temp_, so temp_ must stay declared before it in the class.
CardFolder::CardFolder(Reach reach) : temp_(reach), program_dir_(temp_.make_folder("card")) {
  temp_.make_folder("card/ROMS");
}

void CardFolder::add_roms(std::string_view prefix, int count) {
  for (int i = 1; i <= count; ++i) {
    char name[32];
    // The prefix is cut to three characters: "GAME" and 7 give "GAM00007.ROM", which keeps to 8.3
    // up to 99999.
    std::snprintf(name, sizeof name, "%.3s%05d.ROM", std::string(prefix).c_str(), i);
    std::string file = (program_dir_ / "ROMS" / name).string();
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) continue;
    // Only two bytes are written; ftruncate extends the file with zeros to between 1 and 64 KB.
    // File 1 gets 2 KB, file 63 gets 64 KB and file 64 gets 1 KB.
    if (::write(fd, "AB", 2) != 2 || ::ftruncate(fd, static_cast<off_t>(i % 64 + 1) * 1024) != 0)
      std::perror(file.c_str());
    ::close(fd);
  }
}

void CardFolder::write(std::string_view name, std::string_view bytes) {
  std::ofstream(path(name), std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CardFolder::write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
  write(name, as_text(bytes));
}

std::optional<std::string> CardFolder::read(std::string_view name) const {
  std::error_code ec;
  // A missing file or a folder gives nothing, without throwing, while an empty file gives an empty
  // string.
  if (!std::filesystem::is_regular_file(path(name), ec)) return std::nullopt;
  std::ifstream in(path(name), std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> CardFolder::run_arguments(std::vector<std::string> options) const {
  std::vector<std::string> arguments = {"--root", program_dir_.string(), "--lang", "en"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  return arguments;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace quorbel::testing
