// A file read by a helper process, so that a file on a mount whose server
// stops answering holds the helper, not this process, in a wait that no
// signal ends. Each answer is waited for a bounded time; after one that does
// not come the helper is killed and every read fails.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/file_system.h"

namespace quorbel {

class BoundedReader : public ReadHandle {
 public:
  // The regular file or block device at path (links followed), opened and
  // its first sector read by the helper within bound_ms; or why not: the
  // system's reason, or in our words the kind that is refused (anything
  // else is refused before it is opened: a device or a pipe may act on an
  // open) or the answer that did not come.
  static Result<std::unique_ptr<BoundedReader>> open(const std::string& path, int bound_ms);

  ~BoundedReader() override;
  BoundedReader(const BoundedReader&) = delete;
  BoundedReader& operator=(const BoundedReader&) = delete;

  // After a read that got no answer, this and every later one fail. Volumes
  // that share the reader may read at once.
  Result<int> read_at(std::int64_t offset, void* buffer, int length) override;
  // A device has no size to read whole by.
  Result<std::int64_t> size() override;
  // The bytes there are: the file's size, or the device's.
  std::int64_t length() const { return length_; }

 private:
  BoundedReader(pid_t helper, int socket, int bound_ms)
      : helper_(helper), socket_(socket), bound_ms_(bound_ms) {}
  // The helper's answer of `size` bytes, or why it did not come.
  Status receive(void* out, std::size_t size);
  // Kills the helper; every later read fails as this one did.
  Status give_up(Status why);

  pid_t helper_;
  int socket_;
  int bound_ms_;
  bool regular_ = false;
  bool broken_ = false;
  Status failure_;
  std::int64_t length_ = 0;
  std::mutex reading_;  // one question and its answer at a time
};

// The words of a failure that no answer came within bound_ms.
std::string no_answer_within(int bound_ms);

}  // namespace quorbel
