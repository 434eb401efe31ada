/*
 * Imitates a disk with a tree of nodes in memory, so that code written against a FileSystem can
 * run on chosen contents, meet chosen failures and have its calls recorded. A path is split into
 * components and walked down from the root, with links followed on the way and, where a folder is
 * wanted, at the end too. Set-up calls such as add_file change the tree directly, while operations
 * such as write_file also consult the failures registered through fail, count the attempt and log
 * a change that succeeds. Read handles and folder locks refer back to the state in Impl, so
 * neither may be in use once the file system is destroyed.
 */
#include "support/memory_file_system.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace quorbel::testing {

// A file, a folder, or a folder link. Nodes are shared so that a read handle
// keeps its file's bytes even after the entry is replaced or removed.
struct MemoryFileSystem::Node {
  // A special entry is neither file nor folder: a listing flags it, path_kind answers file for it,
  // and it can be neither opened for reading nor replaced by write_file.
  enum class Kind { file, folder, link, special };
  Kind kind = Kind::file;
  // Handed out by folder_identity, so a folder reached through a link has the same identity as by
  // its own path.
  std::uint64_t id = 0;
  std::string alternate_name;  // as stored on the volume
  // Set together with an emptied alternate_name; put carries both over to a node that replaces
  // this one.
  bool alternate_name_inexact = false;
  std::string bytes;          // file: the stored bytes
  std::uint64_t size = 0;     // file: the reported size; reads past bytes give zeros
  std::int64_t modified = 0;  // file: a clock that each file made anew moves on
  std::vector<std::pair<std::string, std::shared_ptr<Node>>>
      children;                     // folder, in insertion order
  // Counted from the root, not from the link's own folder, and looked up anew at each use, so the
  // target may be created after the link.
  std::vector<std::string> target;  // link: the components of the folder it leads to
};

namespace {

using Components = std::vector<std::string>;

// Empty parts are dropped, so leading, trailing and doubled separators make no difference. "." and
// ".." get no special treatment: they are names like others.
Components split(std::string_view path) {
  Components parts;
  std::size_t start = 0;
  // The extra step at i == size() closes the last part, which has no separator after it.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_path_separator(path[i])) {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// One spelling per path, so that "C:\a" and "C:/a/" register the same failure.
std::string key_of(std::string_view path) {
  std::string key;
  // "C:\a" becomes "/C:/a" and the root becomes the empty string, so a child's key is its folder's
  // key, a slash and its name.
  for (const auto& part : split(path)) key += "/" + part;
  return key;
}

}  // namespace

struct MemoryFileSystem::Impl {
  using NodePtr = std::shared_ptr<Node>;

  // times above 0 is the number of failures still to come, 0 means used up, and a negative number
  // fails without limit.
  struct Failure {
    Op op;
    std::string key;
    int times;
  };

  // Shares ownership of the node but only refers to Impl, which must outlive it. It reads the node
  // it was opened on, even when the path has since been given another file.
  class Handle : public ReadHandle {
   public:
    Handle(Impl& impl, std::string key, NodePtr node)
        : impl_(impl), key_(std::move(key)), node_(std::move(node)) {}

    Result<int> read_at(std::int64_t offset, void* buffer, int length) override {
      // Noted and counted before the checks, so that a refused read shows up in the records as
      // well.
      impl_.note("read " + std::to_string(offset) + " " + std::to_string(length));
      if (impl_.attempt(Op::read, key_)) return Status(Fault::unreadable, {}, MEMORY_FAILURE);
      if (offset < 0 || length < 0) return Status(Fault::unreadable);
      const std::uint64_t start = static_cast<std::uint64_t>(offset);
      if (start >= node_->size) return 0;
      // start is below the size here, so the subtraction cannot wrap.
      const std::uint64_t count =
          std::min<std::uint64_t>(static_cast<std::uint64_t>(length), node_->size - start);
      auto* out = static_cast<char*>(buffer);
      // Zeros go in first, then the stored bytes over them. With size 10 and bytes "ABCD", a read
      // of 4 at offset 2 clears 4 bytes and copies 2, giving "CD" and two zeros.
      std::memset(out, 0, static_cast<std::size_t>(count));
      if (start < node_->bytes.size()) {
        const std::uint64_t stored = std::min<std::uint64_t>(count, node_->bytes.size() - start);
        std::memcpy(out, node_->bytes.data() + start, static_cast<std::size_t>(stored));
      }
      // count is at most length, so it fits an int.
      return static_cast<int>(count);
    }

