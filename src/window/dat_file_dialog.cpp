/*
 * Shows the system's multi-select open dialog and turns its result into UTF-8 paths. The filter
 * and a zeroed buffer go in, the dialog fills the buffer, and chosen_files splits it into full
 * paths before each is converted.
 */
#include "window/dat_file_dialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <string_view>

#include "common/text_encoding.h"
#include "window/file_selection.h"
#include "window/window_state.h"

namespace quorbel {

namespace {

// Room for a few hundred DAT files chosen at once.
constexpr DWORD CHOICE_UNITS = 32768;

// Each name, then its patterns, each part ended by a NUL and the whole by a
// second.
std::u16string dat_filter(const UiStrings& strings) {
  std::u16string filter = extra_text(strings, EXTRA_DAT_FILTER);
  // The explicit length is needed: built from the bare literal, the view would end at its leading
  // NUL and add nothing. 13 is that NUL, the 11 characters of the patterns and the closing NUL.
  filter += std::u16string_view(u"\0*.dat;*.xml\0", 13);
  filter += extra_text(strings, EXTRA_ALL_FILES_FILTER);
  filter += std::u16string_view(u"\0*.*\0\0", 6);
  return filter;
}

}  // namespace

std::vector<std::string> choose_dat_files(HWND owner, const UiStrings& strings,
                                          const wchar_t* title, const std::u16string& folder) {
  // All NUL at first, so the dialog opens with no file name filled in.
  std::u16string choice(CHOICE_UNITS, u'\0');
  // Kept in a local because the dialog structure only points into it.
  const std::u16string filter = dat_filter(strings);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = wide(filter.c_str());
  dialog.lpstrFile = reinterpret_cast<wchar_t*>(choice.data());
  dialog.nMaxFile = CHOICE_UNITS;
  dialog.lpstrInitialDir = wide(folder.c_str());
  dialog.lpstrTitle = title;
  // OFN_EXPLORER makes the dialog part several names with NULs, as chosen_files expects; the old
  // style parts them with spaces.
  dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                 OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) {
    // Cancelling also ends here, with no extended error, and returns the empty list without a
    // message.
    if (CommDlgExtendedError() == FNERR_BUFFERTOOSMALL)
      MessageBoxW(owner, wide(extra_text(strings, EXTRA_DAT_CHOICE_TOO_LONG)),
                  wide(strings[TEXT_ERROR]), MB_OK | MB_ICONWARNING);
    return {};
  }
  std::vector<std::string> files;
  for (const std::u16string& file : chosen_files(choice)) files.push_back(wide_to_utf8(file));
  return files;
}

}  // namespace quorbel
