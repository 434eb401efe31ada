#include "window/command_tail.h"

namespace quorbel {

namespace {

// U+0001 to U+0020: everything that separates tokens.
bool is_blank(char16_t c) { return c != 0 && c <= u' '; }

// Past one token: a blank ends it unless a double quote has opened.
const char16_t* end_of_token(const char16_t* p) {
  bool quoted = false;
  for (; *p != 0; ++p) {
    if (*p == u'"') {
      quoted = !quoted;
    } else if (is_blank(*p) && !quoted) {
      break;
    }
  }
  return p;
}

}  // namespace

const char16_t* command_tail(const char16_t* command_line) {
  if (command_line == nullptr) return u"";
  const char16_t* p = end_of_token(command_line);
  while (is_blank(*p)) ++p;
  return p;
}

TailRequest read_command_tail(const char16_t* tail) {
  TailRequest request;
  if (tail == nullptr) return request;
  bool file_due = false;  // the argument before was "/dat"
  for (const char16_t* p = tail; *p != 0;) {
    while (is_blank(*p)) ++p;
    if (*p == 0) break;
    const char16_t* end = end_of_token(p);
    std::u16string argument;
    for (const char16_t* c = p; c != end; ++c)
      if (*c != u'"') argument += *c;
    // A typo such as "/gone" or "-go" must neither start a run nor be
    // passed over without a word.
    if (file_due) {
      if (argument.empty())
        request.dat_without_file = true;
      else
        request.dat_files.push_back(argument);
      file_due = false;
    } else if (argument == u"/go") {
      request.unattended = true;
    } else if (argument == u"/dat") {
      file_due = true;
    } else if (request.unknown.empty()) {
      request.unknown = argument.empty() ? std::u16string(p, end) : argument;
    }
    p = end;
  }
  if (file_due) request.dat_without_file = true;
  return request;
}

}  // namespace quorbel