    Result<std::int64_t> size() override { return static_cast<std::int64_t>(node_->size); }
    // Read from the shared node at the time of the call, so a set_modified made after the opening
    // is seen here.
    Result<std::int64_t> modified() override { return node_->modified; }
    // Only noted: a hint neither counts as a read nor can be made to fail.
    void will_read(std::int64_t offset, std::int64_t length) override {
      impl_.note("will read " + std::to_string(offset) + " " + std::to_string(length));
    }
    void no_read_ahead() override { impl_.note("no read-ahead"); }

   private:
    Impl& impl_;
    std::string key_;
    NodePtr node_;
  };

  // Links may lead through links; a chain longer than this is a loop.
  static constexpr int kMaxLinkHops = 40;

  NodePtr root = make(Node::Kind::folder);
  std::uint64_t next_id = 1;
  // Used-up failures stay in the list and are skipped.
  std::vector<Failure> failures;
  // Indexed by the numeric value of Op, so the size must grow with that enumeration; a value of 11
  // or more would write past the end.
  std::array<int, 11> call_counts{};
  std::vector<std::string> locked;  // keys of the folders locked now
  // One line for each logged operation, in call order, such as "write C:/a" or "rename C:/a C:/b",
  // with paths spelled as the caller gave them. Set-up calls leave no line.
  std::vector<std::string> changes;
  void change(const char* what, std::string_view a, std::string_view b = {}) {
    std::string line = std::string(what) + " " + std::string(a);
    if (!b.empty()) line += " " + std::string(b);
    changes.push_back(std::move(line));
  }

  // The node belongs to no folder until put attaches it.
  NodePtr make(Node::Kind kind) {
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->id = next_id++;
    // Ids increase, so a file written again is newer than the one it replaces, unless set_modified
    // gave the old one another time.
    node->modified = static_cast<std::int64_t>(node->id);
    return node;
  }

  void count(Op op) { ++call_counts[static_cast<std::size_t>(op)]; }
  std::vector<std::string> handle_calls;
  void note(std::string call) { handle_calls.push_back(std::move(call)); }

  // Whether op on the path must fail now (a limited failure is used up).
  bool fails(Op op, std::string_view key) {
    // The first match with uses left is taken. Two failures on the same op and key therefore
    // follow each other: the second starts when the first is used up.
    for (auto& failure : failures) {
      if (failure.op != op || failure.key != key || failure.times == 0) continue;
      // A negative count is left alone and so never runs out.
      if (failure.times > 0) --failure.times;
      return true;
    }
    return false;
  }

  // Counts the call whether or not it is going to fail.
  bool attempt(Op op, std::string_view key) {
    count(op);
    return fails(op, key);
  }

  static NodePtr child(const NodePtr& folder, std::string_view name) {
    // Names must match exactly, upper and lower case included.
    for (const auto& [child_name, node] : folder->children)
      if (child_name == name) return node;
    return nullptr;
  }

  // The folder a link leads to, or null when it leads nowhere.
  NodePtr follow(NodePtr node, int hops = 0) {
    // walk hands back a last component that is itself a link, hence the loop until something else
    // is reached. A null node passes through as null.
    while (node && node->kind == Node::Kind::link) {
      // hops is handed on to walk, so links met inside a target's path count towards the same
      // limit. A link to itself, or to a path through itself, ends in null at hop 41 instead of
      // recursing forever.
      if (++hops > kMaxLinkHops) return nullptr;
      node = walk(node->target, node->target.size(), hops);
    }
    return node;
  }

  // The node of the first `count` components, links followed on the way.
  NodePtr walk(const Components& parts, std::size_t count, int hops = 0) {
    NodePtr node = root;
    for (std::size_t i = 0; i < count; ++i) {
      // A link is followed only when there is something to look up below it, so the last component
      // is returned as it is. A count of 0 gives the root.
      node = follow(node, hops);
      // A file or a dead link in the middle of a path makes the whole path missing.
      if (!node || node->kind != Node::Kind::folder) return nullptr;
      node = child(node, parts[i]);
      if (!node) return nullptr;
    }
    return node;
  }

