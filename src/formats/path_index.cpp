#include "formats/path_index.h"

#include <cstring>
#include <utility>

namespace quorbel {

namespace {

constexpr std::size_t FIELD_SIZE = sizeof(RomEntry::short_path);

// Multiplicative hashing of the field's four words; the top bits choose the
// slot, the low ones tell most other paths of a slot apart.
std::uint64_t hash_of(const char (&path)[FIELD_SIZE]) {
  std::uint64_t h = 0;
  for (std::size_t at = 0; at < FIELD_SIZE; at += sizeof h) {
    std::uint64_t word;
    std::memcpy(&word, path + at, sizeof word);
    h = (h ^ word) * 0x9E3779B97F4A7C15u;
  }
  return h ^ (h >> 32);
}

// The path of a field, up to its first zero.
std::string_view path_of(const char (&field)[FIELD_SIZE]) {
  const void* end = std::memchr(field, 0, FIELD_SIZE);
  const char* const stop = end ? static_cast<const char*>(end) : field + FIELD_SIZE;
  return {field, static_cast<std::size_t>(stop - field)};
}

}  // namespace

// For a path without a zero, of at most the field's size: the field begins
// with it and ends there, or has no room for more.
bool PathIndex::holds(std::size_t entry, std::string_view path) const {
  const char* const field = table_.entries[entry].short_path;
  return (path.empty() || std::memcmp(field, path.data(), path.size()) == 0) &&
         (path.size() == FIELD_SIZE || field[path.size()] == '\0');
}

PathIndex::PathIndex(const RomTable& table, std::size_t count) : table_(table), index_(count) {}

PathIndex::PathIndex(const RomTable& table, PathIndex&& built)
    : table_(table), index_(std::move(built.index_)) {}

PathIndex::PathIndex(const RomTable& table) : PathIndex(table, table.count()) {
  // The bytes after a path's end take no part in it.
  for (std::size_t j = 0; j < table.count(); ++j) {
    char field[FIELD_SIZE] = {};
    short_path_of(table.entries[j]).copy(field, FIELD_SIZE);
    claim(field, j);
  }
}

std::size_t PathIndex::claim(const char (&path)[FIELD_SIZE], std::size_t next) {
  return index_.claim(hash_of(path), next,
                      [&](std::size_t held) { return holds(held, path_of(path)); });
}

std::optional<std::size_t> PathIndex::find(std::string_view path) const {
  // A key longer than any path, or holding a zero, matches none.
  if (path.size() > FIELD_SIZE || path.find('\0') != std::string_view::npos) return std::nullopt;
  char field[FIELD_SIZE] = {};
  path.copy(field, FIELD_SIZE);
  return index_.find(hash_of(field), [&](std::size_t held) { return holds(held, path); });
}

}  // namespace quorbel
