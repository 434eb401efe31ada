/*
 * Gives each test object its own uniquely named directory under a chosen base and deletes the
 * whole tree with the object. The constructor settles the base, creates the directory and stores
 * its absolute path; the other members resolve names beneath that path. Setting up throws on
 * failure through the filesystem calls without an error code, while the destructor passes one so
 * that a failed cleanup does not end the test program.
 */
#include "support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace quorbel::testing {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms OPEN_TO_EVERYONE = fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec;

// Whether users other than its owner may pass through the folder and every
// folder above it.
bool others_may_enter(const fs::path& folder) {
  std::error_code ec;
  // Climbs until a path is its own parent, which marks the root: /tmp/a is checked as /tmp/a, /tmp
  // and /. An error at any level counts as no.
  for (fs::path p = fs::absolute(folder, ec); !ec; p = p.parent_path()) {
    const fs::perms perms = fs::status(p, ec).permissions();
    if (ec || (perms & fs::perms::others_exec) == fs::perms::none) return false;
    if (p == p.parent_path()) return true;
  }
  return false;
}

fs::path base_folder(Reach reach) {
  std::vector<fs::path> bases;
  if (const char* base_env = std::getenv("QUORBEL_TEST_TMP"); base_env && *base_env)
    bases.emplace_back(base_env);
  bases.push_back(fs::temp_directory_path());
  for (const fs::path& base : bases) {
    fs::create_directories(base);
    if (reach == Reach::owner || others_may_enter(base)) return base;
  }
  // No base qualified, so Reach::everyone falls back to the system's temporary folder even though
  // others may not get in.
  return bases.back();
}

}  // namespace

TempFolder::TempFolder(Reach reach) {
  const fs::path base = base_folder(reach);
  static std::atomic<unsigned> serial{0};
  std::random_device rd;
  for (;;) {
    std::ostringstream name;
    name << "q" << std::hex << rd() << "-" << serial++;
    fs::path candidate = base / name.str();
    // False means the name is already taken, so the loop draws another; other failures throw and
    // end it.
    if (fs::create_directory(candidate)) {
      path_ = fs::absolute(candidate);
      // Set explicitly because the process's umask may have removed these bits at creation.
      if (reach == Reach::everyone) fs::permissions(path_, OPEN_TO_EVERYONE);
      return;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // Tests may leave read-only folders behind; give write access back first.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // Symbolic links are skipped because permissions() would follow them and change a target
    // outside this folder.
    if (it->is_directory(ec) && !it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

fs::path TempFolder::write(std::string_view relative, std::string_view bytes) {
  // Going through char8_t makes the path read the bytes as UTF-8 on every platform.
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

fs::path TempFolder::copy_program(const fs::path& program) {
  const fs::path copy = path_ / program.filename();
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, OPEN_TO_EVERYONE);
  return copy;
}

std::string TempFolder::native(std::string_view relative) const {
  const fs::path p =
      relative.empty() ? path_ : path_ / fs::path(std::u8string(relative.begin(), relative.end()));
  const std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace quorbel::testing