  // The entry itself (a link stays a link).
  NodePtr entry(std::string_view path) {
    const Components parts = split(path);
    return walk(parts, parts.size());
  }

  // The folder that holds path's last component, or null.
  NodePtr parent_folder(const Components& parts) {
    // The root has no parent. Stopping here keeps size() - 1 from wrapping, and a non-null result
    // tells callers that parts.back() exists.
    if (parts.empty()) return nullptr;
    // walk leaves its last component unfollowed, so the holding folder may still be a link;
    // following it makes "link/new" land in the folder the link leads to.
    NodePtr parent = follow(walk(parts, parts.size() - 1));
    return parent && parent->kind == Node::Kind::folder ? parent : nullptr;
  }

  NodePtr folder_at(std::string_view path) {
    NodePtr node = follow(entry(path));
    return node && node->kind == Node::Kind::folder ? node : nullptr;
  }

  NodePtr file_at(std::string_view path) {
    // Links on the way are followed but not one at the end, so a link's own path never counts as a
    // file.
    NodePtr node = entry(path);
    return node && node->kind == Node::Kind::file ? node : nullptr;
  }

  // Creates the folders of the first `count` components where they are missing.
  NodePtr make_folders(const Components& parts, std::size_t count) {
    NodePtr folder = root;
    for (std::size_t i = 0; i < count; ++i) {
      NodePtr next = follow(child(folder, parts[i]));
      // Whatever stands in the way without leading to a folder (a file, a special entry, a dead
      // link) is replaced by a new empty folder.
      if (!next || next->kind != Node::Kind::folder) {
        next = make(Node::Kind::folder);
        put(folder, parts[i], next);
      }
      folder = next;
    }
    return folder;
  }

  // A replaced entry keeps its place in the listing and its alternate name;
  // a new one goes last, with none.
  static void put(const NodePtr& folder, const std::string& name, const NodePtr& node) {
    for (auto& [child_name, existing] : folder->children) {
      if (child_name == name) {
        // Must be copied before existing is overwritten in the next lines, which may drop the last
        // reference to the old node.
        node->alternate_name = existing->alternate_name;
        node->alternate_name_inexact = existing->alternate_name_inexact;
        existing = node;
        return;
      }
    }
    // A node moved here by rename_replace still carries the alternate name of its old place, which
    // must not come along.
    node->alternate_name.clear();
    node->alternate_name_inexact = false;
    folder->children.emplace_back(name, node);
  }

  static void erase(const NodePtr& folder, std::string_view name) {
    auto& children = folder->children;
    // Does nothing when the name is absent. An erased file's bytes live on while a read handle
    // holds the node.
    children.erase(std::remove_if(children.begin(), children.end(),
                                  [&](const auto& c) { return c.first == name; }),
                   children.end());
  }

  // Where a new file at path can go: its folder, when path is not a folder or link.
  NodePtr writable_parent(const Components& parts) {
    NodePtr parent = parent_folder(parts);
    if (!parent) return nullptr;
    NodePtr existing = child(parent, parts.back());
    // A result other than null also means that parts is not empty, which callers rely on when they
    // use parts.back().
    return !existing || existing->kind == Node::Kind::file ? parent : nullptr;
  }

  NodePtr add_file(std::string_view path, std::string_view alternate_name) {
    const Components parts = split(path);
    if (parts.empty()) return nullptr;
    NodePtr folder = make_folders(parts, parts.size() - 1);
    NodePtr file = make(Node::Kind::file);
    // Unlike write_file, this replaces whatever has the name, a folder or link included.
    put(folder, parts.back(), file);
    // After put, which sets the alternate name itself and would overwrite this one.
    if (!alternate_name.empty()) file->alternate_name = alternate_name;
    return file;
  }
};

MemoryFileSystem::MemoryFileSystem() : impl_(std::make_unique<Impl>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

void MemoryFileSystem::add_folder(std::string_view path, std::string_view alternate_name) {
  const Components parts = split(path);
  // A folder already there keeps its contents. When the path ends in a link to a folder, the
  // alternate name goes to that folder, not to the link.
  auto folder = impl_->make_folders(parts, parts.size());
  if (!alternate_name.empty()) folder->alternate_name = alternate_name;
}

void MemoryFileSystem::add_file(std::string_view path, std::string_view bytes,
                                std::string_view alternate_name) {
  if (auto file = impl_->add_file(path, alternate_name)) {
    file->bytes = bytes;
    file->size = bytes.size();
  }
}

void MemoryFileSystem::add_sized_file(std::string_view path, std::uint64_t size,
                                      std::string_view bytes, std::string_view alternate_name) {
  if (auto file = impl_->add_file(path, alternate_name)) {
    // Bytes past size are cut, so there are never more bytes than the size says: size 3 with
    // "ABCDE" stores "ABC". A size of several gigabytes with "AB" stores just two bytes. The
    // minimum is taken in 64 bits, before the cast could shorten size.
    file->bytes =
        bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes.size())));
    file->size = size;
  }
}

