// An XML document from outside read as a stream of elements and text, through
// a well-kept parser: expat, or on Windows the system's XmlLite. Both read
// the same documents: UTF-8 (or ASCII) only; a document type may name an
// external one, which is never fetched; a document type with declarations of
// its own (entities above all) is refused, and so is every entity that XML
// itself does not define.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/status.h"

namespace quorbel {

struct XmlAttribute {
  std::string_view name;   // UTF-8, as the document spells it
  std::string_view value;  // UTF-8, entities and character references replaced
};

// Each call answers ok to go on, or why to stop the reading (English words
// in its detail, without a line: the reader adds it).
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual Status start_element(std::string_view name, std::span<const XmlAttribute> attributes) = 0;
  virtual Status end_element(std::string_view name) = 0;
  // Character data, in one piece or several.
  virtual Status text(std::string_view utf8) = 0;
};

// Done when the whole document was well-formed, no element lay deeper than
// max_depth (the root is at 1) and the handler never said stop; otherwise
// Fault::bad_input with "line N: REASON" (bad_input_at), the handler's own
// reason where it stopped. The reading stops at the first element too deep,
// so its memory stays bounded. Memory that runs out ends the process
// (out_of_memory).
Status read_xml(std::span<const std::uint8_t> document, XmlHandler& handler, int max_depth);

// The system's parser, on a document that the check below let through.
Status parse_checked_xml(std::span<const std::uint8_t> document, XmlHandler& handler);

// What is refused before either parser sees the bytes, so that both refuse
// the same: text that is not UTF-8 (a byte-order mark of UTF-16 or UTF-32,
// an encoding declaration that names another encoding, a byte that is no
// UTF-8), a document type with an internal subset, no element at all, and a
// reference to an entity other than XML's five. Done, or the reason at its
// line.
Status refused_xml_input(std::span<const std::uint8_t> document);

}  // namespace quorbel
