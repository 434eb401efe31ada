// The XML reader on Windows' XmlLite, loaded from the system folder (it is
// part of every Windows since Vista; MinGW-w64 has its header but no import
// library). It parses a document type but never resolves an external one: no
// resolver is set. The prolog check has already refused internal subsets, so
// no entity of the document's own is ever expanded.
#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include <xmllite.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/alloc.h"
#include "common/text_encoding.h"
#include "platform/xml_reader.h"

namespace quorbel {

namespace {

template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() {
    if (p_) p_->Release();
  }
  T** out() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }

 private:
  T* p_ = nullptr;
};

using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateXmlReaderFunction create_xml_reader() {
  static const CreateXmlReaderFunction create = [] {
    HMODULE module = LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    return module ? reinterpret_cast<CreateXmlReaderFunction>(
                        reinterpret_cast<void*>(GetProcAddress(module, "CreateXmlReader")))
                  : nullptr;
  }();
  return create;
}

std::string utf8_of(const WCHAR* text, UINT length) {
  return wide_to_utf8({reinterpret_cast<const char16_t*>(text), length});
}

// The words of the other reader for the faults that DAT files show.
std::string reason_of(HRESULT result) {
  switch (static_cast<unsigned long>(result)) {
    case MX_E_INPUTEND:
      return "no element found";
    case MX_E_ENCODING:
    case XML_E_INVALIDENCODING:
    case WC_E_XMLCHARACTER:
      return "not well-formed (invalid token)";
    case WC_E_UNDECLAREDENTITY:
      return "undefined entity";
    case WC_E_ELEMENTMATCH:
      return "mismatched tag";
    case WC_E_MOREDATA:
      return "junk after document element";
    default:
      break;
  }
  char text[64];
  std::snprintf(text, sizeof text, "not well-formed (error 0x%08lX)",
                static_cast<unsigned long>(result));
  return text;
}

int line_of(IXmlReader& reader) {
  UINT line = 0;
  return SUCCEEDED(reader.GetLineNumber(&line)) ? static_cast<int>(line) : 0;
}

}  // namespace

Status parse_checked_xml(std::span<const std::uint8_t> document, XmlHandler& handler) {
  const CreateXmlReaderFunction create = create_xml_reader();
  ComPtr<IXmlReader> reader;
  if (create == nullptr ||
      FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.out()), nullptr)))
    return bad_input_at(0, "the system's XML reader (xmllite.dll) cannot be loaded");
  IStream* raw_stream = SHCreateMemStream(document.data(), static_cast<UINT>(document.size()));
  if (raw_stream == nullptr) out_of_memory();
  ComPtr<IStream> stream;
  *stream.out() = raw_stream;
  reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Parse);
  reader->SetProperty(XmlReaderProperty_XmlResolver, 0);
  if (FAILED(reader->SetInput(stream.get()))) out_of_memory();

  std::vector<std::string> names, values;
  std::vector<XmlAttribute> attributes;
  XmlNodeType type = XmlNodeType_None;
  HRESULT result;
  UINT last_line = 0, last_position = 0;
  bool after_whitespace = false;
  while ((result = reader->Read(&type)) == S_OK) {
    // Some implementations (Wine's) give the same white space again and
    // again at the end of a cut document instead of an error; white space
    // never follows white space otherwise.
    UINT line = 0, position = 0;
    reader->GetLineNumber(&line);
    reader->GetLinePosition(&position);
    const bool again = type == XmlNodeType_Whitespace && after_whitespace && line == last_line &&
                       position == last_position;
    if (again)
      return bad_input_at(1 + static_cast<int>(std::count(document.begin(), document.end(), '\n')),
                          "no element found");
    after_whitespace = type == XmlNodeType_Whitespace;
    last_line = line;
    last_position = position;
    Status go_on;
    const WCHAR* text = nullptr;
    UINT length = 0;
    if (type == XmlNodeType_Element) {
      reader->GetQualifiedName(&text, &length);
      const std::string element = utf8_of(text, length);
      const bool empty = reader->IsEmptyElement();
      names.clear();
      values.clear();
      for (HRESULT at = reader->MoveToFirstAttribute(); at == S_OK;
           at = reader->MoveToNextAttribute()) {
        reader->GetQualifiedName(&text, &length);
        names.push_back(utf8_of(text, length));
        reader->GetValue(&text, &length);
        values.push_back(utf8_of(text, length));
      }
      reader->MoveToElement();
      attributes.clear();
      for (std::size_t i = 0; i < names.size(); ++i) attributes.push_back({names[i], values[i]});
      go_on = handler.start_element(element, attributes);
      if (go_on && empty) go_on = handler.end_element(element);
    } else if (type == XmlNodeType_EndElement) {
      reader->GetQualifiedName(&text, &length);
      go_on = handler.end_element(utf8_of(text, length));
    } else if (type == XmlNodeType_Text || type == XmlNodeType_CDATA ||
               type == XmlNodeType_Whitespace) {
      reader->GetValue(&text, &length);
      go_on = handler.text(utf8_of(text, length));
    }
    if (!go_on) return bad_input_at(line_of(*reader.get()), go_on.detail());
  }
  if (result == S_FALSE) return {};
  if (result == E_OUTOFMEMORY) out_of_memory();
  return bad_input_at(line_of(*reader.get()), reason_of(result));
}

}  // namespace quorbel
