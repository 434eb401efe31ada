// What an operation that can fail gives back: done, or what went wrong, the
// system's reason and the file it concerns. The one way failures travel, from
// the OS layer up to where a front end makes its message and exit code.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quorbel {

// Why an operation of the OS failed, in the system's own code: errno on POSIX,
// GetLastError on Windows; 0 when the system gave none.
using OsError = int;

// What went wrong, in words that every layer shares. Whoever makes a message
// switches over all of them (no default), so a new one is met everywhere.
enum class Fault {
  none,
  not_found,    // nothing at the path, or not of the kind asked for
  unreadable,   // there, but it could not be opened or read
  damaged,      // read, but its bytes are not what they must be
  not_written,  // could not be created, written, copied or replaced
  too_many,     // more than the launcher can take
  too_long,     // a path or text that does not fit where it must go
  outside,      // not inside the folder it must lie in
  busy,         // another program holds it
  refused,      // a question was answered no, or a guard kept what is there (the
                // sub-fault says which)
  bad_input,    // a file given to read is not of the form it must have
  cancelled,    // the user asked to stop
};

// Which failure of its fault, where a caller must tell them apart; the words
// for it stay in the status's detail, made where the status is made.
enum class SubFault {
  none,
  cut_short,             // a listing that stopped before its end
  not_created,           // a file to write that could not be made
  incomplete,            // a file made whose bytes did not all go in
  untrusted_link,        // a link that another user owns, not followed
  leads_outside,         // a link that leads out of the folder it lies in
  no_converter,          // a character set that the C library cannot convert
  backup_not_made,       // the ".bak" that must come first could not be made
  path_too_long,         // a path that does not fit the buffers it is formed in
  not_a_list_file,       // a list file too short for its format, or of another
  counts_do_not_add_up,  // a list file whose section counts miss its line count
  list_cut_short,        // a list file too short for its lines
  name_without_end,      // a list file whose name runs off its end
  no_short_name,         // not_found: a folder that is there without an 8.3 name
  no_list_file,          // not_found: a folder that holds no list file
  // Why a guard refused (Fault::refused), the status's path being the file
  // whose names it keeps.
  every_line_removed,      // the run would remove every line of the old list
  removes_beside_unnamed,  // it would remove lines beside images left without an 8.3 name
  names_unreadable,        // it would lose names that cannot be read (the list or its ".bak")
  doubtful_changes,        // names import: names a spreadsheet program seems to have changed,
                           // or rows that no longer match the files
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // done
  explicit Status(Fault fault, std::string path = {}, OsError os_error = 0, std::string detail = {},
                  SubFault sub_fault = SubFault::none)
      : fault_(fault),
        sub_fault_(sub_fault),
        os_error_(os_error),
        path_(std::move(path)),
        detail_(std::move(detail)) {}

  bool ok() const { return fault_ == Fault::none; }
  explicit operator bool() const { return ok(); }
  Fault fault() const { return fault_; }
  SubFault sub_fault() const { return sub_fault_; }
  // The system's reason, 0 when it gave none (or the fault is none of its).
  OsError os_error() const { return os_error_; }
  // The file or folder it concerns, UTF-8; empty when none.
  const std::string& path() const { return path_; }
  // Our own words for what was wrong, UTF-8 ("cut short"); empty when the
  // fault and the system's reason say it all.
  const std::string& detail() const { return detail_; }

  friend bool operator==(const Status&, const Status&) = default;

 private:
  Fault fault_ = Fault::none;
  SubFault sub_fault_ = SubFault::none;
  OsError os_error_ = 0;
  std::string path_;
  std::string detail_;
};

// A file given to read refused: Fault::bad_input, "line N: REASON", or
// REASON alone where no line applies (line 0).
inline Status bad_input_at(int line, std::string_view reason) {
  std::string detail = line != 0 ? "line " + std::to_string(line) + ": " : std::string();
  detail += reason;
  return Status(Fault::bad_input, {}, 0, std::move(detail));
}

// A value, or the status that says why there is none.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: a value converts
  // A failure needs its fault: an ok status here is the caller's mistake. Debug
  // builds stop on it; release builds keep the result failed, as damaged with
  // words that say so, rather than neither a value nor a reason.
  Result(Status status) : status_(std::move(status)) {  // NOLINT: so does a failure
    assert(!status_.ok() && "a failed Result needs a failed Status");
    if (status_.ok()) status_ = Status(Fault::damaged, {}, 0, "no value and no reason");
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Status& status() const { return status_; }
  // Only when ok(): debug builds stop on a read of the value that is not there.
  T& value() { return checked(); }
  const T& value() const { return checked(); }
  T& operator*() { return checked(); }
  const T& operator*() const { return checked(); }
  T* operator->() { return &checked(); }
  const T* operator->() const { return &checked(); }

 private:
  T& checked() {
    assert(value_.has_value() && "no value in a failed Result");
    return *value_;
  }
  const T& checked() const {
    assert(value_.has_value() && "no value in a failed Result");
    return *value_;
  }

  std::optional<T> value_;
  Status status_;
};

}  // namespace quorbel
