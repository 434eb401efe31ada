/*
 * Pins the text that run_report_json gives, so that a script's parser does not break unnoticed.
 * Reports, statuses and log lines are built by hand and no list run takes place. One test compares
 * a whole object, the others just the members that depend on the error, the result and the
 * preview's stop.
 */
#include "cli/run_report_json.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

// The whole string is compared, so a field added to REPORT_FIELDS or moved there must be changed
// here too. The counts come from the report alone: warning_count stays 0 although the log holds a
// warning.
TEST(RunReportJson, AFailedRunWithItsLog) {
  BuildReport report;
  report.roms_found = 3;
  report.list_entries = 4;
  report.new_count = 3;
  report.rejected_count = 1;
  // The warning has neither path nor reason, and its object then lacks both keys instead of
  // carrying empty strings.
  const LogLine log[] = {
      {LogKind::rejected, "rejected (no AB signature): ROMS\\NOSIG.ROM", "ROMS\\NOSIG.ROM",
       "no AB signature"},
      {LogKind::warning, "WARNING: section A has 256 ROMs (VRAX limit 255)", "", ""},
      {LogKind::cannot_write, "cannot write /card/romList.lch", "/card/romList.lch",
       "Permission denied"},
  };
  // The status gives just its fault, as -4. Its path and the 13 do not appear; the error text is
  // the separate argument.
  EXPECT_EQ(
      run_report_json(5, "cannot write /card/romList.lch: Permission denied",
                      Status(Fault::not_written, "/card/romList.lch", 13), report, log),
      "{\"exit_code\":5,\"error\":\"cannot write /card/romList.lch: Permission denied\","
      "\"result\":-4,\"real_run\":null,\"roms_found\":3,\"list_entries\":4,\"new_count\":3,"
      "\"removed_count\":0,"
      "\"kept_count\":0,\"rejected_count\":1,\"fav_kept\":0,\"fav_removed\":0,"
      "\"list_written\":0,\"fav_written\":0,\"warning_count\":0,\"unchecked_count\":0,\"dat_"
      "named\":0,\"followed_count\":0,\"log\":["
      "{\"kind\":\"rejected\",\"path\":\"ROMS\\\\NOSIG.ROM\",\"reason\":\"no AB signature\","
      "\"text\":\"rejected (no AB signature): ROMS\\\\NOSIG.ROM\"},"
      "{\"kind\":\"warning\",\"text\":\"WARNING: section A has 256 ROMs (VRAX limit 255)\"},"
      "{\"kind\":\"cannot_write\",\"path\":\"/card/romList.lch\",\"reason\":\"Permission denied\","
      "\"text\":\"cannot write /card/romList.lch\"}]}\n");
}

// Status() means a run that went well and gives 0, while std::nullopt means no run and gives null.
TEST(RunReportJson, ARunThatNeverStartedHasNullErrorOrResult) {
  const std::string done = run_report_json(0, "", Status(), BuildReport{}, {});
  EXPECT_TRUE(done.starts_with("{\"exit_code\":0,\"error\":null,\"result\":0,")) << done;
  const std::string usage =
      run_report_json(2, "unknown option: -x", std::nullopt, BuildReport{}, {});
  EXPECT_TRUE(
      usage.starts_with("{\"exit_code\":2,\"error\":\"unknown option: -x\",\"result\":null,"))
      << usage;
  EXPECT_TRUE(usage.ends_with(",\"log\":[]}\n"));
}

// The preview itself ends with 0; the 6 stands only inside real_run.
TEST(RunReportJson, APreviewSaysHowARealRunWouldEnd) {
  const std::string preview =
      run_report_json(0, "", Status(), BuildReport{}, {}, RealRunStop{6, "nothing written: \"x\""});
  EXPECT_TRUE(
      preview.starts_with("{\"exit_code\":0,\"error\":null,\"result\":0,\"real_run\":"
                          "{\"exit_code\":6,\"error\":\"nothing written: \\\"x\\\"\"},"
                          "\"roms_found\":0,"))
      << preview;
}

// Scripts know the builder's results by these numbers: each stays given.
TEST(RunReportJson, ResultIsTheBuildersCodeOfItsFault) {
  // Fault::damaged has no row in BUILDER_CODES and shows the fallback to -1.
  const std::pair<Fault, int> codes[] = {
      {Fault::none, 0},      {Fault::not_found, -1},   {Fault::cancelled, -2},
      {Fault::too_many, -3}, {Fault::not_written, -4}, {Fault::refused, -5},
      {Fault::busy, -6},     {Fault::damaged, -1},
  };
  for (const auto& [fault, code] : codes) {
    const std::string json =
        run_report_json(0, {}, fault == Fault::none ? Status() : Status(fault), BuildReport{}, {});
    // The commas on both sides make the number match whole: without the last one, -1 would also be
    // found in -10.
    EXPECT_NE(json.find(",\"result\":" + std::to_string(code) + ","), std::string::npos) << json;
  }
}

}  // namespace
}  // namespace quorbel
