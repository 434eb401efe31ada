// The lines that close the log of a successful run.
#pragma once

#include <string>
#include <vector>

#include "frontend/ui_strings.h"
#include "generate/build_request.h"

namespace quorbel {

// Entry 14 with the six counts, the unchecked lines when there are any,
// entry 17 when a favourites count is not 0,
// then entry 15 for a preview or entry 16; each formatted as in a 400-unit buffer.
std::vector<std::u16string> closing_lines(const UiStrings& strings, const BuildReport& report,
                                          bool preview);

}  // namespace quorbel