void MemoryFileSystem::make_short_name_inexact(std::string_view path) {
  const Components parts = split(path);
  if (parts.empty()) return;
  if (auto parent = impl_->parent_folder(parts))
    if (auto node = Impl::child(parent, parts.back())) {
      // Changes the entry itself, so a link is marked and not its target; a missing path is
      // ignored.
      node->alternate_name.clear();
      node->alternate_name_inexact = true;
    }
}

void MemoryFileSystem::add_special(std::string_view path, std::string_view alternate_name) {
  const Components parts = split(path);
  if (parts.empty()) return;
  auto folder = impl_->make_folders(parts, parts.size() - 1);
  auto node = impl_->make(Node::Kind::special);
  Impl::put(folder, parts.back(), node);
  if (!alternate_name.empty()) node->alternate_name = alternate_name;
}

void MemoryFileSystem::add_folder_link(std::string_view path, std::string_view target) {
  const Components parts = split(path);
  if (parts.empty()) return;
  auto folder = impl_->make_folders(parts, parts.size() - 1);
  auto link = impl_->make(Node::Kind::link);
  // Not checked: a target that is missing, or that leads back to the link, makes a dead link to
  // test with.
  link->target = split(target);
  Impl::put(folder, parts.back(), link);
}

void MemoryFileSystem::remove(std::string_view path) {
  const Components parts = split(path);
  // Takes away an entry of whatever kind, a folder with its contents and a link without its
  // target, and is neither counted nor logged.
  if (auto parent = impl_->parent_folder(parts)) Impl::erase(parent, parts.back());
}

void MemoryFileSystem::set_modified(std::string_view path, std::int64_t time) {
  if (auto file = impl_->file_at(path)) file->modified = time;
}

void MemoryFileSystem::fail(Op op, std::string_view path, int times) {
  // Failures add up. The key is the path as spelled, links unresolved, so one registered on a
  // folder's own path does not strike calls that come through a link.
  impl_->failures.push_back({op, key_of(path), times});
}

int MemoryFileSystem::calls(Op op) const {
  return impl_->call_counts[static_cast<std::size_t>(op)];
}

const std::vector<std::string>& MemoryFileSystem::handle_calls() const {
  return impl_->handle_calls;
}

std::optional<std::string> MemoryFileSystem::contents(std::string_view path) const {
  auto file = impl_->file_at(path);
  if (!file) return std::nullopt;
  std::string all = file->bytes;
  // Fills up with zeros to the reported size, as reads do, so a huge sized file is allocated in
  // full here.
  all.resize(static_cast<std::size_t>(file->size), '\0');
  return all;
}

std::vector<std::string> MemoryFileSystem::names(std::string_view folder) const {
  std::vector<std::string> out;
  if (auto node = impl_->folder_at(folder))
    for (const auto& c : node->children) out.push_back(c.first);
  return out;
}

