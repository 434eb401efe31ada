// One JSON text built piece by piece, compact, keys in the order given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorbel {

// A JSON string literal; bytes that are not UTF-8 become U+FFFD.
std::string json_quote(std::string_view utf8);

class JsonWriter {
 public:
  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  // The name of the next member of the object being written.
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view utf8);
  JsonWriter& number(std::int64_t value);
  JsonWriter& boolean(bool value);
  JsonWriter& null();
  // A member in one call.
  template <typename T>
  JsonWriter& field(std::string_view name, const T& value);

  const std::string& text() const { return text_; }

 private:
  void before_value();
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);

  std::string text_;
  std::vector<bool> container_has_items_;
  bool after_key_ = false;
};

template <typename T>
JsonWriter& JsonWriter::field(std::string_view name, const T& value) {
  key(name);
  if constexpr (std::is_same_v<T, bool>)
    return boolean(value);
  else if constexpr (std::is_integral_v<T>)
    return number(static_cast<std::int64_t>(value));
  else
    return string(value);
}

// Opens the object that every JSON output of quorbel-cli is, with its first
// two members: {"exit_code": exit_code, "error": error, or null when empty.
JsonWriter& begin_result_object(JsonWriter& json, int exit_code, std::string_view error);

}  // namespace quorbel
