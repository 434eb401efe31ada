// The Logiqx XML datafile: <datafile>, then <game> (or <machine>) elements
// with a name attribute, a <description> element and <rom> elements with
// name, size, crc and sha1 attributes. Everything else is passed over.
#include <string>

#include "common/excerpt.h"
#include "dat/dat_file.h"
#include "platform/xml_reader.h"

namespace quorbel {

namespace {

std::optional<std::string_view> attribute(std::span<const XmlAttribute> attributes,
                                          std::string_view name) {
  for (const XmlAttribute& a : attributes)
    if (a.name == name) return a.value;
  return std::nullopt;
}

class LogiqxHandler : public XmlHandler {
 public:
  explicit LogiqxHandler(std::vector<DatRom>& roms) : roms_(roms) {}
  const std::string& reason() const { return reason_; }
  // Whether the step went well; its reason kept when not.
  bool take(const Status& step) {
    if (!step) reason_ = step.detail();
    return step.ok();
  }

  bool start_element(std::string_view name, std::span<const XmlAttribute> attributes) override {
    ++depth_;
    if (depth_ == 1) {
      if (name == "datafile") return true;
      reason_ = "not a Logiqx datafile (its root element is <" + excerpt(name) + ">)";
      return false;
    }
    if (depth_ == 2 && (name == "game" || name == "machine")) {
      game_ = {};
      if (const auto game_name = attribute(attributes, "name")) {
        if (!take(dat_text_fits(*game_name, "a game name"))) return false;
        game_.name = *game_name;
        game_.named = true;
      }
      in_game_ = true;
      return true;
    }
    if (!in_game_ || depth_ != 3) return true;
    if (name == "description") {
      in_description_ = true;
      return true;
    }
    if (name != "rom") return true;
    return take(add_dat_rom(game_,
                            {attribute(attributes, "name"), attribute(attributes, "size"),
                             attribute(attributes, "crc"), attribute(attributes, "sha1")},
                            roms_));
  }

  bool end_element(std::string_view) override {
    if (depth_ == 3) in_description_ = false;
    if (depth_ == 2 && in_game_) {
      in_game_ = false;
      // A game without roms still needs its name.
      if (!game_.named) {
        reason_ = "a game without a name";
        return false;
      }
    }
    --depth_;
    return true;
  }

  bool text(std::string_view utf8) override {
    if (!in_description_) return true;
    game_.description += utf8;
    return take(dat_text_fits(game_.description, "a game description"));
  }

 private:
  std::vector<DatRom>& roms_;
  std::string reason_;
  int depth_ = 0;
  bool in_game_ = false;
  bool in_description_ = false;
  DatGameText game_;
};

}  // namespace

Status read_logiqx_dat(std::span<const std::uint8_t> bytes, std::vector<DatRom>& roms) {
  std::vector<DatRom> read;
  LogiqxHandler handler(read);
  XmlFailure xml;
  if (!read_xml(bytes, handler, xml)) {
    return dat_refused(xml.line, xml.reason.empty() ? handler.reason() : xml.reason);
  }
  roms.insert(roms.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  return {};
}

}  // namespace quorbel