Status MemoryFileSystem::list_entries(std::string_view folder, std::vector<FoundEntry>& out) {
  const std::string key = key_of(folder);
  // Both failures belong to the one call.
  impl_->count(Op::list);
  impl_->count(Op::list_after);
  // Both are asked before either is acted on, so a limited list_after failure is used up even by a
  // call that cannot open the folder.
  const bool cannot_open = impl_->fails(Op::list, key);
  const bool stops_early = impl_->fails(Op::list_after, key);
  auto node = impl_->folder_at(folder);
  if (cannot_open || !node)
    return os_failure(Fault::unreadable, folder, cannot_open ? MEMORY_FAILURE : MEMORY_NOT_FOUND);
  for (const auto& [name, child] : node->children) {
    FoundEntry found;
    found.long_name = name;
    found.alternate_name = child->alternate_name;
    found.alternate_name_inexact = child->alternate_name_inexact;
    impl_->count(Op::kind);
    // Joined in the form key_of gives, so that a failure registered on the entry's full path
    // matches.
    if (impl_->fails(Op::kind, key + "/" + name)) {
      // What the listing knows without asking what the entry is.
      found.kind_error = MEMORY_FAILURE;
      // A link and a special entry count as folders here, unlike below, where the link is followed
      // and the special entry flagged.
      found.is_directory = child->kind != Node::Kind::file;
    } else if (child->kind == Node::Kind::file) {
      found.size = child->size;
      found.modified = child->modified;
    } else if (child->kind == Node::Kind::special) {
      found.is_special = true;
    } else {
      // A folder is its own target. A dead link gives null and is listed as no directory, with its
      // size left at the default.
      auto target = impl_->follow(child);
      found.is_directory = target && target->kind == Node::Kind::folder;
    }
    out.push_back(std::move(found));
    // Tested after the push, so the caller gets one entry and then the error. An empty folder
    // never comes here and lists without error.
    if (stops_early)
      return Status(Fault::unreadable, std::string(folder), MEMORY_FAILURE, std::string(CUT_SHORT),
                    SubFault::cut_short);
  }
  return {};
}

PathKind MemoryFileSystem::path_kind(std::string_view path) {
  auto node = impl_->entry(path);
  if (!node) return split(path).empty() ? PathKind::directory : PathKind::missing;
  // Whatever exists without leading to a folder is answered as file, dead links and special
  // entries too.
  auto target = impl_->follow(node);
  return target && target->kind == Node::Kind::folder ? PathKind::directory : PathKind::file;
}

std::optional<FolderIdentity> MemoryFileSystem::folder_identity(std::string_view path) {
  auto folder = impl_->folder_at(path);
  if (!folder) return std::nullopt;
  // The first value is the same for each folder here, so the id alone tells two folders apart.
  return FolderIdentity{1, folder->id};
}

Result<std::unique_ptr<ReadHandle>> MemoryFileSystem::open_shared_read(std::string_view path) {
  const std::string key = key_of(path);
  auto file = impl_->file_at(path);
  // Asked even when the file is missing, so the attempt is counted, and an injected failure
  // decides which error is reported.
  const bool injected = impl_->attempt(Op::open_read, key);
  if (injected || !file)
    return os_failure(Fault::unreadable, path, injected ? MEMORY_FAILURE : MEMORY_NOT_FOUND);
  return std::unique_ptr<ReadHandle>(std::make_unique<Impl::Handle>(*impl_, key, file));
}

Status MemoryFileSystem::write_file(std::string_view path, const std::uint8_t* data,
                                    std::size_t size, std::string_view) {
  const std::string key = key_of(path);
  const Components parts = split(path);
  // Each call counts once for all three stages, even when it stops at the first.
  for (Op op : {Op::write_open, Op::write_short, Op::write_close}) impl_->count(op);
  auto parent = impl_->writable_parent(parts);
  // The failure is asked first, so a limited one is used up even when there is no folder to write
  // to.
  if (impl_->fails(Op::write_open, key) || !parent)
    return Status(Fault::not_written, std::string(path), parent ? MEMORY_FAILURE : MEMORY_NOT_FOUND,
                  std::string(NOT_CREATED), SubFault::not_created);
  // A short write ends the evaluation, so a write_close failure registered on the same path stays
  // for a later call.
  const bool complete = !impl_->fails(Op::write_short, key) && !impl_->fails(Op::write_close, key);
  if (!complete) {
    // What was at the name went first; the failed file goes as well.
    Impl::erase(parent, parts.back());
    return Status(Fault::not_written, std::string(path), MEMORY_FAILURE, std::string(INCOMPLETE),
                  SubFault::incomplete);
  }
  // A new node rather than new bytes in the old one, so handles already open go on reading the old
  // contents.
  auto file = impl_->make(Node::Kind::file);
  // With size 0 data is not touched, so it may be null.
  if (size > 0) file->bytes.assign(reinterpret_cast<const char*>(data), size);
  file->size = size;
  Impl::put(parent, parts.back(), file);
  impl_->change("write", path);
  return {};
}

