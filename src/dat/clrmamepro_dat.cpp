// The ClrMamePro text DAT: blocks of the form `word ( key value ... )`, where
// a value is a word, a text in double quotes (no escapes, on one line) or a
// block of its own. `game`, `machine` and `resource` blocks give a name, a
// description and `rom ( name ... size ... crc ... sha1 ... )` blocks; other
// blocks (the `clrmamepro` header) and keys are passed over. The text must be
// UTF-8.
#include <string>

#include "common/excerpt.h"
#include "common/text_encoding.h"
#include "dat/dat_file.h"

namespace quorbel {

namespace {

// Where a text DAT was refused, and why.
struct Refusal {
  int line = 0;
  std::string reason;
};

struct Token {
  enum Kind { end, open, close, word } kind = end;
  std::string_view text;
  int line = 0;
};

class Tokens {
 public:
  explicit Tokens(std::string_view text) : text_(text) {}

  // False with the reason when a quoted text is not closed on its line.
  bool next(Token& token, std::string& reason) {
    while (at_ < text_.size() && is_space(text_[at_])) {
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
    token = {Token::end, {}, line_};
    if (at_ == text_.size()) return true;
    const char c = text_[at_];
    if (c == '(' || c == ')') {
      token.kind = c == '(' ? Token::open : Token::close;
      token.text = text_.substr(at_++, 1);
      return true;
    }
    token.kind = Token::word;
    if (c == '"') {
      const std::size_t end = text_.find_first_of("\"\n", at_ + 1);
      if (end == std::string_view::npos || text_[end] != '"') {
        reason = "a quoted text is not closed on its line";
        return false;
      }
      token.text = text_.substr(at_ + 1, end - at_ - 1);
      at_ = end + 1;
      return true;
    }
    const std::size_t start = at_;
    while (at_ < text_.size() && !is_space(text_[at_]) && text_[at_] != '(' && text_[at_] != ')' &&
           text_[at_] != '"')
      ++at_;
    token.text = text_.substr(start, at_ - start);
    return true;
  }

  int line() const { return line_; }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

class ClrMameProReader {
 public:
  explicit ClrMameProReader(std::string_view text) : tokens_(text) {}

  Result<DatFile> read() {
    for (;;) {
      Token key;
      if (!next(key)) break;
      if (key.kind == Token::end) return file_.take();
      if (key.kind != Token::word) {
        fail(key, "\"" + std::string(key.text) + "\" where a block's name belongs");
        break;
      }
      if (!expect_open(key) || !read_block(key.text, 1)) break;
    }
    return bad_input_at(failure_.line, failure_.reason);
  }

 private:
  bool next(Token& token) {
    std::string reason;
    if (tokens_.next(token, reason)) return true;
    failure_ = {tokens_.line(), reason};
    return false;
  }
  bool fail(const Token& at, std::string reason) {
    failure_ = {at.line, std::move(reason)};
    return false;
  }
  bool expect_open(const Token& key) {
    Token open;
    if (!next(open)) return false;
    if (open.kind == Token::open) return true;
    return fail(open, "\"(\" missing after " + excerpt(key.text));
  }

  // Reads the rest of a block whose "(" is taken; its name says what it is.
  bool read_block(std::string_view kind, int depth) {
    if (depth > MAX_DAT_DEPTH)
      return fail({Token::open, {}, tokens_.line()}, "blocks nested too deep");
    const bool game = depth == 1 && (kind == "game" || kind == "machine" || kind == "resource");
    const bool rom = depth == 2 && kind == "rom" && in_game_;
    if (game) {
      file_.begin_game();
      in_game_ = true;
    }
    DatRomText rom_text;
    int opened_at = tokens_.line();
    for (;;) {
      Token key;
      if (!next(key)) return false;
      if (key.kind == Token::end)
        return fail({Token::end, {}, opened_at},
                    "the block " + excerpt(kind) + " opened here is not closed");
      if (key.kind == Token::close) break;
      if (key.kind == Token::open) return fail(key, "\"(\" where a key belongs");
      Token value;
      if (!next(value)) return false;
      if (value.kind == Token::open) {
        if (!read_block(key.text, depth + 1)) return false;
        continue;
      }
      if (value.kind != Token::word) return fail(value, "no value after " + excerpt(key.text));
      if (!valid_utf8(value)) return false;
      if (game && key.text == "name") {
        if (Status named = file_.set_game_name(value.text); !named)
          return fail(value, named.detail());
      } else if (game && key.text == "description") {
        if (Status described = file_.add_to_description(value.text); !described)
          return fail(value, described.detail());
      } else if (rom) {
        if (key.text == "name") rom_text.name = value.text;
        if (key.text == "size") rom_text.size = value.text;
        if (key.text == "crc") rom_text.crc = value.text;
        if (key.text == "sha1") rom_text.sha1 = value.text;
      }
    }
    if (rom)
      if (Status added = file_.add_rom(rom_text); !added)
        return fail({Token::close, {}, tokens_.line()}, added.detail());
    if (game) {
      in_game_ = false;
      if (Status ended = file_.end_game(); !ended)
        return fail({Token::close, {}, tokens_.line()}, ended.detail());
    }
    return true;
  }

  bool valid_utf8(const Token& value) {
    if (valid_utf8_length(value.text) == value.text.size()) return true;
    return fail(value, "the text is not UTF-8");
  }

  Tokens tokens_;
  DatFileBuilder file_;
  Refusal failure_;
  bool in_game_ = false;
};

}  // namespace

Result<DatFile> read_clrmamepro_dat(std::span<const std::uint8_t> bytes) {
  std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  return ClrMameProReader(text).read();
}

}  // namespace quorbel
