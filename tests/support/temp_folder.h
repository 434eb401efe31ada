// A real folder for a test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorbel::testing {

class TempFolder {
 public:
  // Under $QUORBEL_TEST_TMP when set, else the system's temporary folder.
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / relative, with parent folders created; the file gets `bytes`.
  std::filesystem::path write(std::string_view relative, std::string_view bytes);
  std::filesystem::path make_folder(std::string_view relative);
  // The wide path for the core's functions.
  std::u16string wide(std::string_view relative = {}) const;

 private:
  std::filesystem::path path_;
};

// The whole contents of a real file ("" when it cannot be read).
std::string read_file(const std::filesystem::path& path);

}  // namespace quorbel::testing
