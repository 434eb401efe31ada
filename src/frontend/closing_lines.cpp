/*
 * Turns a BuildReport into the last lines of the log, as UTF-16 text in the language of the
 * UiStrings passed in. closing_lines sets the order: the summary, the optional lines, the
 * favourites or why they were not written, then the last line. Counts get their words from
 * counted_text before format_line puts them into a sentence. Nothing is kept between calls, so one
 * report can be worded in several languages.
 */
#include "frontend/closing_lines.h"

#include "common/bounded_format.h"
#include "common/text_encoding.h"
#include "list_builder/build_failure.h"

namespace quorbel {

namespace {

// The window formats its closing lines into buffers of this many units.
constexpr std::size_t LINE_UNITS = 400;

template <class... Values>
std::u16string format_line(const char16_t* format, Values... values) {
  char16_t buffer[LINE_UNITS];
  // The length says how many units are read back from buffer, so it must not exceed LINE_UNITS.
  const std::size_t length = format_wide_bounded(buffer, LINE_UNITS, format, values...);
  return std::u16string(buffer, length);
}

}  // namespace

std::u16string favourites_line(const UiStrings& strings, const BuildReport& report) {
  // The temporary strings behind c_str() live until the whole return expression is done, so the
  // pointers hold while format_line runs.
  return format_line(strings[TEXT_FAVOURITES],
                     counted_text(strings, COUNTED_FAV_KEPT, report.fav_kept).c_str(),
                     counted_text(strings, COUNTED_FAV_REMOVED, report.fav_removed).c_str());
}

std::string favourites_not_written(const UiStrings& strings, const BuildReport& report) {
  // An empty result is what lets closing_lines go on to the favourites counts.
  if (report.fav_status.ok()) return {};
  return wide_to_utf8(extra_text(strings, EXTRA_FAVOURITES_NOT_WRITTEN)) +
         failure_text(report.fav_status);
}

std::vector<std::u16string> closing_lines(const UiStrings& strings, const BuildReport& report,
                                          bool preview) {
  std::vector<std::u16string> lines;
  const auto count = [&strings](CountedText which, int value) {
    return counted_text(strings, which, value);
  };
  lines.push_back(format_line(strings[TEXT_SUMMARY],
                              count(COUNTED_ROMS_FOUND, report.roms_found).c_str(),
                              count(COUNTED_LIST_ENTRIES, report.list_entries).c_str(),
                              count(COUNTED_NEW, report.new_count).c_str(),
                              count(COUNTED_REMOVED, report.removed_count).c_str(),
                              count(COUNTED_KEPT, report.kept_count).c_str(),
                              count(COUNTED_REJECTED, report.rejected_count).c_str()));
  if (report.unchecked_count != 0)
    lines.push_back(
        format_line(extra_text(strings, EXTRA_UNCHECKED_LINES), report.unchecked_count));
  // The flag decides, not the count: a run with DAT files that named nothing still gets its 0.
  if (report.dat_files) lines.push_back(count(COUNTED_DAT_NAMED, report.dat_named) + u".");
  if (report.followed_count != 0)
    lines.push_back(count(COUNTED_FOLLOWED, report.followed_count) + u".");
  // Tested before the counts, so a failure with 2 kept and 1 removed gives the failure line alone.
  if (const std::string failure = favourites_not_written(strings, report); !failure.empty()) {
    // Whole: a cut would lose the file's name or the reason.
    lines.push_back(utf8_to_wide(failure));
  } else if (report.fav_kept != 0 || report.fav_removed != 0) {
    lines.push_back(favourites_line(strings, report));
  }
  lines.push_back(format_line(strings[preview ? TEXT_PREVIEW_DONE : TEXT_LIST_WRITTEN]));
  return lines;
}

}  // namespace quorbel
