// Properties that hold whatever bytes the readers are given. Each check runs
// one input and returns what was violated, or an empty text. The fuzz targets
// and the regression cases of the test suite run the very same checks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorbel::fuzz {

// read_rom_list on the bytes: a failure leaves the table alone and its code
// says why; a success gives entries that encode and read back unchanged.
std::string check_romlist_read(std::span<const std::uint8_t> data);

// rebuild_favourites on the bytes as an old VRAX.FAV against the sample list:
// counts add up and every kept entry points at a real line.
std::string check_favourites(std::span<const std::uint8_t> data);

// The 8.3 rule and the text conversions on the bytes read as 8-bit text and as
// UTF-16: no fault, and the promised round trips hold; the text as shown to a
// person holds no control, and its excerpt is its start, cut on a character.
std::string check_text(std::span<const std::uint8_t> data);

// A whole merge_and_write in memory with an old romList.lch and VRAX.FAV cut
// from the bytes (layout in merge_input.h).
std::string check_merge_and_write(std::span<const std::uint8_t> data);

// The CSV reader on the bytes after the first, and a names import of them into
// a sample list on a card in memory (the first byte chooses the options): the
// import writes a list that reads back with the names its rows give, or
// writes nothing.
std::string check_names_import(std::span<const std::uint8_t> data);

// The FAT directory reader on the bytes as a volume image: every folder it
// reaches read without a fault, no read outside the image, none repeated
// without end, and only names a FAT entry can hold.
std::string check_fat_volume(std::span<const std::uint8_t> data);

// read_dat on the bytes (either format): a refusal adds no rom and gives its
// reason; what it reads, written as a ClrMamePro DAT, reads back the same.
std::string check_dat_read(std::span<const std::uint8_t> data);

// tidy_names on the lines after the first byte (which chooses the tag classes
// kept): kept names stay, no tidy name is empty or over 95 bytes, and no two
// names that differed become alike.
std::string check_tidy_names(std::span<const std::uint8_t> data);

// read_line_record on the bytes: a refusal is damaged with one of the
// format's details; the lines read encode to the very same bytes.
std::string check_line_record_read(std::span<const std::uint8_t> data);

}  // namespace quorbel::fuzz
