/*
 * Creates folders with mode 0700 and files with mode 0600, and replaces a file's content in one
 * step. Functions that return a string report trouble in it, and an empty string means success;
 * the two open functions return -1 or null instead and fill `error`. The error number is taken
 * before any cleanup call, since close and unlink may overwrite errno.
 */
#include "platform/storage/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vornik::storage {
namespace {

constexpr mode_t FileMode = 0600;
constexpr mode_t FolderMode = 0700;

std::string Failure(const std::string& what, const std::filesystem::path& path, int error) {
  return "cannot " + what + " " + path.string() + ": " + std::strerror(error);
}

// Follows symbolic links, so a link to a folder counts as a folder; a path that cannot be examined
// does not.
bool IsFolder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates one folder whose parent exists; a folder that is there already is fine.
std::string CreateOneFolder(const std::filesystem::path& folder) {
  if (IsFolder(folder)) {
    return {};
  }
  if (::mkdir(folder.c_str(), FolderMode) != 0) {
    const int error = errno;
    // Another process may have made it meanwhile.
    return error == EEXIST && IsFolder(folder) ? std::string() : Failure("create the folder", folder, error);
  }
  // mkdir's mode went through the umask; the folder is ours, so set it exactly.
  if (::chmod(folder.c_str(), FolderMode) != 0) {
    return Failure("set the mode of", folder, errno);
  }
  return {};
}

// write may take only part of the data: if 4 of 10 bytes go out, the next round offers the other
// 6. A call interrupted by a signal is repeated; after any other failure errno is left for the
// caller's message.
bool WriteAll(int fd, std::string_view content) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

std::string FlushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return Failure("open the folder", folder, errno);
  }
  // Flushing a folder makes a rename inside it last through a power cut. The error number is saved
  // next, before close can change it.
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: the filesystem keeps no folder data
  const int error = errno;
  ::close(fd);
  return flushed ? std::string() : Failure("flush the folder", folder, error);
}

}  // namespace

std::string CreatePrivateFolders(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    prefix /= part;
    // The root always exists, and a trailing slash yields an empty last part. For "/home/u/" the
    // parts are "/", "home", "u" and "", so only "/home" and "/home/u" are tried, parents first as
    // mkdir needs.
    if (part == prefix.root_path() || part.empty()) {
      continue;
    }
    if (std::string problem = CreateOneFolder(prefix); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

int OpenPrivateFile(const std::filesystem::path& path, OpenFor mode, std::string& error) {
  const int flags = O_WRONLY | O_CLOEXEC | (mode == OpenFor::Append ? O_APPEND : O_TRUNC);
  // Create or open; a file removed between the two tries is created on the next round.
  for (int round = 0; round < 3; ++round) {
    // O_EXCL tells a file made here from one that was there already, so the mode is set, and the
    // file removed on failure, only when this call created it. The umask can take bits away from
    // the mode given to open, hence the fchmod.
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, FileMode);
    if (fd >= 0) {
      if (::fchmod(fd, FileMode) != 0) {
        error = Failure("set the mode of", path, errno);
        ::close(fd);
        ::unlink(path.c_str());
        return -1;
      }
      return fd;
    }
    if (errno != EEXIST) {
      error = Failure("create", path, errno);
      return -1;
    }
    fd = ::open(path.c_str(), flags);
    if (fd >= 0) {
      return fd;
    }
    if (errno != ENOENT) {
      error = Failure("open", path, errno);
      return -1;
    }
  }
  // Reached only when, in all three rounds, the file existed for the first open and was gone for
  // the second.
  error = Failure("open", path, ENOENT);
  return -1;
}

std::FILE* OpenPrivateStream(const std::filesystem::path& path, OpenFor mode, std::string& error) {
  const int fd = OpenPrivateFile(path, mode, error);
  if (fd < 0) {
    return nullptr;
  }
  // The stream takes over the descriptor, so the caller closes only the stream. "w" does not
  // truncate here; O_TRUNC did that at the open.
  std::FILE* stream = ::fdopen(fd, mode == OpenFor::Append ? "a" : "w");
  if (stream == nullptr) {
    error = Failure("open a stream on", path, errno);
    ::close(fd);
  }
  return stream;
}

// Readers of `path` see either the old content or the new, never a part: the bytes go to a
// temporary file that is flushed and then renamed over the target. A failure up to the rename
// leaves the old file as it was; one from the final folder flush is reported with the new content
// already in place.
std::string WritePrivateFileAtomically(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // Made in the target's own folder because rename cannot cross filesystems. For "/d/prefs" the
  // pattern is "/d/.prefs.tmp-XXXXXX", whose six X's mkostemp overwrites in the buffer.
  std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return Failure("create a temporary file in", folder, errno);
  }
  const std::string temporary(name.data());
  std::string problem;
  if (::fchmod(fd, FileMode) != 0) {
    problem = Failure("set the mode of", temporary, errno);
  } else if (!WriteAll(fd, content)) {
    problem = Failure("write", temporary, errno);
  } else if (::fsync(fd) != 0) {
    problem = Failure("flush", temporary, errno);
  }
  if (::close(fd) != 0 && problem.empty()) {
    problem = Failure("close", temporary, errno);
  }
  if (problem.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) {
    problem = Failure("rename a temporary file to", path, errno);
  }
  if (!problem.empty()) {
    ::unlink(temporary.c_str());
    return problem;
  }
  return FlushFolder(folder);
}

// Tests the group and other bits: 0640 & 077 leaves 040, so true; 0600 leaves 0, so false. A path
// that cannot be examined gives false too.
bool OthersMayAccess(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0;
}

}  // namespace vornik::storage
