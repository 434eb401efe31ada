// A real folder for a test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorbel::testing {

// Who may enter a test's folder: its owner, or also every other user, as a
// step run as another user needs (the folder and every folder above it).
enum class Reach { owner, everyone };

class TempFolder {
 public:
  // Under $QUORBEL_TEST_TMP when set, else the system's temporary folder;
  // for Reach::everyone, the first of them that others may pass through,
  // since a clone may lie in a folder that only its owner enters.
  explicit TempFolder(Reach reach = Reach::owner);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / relative, with parent folders created; the file gets `bytes`.
  std::filesystem::path write(std::string_view relative, std::string_view bytes);
  std::filesystem::path make_folder(std::string_view relative);
  // A copy of the program in this folder that every user may run.
  std::filesystem::path copy_program(const std::filesystem::path& program);
  // path() / relative as the core's functions take a path.
  std::string native(std::string_view relative = {}) const;

 private:
  std::filesystem::path path_;
};

// The whole contents of a real file ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

}  // namespace quorbel::testing
