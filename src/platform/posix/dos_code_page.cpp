#include "platform/posix/dos_code_page.h"

#include <algorithm>
#include <cerrno>

#include "common/text_encoding.h"

namespace quorbel {

namespace {

// Every byte through cd, or nothing when one cannot be converted exactly.
std::optional<std::string> convert(iconv_t cd, std::string_view in) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  std::string out(in.size() * 4 + 8, '\0');
  char* from = const_cast<char*>(in.data());
  std::size_t from_left = in.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  // Not exact: a byte sequence of no character (EILSEQ), one cut short
  // (EINVAL), or a character converted to a look-alike (a count above 0).
  if (iconv(cd, &from, &from_left, &to, &to_left) != 0) return std::nullopt;
  if (iconv(cd, nullptr, nullptr, &to, &to_left) != 0) return std::nullopt;
  out.resize(out.size() - to_left);
  return out;
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_upper(c);
  return result;
}

}  // namespace

Result<Charset> Charset::open(const std::string& iconv_name) {
  const iconv_t to = iconv_open("UTF-8", iconv_name.c_str());
  if (to == reinterpret_cast<iconv_t>(-1)) return Status(Fault::unreadable, iconv_name, errno);
  auto to_utf8 = std::make_shared<Converter>(to);
  const iconv_t from = iconv_open(iconv_name.c_str(), "UTF-8");
  if (from == reinterpret_cast<iconv_t>(-1)) return Status(Fault::unreadable, iconv_name, errno);
  return Charset(std::move(to_utf8), std::make_shared<Converter>(from));
}

Result<Charset> Charset::of_kernel_name(std::string_view name) {
  if (name == "utf8") return open("UTF-8");
  // The kernel writes "iso8859-1" where the C library writes "ISO-8859-1".
  if (name.substr(0, 7) == "iso8859") return open("ISO-8859" + std::string(name.substr(7)));
  if (name == "macroman") return open("MACINTOSH");
  return open(upper(name));
}

Result<Charset> Charset::of_code_page(int number) {
  if (std::find(std::begin(VFAT_CODE_PAGES), std::end(VFAT_CODE_PAGES), number) ==
      std::end(VFAT_CODE_PAGES))
    return Status(Fault::not_found, "CP" + std::to_string(number));
  return open("CP" + std::to_string(number));
}

std::optional<std::u16string> Charset::decode(std::string_view bytes) const {
  const std::optional<std::string> text = convert(to_utf8_->cd, bytes);
  if (!text) return std::nullopt;
  return utf8_to_wide(*text);
}

std::optional<std::vector<std::string>> Charset::encode(std::u16string_view text) const {
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = i + 1 < text.size() && text[i] >= 0xD800 && text[i] < 0xDC00 &&
                      text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
    const std::u16string_view character = text.substr(i, pair ? 2 : 1);
    // ASCII is its own byte in an 8.3 name, also where the C library's page
    // reads another character there (code page 864's "%").
    if (character[0] < 0x80) {
      characters.emplace_back(1, static_cast<char>(character[0]));
      ++i;
      continue;
    }
    // A lone surrogate stands for no character; its UTF-8 form would be a
    // byte of its own.
    if (!pair && character[0] >= 0xD800 && character[0] < 0xE000) return std::nullopt;
    std::optional<std::string> bytes = convert(from_utf8_->cd, wide_to_utf8(character));
    // Only a form that reads back as the same character is exact.
    if (!bytes || bytes->empty() || decode(*bytes) != std::u16string(character))
      return std::nullopt;
    characters.push_back(std::move(*bytes));
    i += character.size();
  }
  return characters;
}

}  // namespace quorbel
