// A stream that a test hands to code that writes to a FILE* (a terminal, the
// standard output of a command), and reads back as bytes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace quorbel::testing {

class CapturedStream {
 public:
  CapturedStream() : file_(std::tmpfile(), &std::fclose) {}
  std::FILE* file() { return file_.get(); }
  // Everything written so far.
  std::string text() {
    std::fflush(file_.get());
    std::rewind(file_.get());
    std::string bytes;
    for (int c; (c = std::fgetc(file_.get())) != EOF;) bytes += static_cast<char>(c);
    return bytes;
  }

 private:
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file_;
};

}  // namespace quorbel::testing
