/*
 * Finds the process that serves a FUSE mount and the image file it serves, by reading /proc.
 * fuse_image first looks for the one process that holds the mount's connection, then matches that
 * process's open files against its command line. still_serves checks such a result again at a
 * later time. Nothing is kept between calls, so an answer holds only for the moment it was read.
 * Outside Linux both functions have only a negative answer.
 */
#include "platform/posix/fuse_server.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/posix/mount_table.h"

namespace quorbel {

namespace {

// The name that path ends with, as an argument names it relative to some
// folder: "./" and "../" before it and "/" after it say nothing of that.
std::string_view relative_tail(std::string_view argument) {
  // Prefixes may be mixed and repeated, so both are tried until neither fits: "./../img/card.img"
  // becomes "img/card.img". A "../" further in stays and is compared as text.
  for (;;) {
    if (argument.substr(0, 2) == "./") {
      argument.remove_prefix(2);
    } else if (argument.substr(0, 3) == "../") {
      argument.remove_prefix(3);
    } else {
      break;
    }
  }
  while (argument.size() > 1 && argument.back() == '/') argument.remove_suffix(1);
  return argument;
}

// The whole text must be digits: from_chars takes no sign or leading space for an unsigned value
// and reports overflow, and the check of end turns down "44x".
std::optional<std::uint64_t> decimal(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// An absolute argument must equal the path to the letter. A relative one must be the path's tail
// and start right after a '/', so "d.img" does not name "/img/card.img". The path must be longer
// than the tail, or the index of that '/' would wrap below zero.
bool argument_names(std::string_view argument, std::string_view path) {
  if (!argument.empty() && argument[0] == '/') return argument == path;
  argument = relative_tail(argument);
  if (argument.empty() || argument == "." || argument == "..") return false;
  return path.size() > argument.size() && path.substr(path.size() - argument.size()) == argument &&
         path[path.size() - argument.size() - 1] == '/';
}

#if defined(__linux__)

bool is_number(std::string_view text) { return decimal(text).has_value(); }

using Dir = std::unique_ptr<DIR, int (*)(DIR*)>;

// Empty on failure. readlink adds no terminator and cuts silently, so a result that fills the
// buffer counts as failed too.
std::string link_target(const std::string& link) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n > 0 && static_cast<std::size_t>(n) < sizeof buffer
             ? std::string(buffer, static_cast<std::size_t>(n))
             : "";
}

// Reads to the end of the stream, since files in /proc report no useful size. One that cannot be
// opened gives empty text, in which the parsers here find nothing.
std::string text_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The real and effective user of a process, from its status.
std::optional<std::pair<unsigned, unsigned>> users_of(const std::string& process) {
  const std::string status = text_of(process + "/status");
  for (const std::string_view line : split_text(status, '\n')) {
    // The line lists the real user first and the effective one second: "Uid:", 1000, 0, 0, 0 gives
    // {1000, 0}. Fields that are no number are skipped.
    if (line.substr(0, 4) != "Uid:") continue;
    std::vector<unsigned> ids;
    for (const std::string_view field : split_text(line.substr(4), '\t'))
      if (const auto id = decimal(field)) ids.push_back(static_cast<unsigned>(*id));
    if (ids.size() >= 2) return std::pair(ids[0], ids[1]);
  }
  return std::nullopt;
}

// What a look into processes' descriptors found of connections.
struct ConnectionSearch {
  OsError unreadable = 0;  // why a process could not be looked into
  bool told = false;       // a /dev/fuse descriptor whose connection the system told
  bool untold = false;     // one whose connection it did not (or one not yet mounted)
};

// Whether the process holds a /dev/fuse descriptor of that connection.
bool holds_connection(const std::string& process, std::uint64_t connection,
                      ConnectionSearch& search) {
  Dir fds(::opendir((process + "/fd").c_str()), ::closedir);
  if (!fds) {
    // Only a refusal is remembered. A process that ended during the scan fails with another error
    // and is no reason to report.
    if (errno == EACCES || errno == EPERM) search.unreadable = errno;
    return false;
  }
  while (const dirent* found = ::readdir(fds.get())) {
    // The link's text alone: following it could wait on a mount that hangs.
    // A server in a container may show its device under another root.
    if (!is_number(found->d_name) ||
        !link_target(process + "/fd/" + found->d_name).ends_with("/dev/fuse"))
      continue;
    const std::optional<std::uint64_t> held =
        fuse_connection_in(text_of(process + "/fdinfo/" + found->d_name));
    (held ? search.told : search.untold) = true;
    // An untold connection is an empty optional, which equals no number. The flags are set before
    // this test, so they also record descriptors of other mounts.
    if (held == connection) return true;
  }
  return false;
}

// Device 0:44 gives 44, and 1:44 gives 1048576 + 44 = 1048620. The major is widened before the
// shift so that no high bits are lost.
std::uint64_t connection_of(unsigned major, unsigned minor) {
  // The kernel's own numbering of a device: 20 bits for the minor.
  return (std::uint64_t{major} << 20) | minor;
}

#endif

}  // namespace

std::optional<std::uint64_t> fuse_connection_in(std::string_view fdinfo) {
  constexpr std::string_view KEY = "fuse_connection:";
  for (std::string_view line : split_text(fdinfo, '\n')) {
    if (line.substr(0, KEY.size()) != KEY) continue;
    line.remove_prefix(KEY.size());
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t')) line.remove_prefix(1);
    // The first line with the key decides; a value that is not a number gives nothing, and later
    // lines are not tried.
    return decimal(line);
  }
  return std::nullopt;
}

std::optional<std::size_t> image_of_fuse_command(const std::vector<std::string>& arguments,
                                                 const std::vector<std::string>& open_files) {
  std::optional<std::size_t> named;
  for (std::size_t file = 0; file < open_files.size(); ++file) {
    bool is_named = false;
    // Starts at 1 to pass over the program's own name.
    for (std::size_t at = 1; at < arguments.size() && !is_named; ++at)
      is_named = argument_names(arguments[at], open_files[file]);
    if (!is_named) continue;
    // The same file held twice is one file.
    if (named && open_files[*named] != open_files[file]) return std::nullopt;
    // Keeps the first index when one file is open at several descriptors.
    if (!named) named = file;
  }
  return named;
}

#if defined(__linux__)

Result<FuseImage> fuse_image(unsigned major, unsigned minor, unsigned owner) {
  const std::uint64_t connection = connection_of(major, minor);
  Dir proc(::opendir("/proc"), ::closedir);
  if (!proc) return Status(Fault::unreadable, {}, errno);
  // Shared by all the processes looked at, so that a failed search can say why.
  ConnectionSearch search;
  std::vector<std::string> servers;
  while (const dirent* found = ::readdir(proc.get())) {
    if (!is_number(found->d_name)) continue;
    const std::string process = std::string("/proc/") + found->d_name;
    const auto users = users_of(process);
    // Both users must pass. With owner 1000, a process of {1000, 0} may serve, but {1001, 0} may
    // not: another user started it.
    const auto may_serve = [&](unsigned user) { return user == owner || user == 0; };
    if (!users || !may_serve(users->first) || !may_serve(users->second)) continue;
    // The scan goes on after a hit, because a second holder leaves the server undecided.
    if (holds_connection(process, connection, search)) servers.push_back(found->d_name);
  }
  if (servers.size() > 1)
    return Status(Fault::unreadable, {}, 0, "more than one process serves the mount");
  if (servers.empty()) {
    // A refusal comes first, as the process that could not be looked into may be the server. After
    // that, the system is said not to tell only if no descriptor at all told its connection.
    if (search.unreadable != 0) return Status(Fault::unreadable, {}, search.unreadable);
    const bool untold = search.untold && !search.told;
    return Status(Fault::unreadable, {}, 0,
                  untold ? "the system does not tell which process serves the mount"
                         : "no process of the mount's owner serves it");
  }

  const std::string process = "/proc/" + servers[0];
  Dir fds(::opendir((process + "/fd").c_str()), ::closedir);
  if (!fds) return Status(Fault::unreadable, {}, errno);
  std::vector<std::string> files, descriptors;
  while (const dirent* found = ::readdir(fds.get())) {
    if (!is_number(found->d_name)) continue;
    // Only the link's text: following it could wait on a mount that hangs.
    std::string target = link_target(process + "/fd/" + found->d_name);
    // Sockets and pipes have link texts such as "pipe:[123]", without a leading '/', and cannot be
    // the image.
    if (target.empty() || target[0] != '/' || target.ends_with("/dev/fuse")) continue;
    files.push_back(std::move(target));
    // Grows in step with files, so the index found among the files also picks the descriptor.
    descriptors.push_back(process + "/fd/" + found->d_name);
  }
  const std::string command = text_of(process + "/cmdline");
  std::vector<std::string> arguments;
  // The arguments are separated by NUL bytes. An empty one, as after the last NUL, names no file.
  for (const std::string_view argument : split_text(command, '\0'))
    arguments.emplace_back(argument);
  const std::optional<std::size_t> image = image_of_fuse_command(arguments, files);
  if (!image)
    return Status(Fault::unreadable, {}, 0,
                  "the process that serves the mount holds no one image its arguments name");
  // Only names that passed is_number are in servers, so decimal has a value here.
  return FuseImage{static_cast<int>(*decimal(servers[0])), descriptors[*image], files[*image]};
}

// Both halves are needed: the process id may have passed to another process, and the descriptor's
// number to another file. An image deleted meanwhile also fails, since Linux then adds "
// (deleted)" to the link's text.
bool still_serves(const FuseImage& image, unsigned major, unsigned minor) {
  ConnectionSearch search;
  return holds_connection("/proc/" + std::to_string(image.server), connection_of(major, minor),
                          search) &&
         link_target(image.descriptor) == image.path;
}

#else

Result<FuseImage> fuse_image(unsigned, unsigned, unsigned) {
  return Status(Fault::unreadable, {}, 0,
                "the system does not tell which process serves the mount");
}

bool still_serves(const FuseImage&, unsigned, unsigned) { return false; }

#endif

}  // namespace quorbel
