// The character sets in which a FAT volume stores its 8.3 names (the DOS
// code page of the mount's codepage=) and in which the kernel shows them
// (iocharset=, or UTF-8), through the C library's converter (iconv).
#pragma once

#include <iconv.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace quorbel {

// The DOS code pages that Linux's vfat takes for codepage=.
inline constexpr int VFAT_CODE_PAGES[] = {437, 737, 775, 850, 852, 855, 857, 860, 861, 862,
                                          863, 864, 865, 866, 869, 874, 932, 936, 949, 950};

class Charset {
 public:
  // The set that the kernel calls so ("cp437", "utf8", "iso8859-1", "koi8-r",
  // "euc-jp"); when the C library has no converter for it, unreadable with
  // the C library's name of the set and the system's reason.
  static Result<Charset> of_kernel_name(std::string_view name);
  // The DOS code page of that number, failing as above; not_found for one
  // that vfat does not take.
  static Result<Charset> of_code_page(int number);

  // The text that the bytes stand for; nothing when a byte sequence stands
  // for no character of the set.
  std::optional<std::u16string> decode(std::string_view bytes) const;
  // Each character of the text as its bytes in the set, one string per
  // character; nothing when the set has no exact form for one of them.
  std::optional<std::vector<std::string>> encode(std::u16string_view text) const;

 private:
  struct Converter {
    explicit Converter(iconv_t descriptor) : cd(descriptor) {}
    ~Converter() { iconv_close(cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t cd;
  };
  Charset(std::shared_ptr<Converter> to_utf8, std::shared_ptr<Converter> from_utf8)
      : to_utf8_(std::move(to_utf8)), from_utf8_(std::move(from_utf8)) {}
  static Result<Charset> open(const std::string& iconv_name);
  std::shared_ptr<Converter> to_utf8_, from_utf8_;
};

}  // namespace quorbel
