// The XML reader on expat. Its own guards stay on (the growth limit of
// entity expansion); entity declarations and skipped entities are refused
// here as well as by the prolog check, and external entities are never
// loaded: no handler for them is set and parameter entities are not parsed.
// Its memory comes from checked_realloc, so that running out of it ends the
// process as everywhere else.
#include <expat.h>

#include <cstdlib>
#include <vector>

#include "common/alloc.h"
#include "platform/xml_reader.h"

namespace quorbel {

namespace {

struct ExpatRead {
  XML_Parser parser = nullptr;
  XmlHandler* handler = nullptr;
  Status failure;  // by the handler or by a refusal of ours
  std::vector<XmlAttribute> attributes;

  bool stopped() const { return !failure.ok(); }
  int line() const { return static_cast<int>(XML_GetCurrentLineNumber(parser)); }
  void stop(std::string_view reason) {
    if (stopped()) return;
    failure = bad_input_at(line(), reason);
    XML_StopParser(parser, XML_FALSE);
  }
  void go_on_if(const Status& go_on) {
    if (!go_on) stop(go_on.detail());
  }
};

ExpatRead& read_of(void* user) { return *static_cast<ExpatRead*>(user); }

void XMLCALL on_start(void* user, const XML_Char* name, const XML_Char** pairs) {
  ExpatRead& read = read_of(user);
  if (read.stopped()) return;
  read.attributes.clear();
  for (; pairs[0] != nullptr; pairs += 2) read.attributes.push_back({pairs[0], pairs[1]});
  read.go_on_if(read.handler->start_element(name, read.attributes));
}

void XMLCALL on_end(void* user, const XML_Char* name) {
  ExpatRead& read = read_of(user);
  if (!read.stopped()) read.go_on_if(read.handler->end_element(name));
}

void XMLCALL on_text(void* user, const XML_Char* text, int length) {
  ExpatRead& read = read_of(user);
  if (!read.stopped()) read.go_on_if(read.handler->text({text, static_cast<std::size_t>(length)}));
}

void XMLCALL on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*,
                        int has_internal_subset) {
  // A document type that only names an external DTD passes; that DTD is not loaded.
  if (has_internal_subset)
    read_of(user).stop("a document type with declarations of its own (entities) is not allowed");
}

void XMLCALL on_entity_declaration(void* user, const XML_Char* name, int, const XML_Char*, int,
                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                   const XML_Char*) {
  read_of(user).stop(std::string("entity declarations are not allowed (") + name + ")");
}

// Expat calls this for an undefined entity when an unread external DTD might have declared it;
// otherwise it reports a syntax error itself.
void XMLCALL on_skipped_entity(void* user, const XML_Char* name, int) {
  read_of(user).stop(std::string("undefined entity &") + name + ";");
}

void* XMLCALL allocate(std::size_t size) { return checked_realloc(nullptr, size); }
void* XMLCALL reallocate(void* block, std::size_t size) { return checked_realloc(block, size); }
void XMLCALL release(void* block) { std::free(block); }

}  // namespace

Status parse_checked_xml(std::span<const std::uint8_t> document, XmlHandler& handler) {
  ExpatRead read;
  const XML_Memory_Handling_Suite memory{allocate, reallocate, release};
  read.parser = XML_ParserCreate_MM("UTF-8", &memory, nullptr);
  if (read.parser == nullptr) out_of_memory();
  read.handler = &handler;
  XML_SetUserData(read.parser, &read);
  XML_SetElementHandler(read.parser, on_start, on_end);
  XML_SetCharacterDataHandler(read.parser, on_text);
  XML_SetStartDoctypeDeclHandler(read.parser, on_doctype);
  XML_SetEntityDeclHandler(read.parser, on_entity_declaration);
  XML_SetSkippedEntityHandler(read.parser, on_skipped_entity);
  XML_SetParamEntityParsing(read.parser, XML_PARAM_ENTITY_PARSING_NEVER);
  const XML_Status status = XML_Parse(read.parser, reinterpret_cast<const char*>(document.data()),
                                      static_cast<int>(document.size()), XML_TRUE);
  if (status != XML_STATUS_OK && !read.stopped()) {
    if (XML_GetErrorCode(read.parser) == XML_ERROR_NO_MEMORY) out_of_memory();
    read.failure = bad_input_at(static_cast<int>(XML_GetErrorLineNumber(read.parser)),
                                XML_ErrorString(XML_GetErrorCode(read.parser)));
  }
  XML_ParserFree(read.parser);
  return read.failure;
}

}  // namespace quorbel
