#include "cli/exit_codes.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"
#include "support/memory_file_system.h"

namespace quorbel {
namespace {

// A fault gives one exit code wherever it is made: every refusal of a guard
// is the old list kept, a list that cannot be read is a list not usable,
// whatever words or sub-fault its reading gave.
TEST(ExitCodes, EachFaultMeansOneThing) {
  const struct {
    const char* what;
    Status status;
    int run;
    int names;
  } cases[] = {
      {"every line removed",
       Status(Fault::refused, "romList.lch", 0, "the run would remove every line",
              SubFault::every_line_removed),
       EXIT_OLD_LIST_KEPT, EXIT_OLD_LIST_KEPT},
      {"beside unnamed images",
       Status(Fault::refused, "romList.lch", 0, "2 images have no 8.3 name",
              SubFault::removes_beside_unnamed),
       EXIT_OLD_LIST_KEPT, EXIT_OLD_LIST_KEPT},
      {"names of a .bak unreadable",
       Status(Fault::refused, "/card/romList.lch.bak", 0, "damaged: cut short",
              SubFault::names_unreadable),
       EXIT_OLD_LIST_KEPT, EXIT_OLD_LIST_KEPT},
      {"names of the list unreadable",
       Status(Fault::refused, "/card/romList.lch", testing::MEMORY_FAILURE, {},
              SubFault::names_unreadable),
       EXIT_OLD_LIST_KEPT, EXIT_OLD_LIST_KEPT},
      {"spreadsheet changes", Status(Fault::refused, {}, 0, {}, SubFault::doubtful_changes),
       EXIT_OLD_LIST_KEPT, EXIT_BAD_NAMES_FILE},
      {"list read with the system's reason",
       Status(Fault::unreadable, "/card/romList.lch", testing::MEMORY_FAILURE), EXIT_NOT_FOUND,
       EXIT_NOT_FOUND},
      {"list behind a link out of the folder",
       Status(Fault::unreadable, "/card/romList.lch", 0, std::string(LEADS_OUTSIDE),
              SubFault::leads_outside),
       EXIT_NOT_FOUND, EXIT_NOT_FOUND},
      {"folder that may not be read",
       Status(Fault::unreadable, "/card/ROMS", testing::MEMORY_FAILURE), EXIT_NOT_FOUND,
       EXIT_NOT_FOUND},
      {"no list", Status(Fault::not_found, "/card", 0, {}, SubFault::no_list_file), EXIT_NOT_FOUND,
       EXIT_NOT_FOUND},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run_exit_code(c.status), c.run) << c.what;
    EXPECT_EQ(names_exit_code(c.status), c.names) << c.what;
  }
}

}  // namespace
}  // namespace quorbel
