/*
 * Gives each test a real folder of its own under a base folder and removes it with its contents
 * when the object dies. The constructor fixes path_, and the other methods build on it, reading
 * relative names as UTF-8.
 */
#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace quorbel::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  const char* base_env = std::getenv("QUORBEL_TEST_TMP");
  fs::path base = (base_env && *base_env) ? fs::path(base_env) : fs::temp_directory_path();
  fs::create_directories(base);
  static std::atomic<unsigned> serial{0};
  std::random_device rd;
  for (;;) {
    std::ostringstream name;
    name << "q" << std::hex << rd() << "-" << serial++;
    fs::path candidate = base / name.str();
    // create_directory returns false when the name is taken, also by another process, and the loop
    // then tries a new name. Real errors throw, so they end the loop.
    if (fs::create_directory(candidate)) {
      path_ = fs::absolute(candidate);
      return;
    }
  }
}

TempFolder::~TempFolder() {
  // Errors go into ec because an exception leaving a destructor would end the whole test program.
  std::error_code ec;
  // Tests may leave read-only folders behind; give write access back first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

fs::path TempFolder::write(std::string_view relative, std::string_view bytes) {
  // Going through u8string makes the bytes count as UTF-8 on every platform; a plain string would
  // be read in the system's code page on Windows.
  fs::path target = path_ / fs::path(std::u8string(relative.begin(), relative.end()));
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return target;
}

fs::path TempFolder::make_folder(std::string_view relative) {
  fs::path target = path_ / fs::path(std::u8string(relative.begin(), relative.end()));
  fs::create_directories(target);
  return target;
}

std::u16string TempFolder::wide(std::string_view relative) const {
  fs::path p = relative.empty() ? path_ : path_ / fs::path(std::u8string(relative.begin(), relative.end()));
  std::u16string out = p.u16string();
  return out;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace quorbel::testing
