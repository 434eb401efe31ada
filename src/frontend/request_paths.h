// Putting the two paths of a run into the request's fixed UTF-8 fields.
#pragma once

#include <string_view>

#include "build/build_request.h"

namespace quorbel {

// Writes program_dir and subpath as UTF-8 into the request. A path that
// does not fit its field with the terminator would make the run read or write
// another folder, so then nothing is written and the answer is false.
bool set_request_paths(BuildRequest& request, std::u16string_view program_dir,
                       std::u16string_view subpath);

}  // namespace quorbel
