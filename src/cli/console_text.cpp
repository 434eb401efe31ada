#include "cli/console_text.h"

#include "common/bounded_format.h"
#include "common/text_encoding.h"

namespace quorbel {

std::string cp1252_to_utf8(std::string_view bytes) { return wide_to_utf8(cp1252_to_wide(bytes)); }

namespace {

// The escape that shows byte c, or "" when c is shown as itself.
std::string escape_of(unsigned char c) {
  switch (c) {
    case '\n': return "\\n";
    case '\t': return "\\t";
    case '\r': return "\\r";
    default: break;
  }
  const bool unassigned = c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
  if (c >= 0x20 && c != 0x7F && !unassigned) return {};
  char text[5];
  format_bounded(text, sizeof text, "\\x%02x", static_cast<unsigned>(c));
  return text;
}

// Whether a single backslash before this byte would read as an escape.
bool begins_escape(unsigned char next) {
  return next == '\\' || next == 'x' || next == 'n' || next == 't' || next == 'r' ||
         !escape_of(next).empty();
}

}  // namespace

std::string cp1252_to_visible_utf8(std::string_view bytes) {
  std::u16string shown;
  shown.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    const std::string escape = escape_of(c);
    if (!escape.empty()) {
      shown.append(escape.begin(), escape.end());
      continue;
    }
    shown += cp1252_to_char16(c);
    if (c == '\\' && i + 1 < bytes.size() && begins_escape(static_cast<unsigned char>(bytes[i + 1])))
      shown += u'\\';
  }
  return wide_to_utf8(shown);
}

std::string counted(long long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

void write_text(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void write_error(std::FILE* stream, std::string_view message) {
  std::string line = PROGRAM_NAME;
  line += ": ";
  line += message;
  line += '\n';
  write_text(stream, line);
  std::fflush(stream);
}

}  // namespace quorbel
