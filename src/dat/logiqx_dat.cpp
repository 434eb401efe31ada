// The Logiqx XML datafile: <datafile>, then <game> (or <machine>) elements
// with a name attribute, a <description> element and <rom> elements with
// name, size, crc and sha1 attributes. Everything else is passed over.
#include <string>

#include "common/excerpt.h"
#include "dat/dat_file.h"
#include "platform/xml_reader.h"

namespace quorbel {

namespace {

// An absent attribute gives nullopt, which stays distinct from one that is present but empty.
std::optional<std::string_view> attribute(std::span<const XmlAttribute> attributes,
                                          std::string_view name) {
  for (const XmlAttribute& a : attributes)
    if (a.name == name) return a.value;
  return std::nullopt;
}

// Turns the parser's events into calls on the builder. depth_ counts the open elements, the root
// being 1, so games are taken at depth 2 and their descriptions and roms at depth 3.
class LogiqxHandler : public XmlHandler {
 public:
  DatFile take() { return file_.take(); }

  Status start_element(std::string_view name, std::span<const XmlAttribute> attributes) override {
    ++depth_;
    if (depth_ == 1) {
      if (name == "datafile") return {};
      return bad_input_at(0, "not a Logiqx datafile (its root element is <" + excerpt(name) + ">)");
    }
    if (depth_ == 2 && (name == "game" || name == "machine")) {
      file_.begin_game();
      in_game_ = true;
      const auto game_name = attribute(attributes, "name");
      return game_name ? file_.set_game_name(*game_name) : Status();
    }
    // A description outside a game, such as that of the datafile's header, is passed over here,
    // and so is a rom nested deeper in a game.
    if (!in_game_ || depth_ != 3) return {};
    if (name == "description") {
      in_description_ = true;
      return {};
    }
    if (name != "rom") return {};
    return file_.add_rom({attribute(attributes, "name"), attribute(attributes, "size"),
                          attribute(attributes, "crc"), attribute(attributes, "sha1")});
  }

  Status end_element(std::string_view) override {
    // depth_ still counts the element being closed. One nested in a description closes at depth 4,
    // so the text after it still belongs to the description.
    if (depth_ == 3) in_description_ = false;
    // Worked out before depth_ drops, while the game's own end is still at depth 2.
    const bool game_ends = depth_ == 2 && in_game_;
    --depth_;
    if (!game_ends) return {};
    in_game_ = false;
    return file_.end_game();
  }

  Status text(std::string_view utf8) override {
    return in_description_ ? file_.add_to_description(utf8) : Status();
  }

 private:
  DatFileBuilder file_;
  int depth_ = 0;
  bool in_game_ = false;
  bool in_description_ = false;
};

}  // namespace

Result<DatFile> read_logiqx_dat(std::span<const std::uint8_t> bytes) {
  LogiqxHandler handler;
  // The games are taken only after the whole document has been read; a failure discards those
  // collected so far.
  if (Status read = read_xml(bytes, handler, MAX_DAT_DEPTH); !read) return read;
  return handler.take();
}

}  // namespace quorbel