// A failure registered on either name makes a copy or a rename fail.
Status MemoryFileSystem::copy_file(std::string_view from, std::string_view to) {
  const Status failed(Fault::not_written, std::string(to), MEMORY_FAILURE);
  impl_->count(Op::copy);
  // When the failure on from strikes, the one on to is not asked and keeps its count.
  if (impl_->fails(Op::copy, key_of(from)) || impl_->fails(Op::copy, key_of(to))) return failed;
  auto source = impl_->file_at(from);
  const Components parts = split(to);
  auto parent = impl_->writable_parent(parts);
  if (!source || !parent) return Status(Fault::not_written, std::string(to), MEMORY_NOT_FOUND);
  // The copy is a node of its own with a new modified time; the source's time and alternate name
  // are not taken over.
  auto copy = impl_->make(Node::Kind::file);
  copy->bytes = source->bytes;
  copy->size = source->size;
  Impl::put(parent, parts.back(), copy);
  impl_->change("copy", from, to);
  return {};
}

Status MemoryFileSystem::rename_replace(std::string_view from, std::string_view to) {
  const Status failed(Fault::not_written, std::string(to), MEMORY_FAILURE);
  impl_->count(Op::rename);
  if (impl_->fails(Op::rename, key_of(from)) || impl_->fails(Op::rename, key_of(to))) return failed;
  const Components from_parts = split(from);
  const Components to_parts = split(to);
  auto from_parent = impl_->parent_folder(from_parts);
  // Looked up without following, so renaming a link moves the link and not the folder behind it.
  auto moving = from_parent ? Impl::child(from_parent, from_parts.back()) : nullptr;
  auto to_parent = impl_->parent_folder(to_parts);
  if (!moving || !to_parent) return Status(Fault::not_written, std::string(to), MEMORY_NOT_FOUND);
  auto existing = Impl::child(to_parent, to_parts.back());
  // Renaming an entry to itself succeeds with no change logged; going on would move it to the end
  // of the listing and lose its alternate name.
  if (existing == moving) return {};
  // Only a file replaces, and only a file.
  if (existing && (existing->kind != Node::Kind::file || moving->kind != Node::Kind::file))
    return failed;
  // moving still holds the node, so it survives being taken out of its old folder. It keeps its
  // id, bytes and modified time, and open handles stay valid.
  Impl::erase(from_parent, from_parts.back());
  Impl::put(to_parent, to_parts.back(), moving);
  impl_->change("rename", from, to);
  return {};
}

void MemoryFileSystem::remove_file(std::string_view path) {
  // A folder, a link or a missing path is left alone and logs nothing.
  if (impl_->file_at(path)) {
    remove(path);
    impl_->change("remove", path);
  }
}

// Only logged, whether or not the folder exists; the line's place in changes() shows whether the
// sync came before or after a write or rename.
void MemoryFileSystem::sync_folder(std::string_view folder) { impl_->change("sync", folder); }

namespace {

// The folder counts as locked for as long as this object lives. It refers to the list in Impl,
// which the destructor still changes.
class MemoryFolderLock : public FolderLock {
 public:
  MemoryFolderLock(std::vector<std::string>& locked, std::string key)
      : locked_(locked), key_(std::move(key)) {
    locked_.push_back(key_);
  }
  // Takes out each equal key; lock_folder refuses a key already in the list, so that is only this
  // lock's own.
  ~MemoryFolderLock() override { std::erase(locked_, key_); }

 private:
  std::vector<std::string>& locked_;
  std::string key_;
};

}  // namespace

Result<std::unique_ptr<FolderLock>> MemoryFileSystem::lock_folder(std::string_view folder,
                                                                  std::string_view, int) {
  const std::string key = key_of(folder);
  // The order decides the answer: an injected failure comes before a missing folder, and that
  // before busy.
  if (impl_->attempt(Op::lock, key))
    return Status(Fault::unreadable, std::string(folder), MEMORY_FAILURE);
  if (!impl_->folder_at(folder))
    return Status(Fault::not_found, std::string(folder), MEMORY_NOT_FOUND);
  // A held lock is answered with busy at once; the last argument plays no part.
  if (std::find(impl_->locked.begin(), impl_->locked.end(), key) != impl_->locked.end())
    return Status(Fault::busy, std::string(folder));
  return std::unique_ptr<FolderLock>(std::make_unique<MemoryFolderLock>(impl_->locked, key));
}

const std::vector<std::string>& MemoryFileSystem::changes() const { return impl_->changes; }

}  // namespace quorbel::testing
