// The lines that close the log of a successful run.
#pragma once

#include <string>
#include <vector>

#include "frontend/ui_strings.h"
#include "list_builder/build_request.h"

namespace quorbel {

// TEXT_FAVOURITES with the two counts and their words.
std::u16string favourites_line(const UiStrings& strings, const BuildReport& report);

// Why the favourites were not written while the list was (UTF-8): "VRAX.FAV
// not written: " and the failure with its reason; empty when they were, or
// were not to be.
std::string favourites_not_written(const UiStrings& strings, const BuildReport& report);

// TEXT_SUMMARY with the six counts and their words, the unchecked lines when
// there are any, the images named from DAT files when the run had DAT files,
// the lines that followed their images to other 8.3 names when there are any,
// favourites_line when a favourites count is not 0, then
// TEXT_PREVIEW_DONE for a preview or TEXT_LIST_WRITTEN; each formatted as in
// a 400-unit buffer. When the favourites could not be written,
// favourites_not_written stands in place of TEXT_FAVOURITES, whatever the
// counts.
std::vector<std::u16string> closing_lines(const UiStrings& strings, const BuildReport& report,
                                          bool preview);

}  // namespace quorbel
