// The lines that close the log of a successful run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/ui_strings.h"
#include "build/build_request.h"

namespace quorbel {

// Entry 14 with the six counts, the unchecked lines when there are any,
// entry 17 when a favourites count is not 0,
// then entry 15 for a preview or entry 16; each formatted as in a 400-unit
// buffer. When the favourites could not be written (favourites_failure, the
// failure with its reason, is not empty), "VRAX.FAV not written: " and the
// failure stand in place of entry 17, whatever the counts.
std::vector<std::u16string> closing_lines(const UiStrings& strings, const BuildReport& report,
                                          bool preview,
                                          std::u16string_view favourites_failure = {});

}  // namespace quorbel
