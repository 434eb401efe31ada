/*
 * Checks string escaping and the placing of commas against exact output text.
 */
#include "cli/json_writer.h"

#include <gtest/gtest.h>

namespace quorbel {
namespace {

TEST(JsonQuote, EscapesWhatJsonRequires) {
  // The byte 0x7F passes unescaped, since only controls below 0x20 need an escape. The lone 0xE9
  // is not UTF-8 and becomes one replacement escape.
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\ROMS", "\"C:\\\\ROMS\""},
      {"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
      {std::string_view("\x01\x1f\x7f", 3), "\"\\u0001\\u001f\x7f\""},
      {"caf\xC3\xA9 \xE2\x82\xAC", "\"caf\xC3\xA9 \xE2\x82\xAC\""},
      {"\xF0\x9F\x8E\xAE", "\"\xF0\x9F\x8E\xAE\""},
      {"bad \xE9 byte", "\"bad \\ufffd byte\""},
  };
  for (const Case& c : cases) EXPECT_EQ(json_quote(c.in), c.out) << c.in;
}

TEST(JsonWriter, PutsCommasBetweenMembersAndItemsOnly) {
  JsonWriter json;
  // Empty containers inside the array show that an inner container starts without a comma and that
  // the item after it still gets one.
  json.begin_object()
      .field("result", 0)
      .field("ok", true)
      .key("none")
      .null()
      .key("log")
      .begin_array()
      .string("a")
      .begin_object()
      .end_object()
      .begin_array()
      .end_array()
      .number(-4)
      .end_array()
      .field("name", std::string("x"))
      .end_object();
  EXPECT_EQ(json.text(),
            "{\"result\":0,\"ok\":true,\"none\":null,\"log\":[\"a\",{},[],-4],\"name\":\"x\"}");
}

}  // namespace
}  // namespace quorbel
