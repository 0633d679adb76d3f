/*
 * Creates folders and files through POSIX calls, so that the mode is set explicitly and each
 * failure carries its errno. Streams are built on OpenPrivateFile, which tells a file it created
 * from one it found, because only the former gets its mode set. Atomic replacement goes its own
 * way: a temporary file is filled and flushed, renamed over the target, and then the folder is
 * flushed. The order of those steps is what keeps a half-written file from ever standing under the
 * real name.
 */
#include "platform/files/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace vornik::files {
namespace {

constexpr mode_t FileMode = 0600;
constexpr mode_t FolderMode = 0700;

Unexpected<Error> Failure(const std::string& what, const std::filesystem::path& path, int error) {
  return Fail("cannot " + what + " " + path.string() + ": " + std::strerror(error), error);
}

// Follows symbolic links, so a link to a folder counts as one; a path that cannot be examined does
// not.
bool IsFolder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates one folder whose parent exists; a folder that is there already is fine.
Expected<void> CreateOneFolder(const std::filesystem::path& folder) {
  // Returning before the chmod below is what leaves an existing folder's mode alone.
  if (IsFolder(folder)) {
    return {};
  }
  if (::mkdir(folder.c_str(), FolderMode) != 0) {
    const int error = errno;
    // Another process may have made it meanwhile.
    if (error == EEXIST && IsFolder(folder)) {
      return {};
    }
    return Failure("create the folder", folder, error);
  }
  // mkdir's mode went through the umask; the folder is ours, so set it exactly.
  if (::chmod(folder.c_str(), FolderMode) != 0) {
    return Failure("set the mode of", folder, errno);
  }
  return {};
}

// A write may take only part of the content, so it repeats with the rest. On false, errno still
// tells the caller why, and part of the content may have been written.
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

Expected<void> FlushFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return Failure("open the folder", folder, errno);
  }
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;  // EINVAL: the filesystem keeps no folder data
  // Saved before close, which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!flushed) {
    return Failure("flush the folder", folder, error);
  }
  return {};
}

}  // namespace

Expected<void> CreatePrivateFolders(const std::filesystem::path& folder) {
  std::filesystem::path prefix;
  for (const auto& part : folder) {
    prefix /= part;
    // For "/a/b/" the parts are "/", "a", "b" and an empty one; the first and last are skipped, so
    // "/a" and then "/a/b" are created.
    if (part == prefix.root_path() || part.empty()) {
      continue;
    }
    TRY(CreateOneFolder(prefix));
  }
  return {};
}

Expected<int> OpenPrivateFile(const std::filesystem::path& path, OpenFor mode) {
  const int flags = O_WRONLY | O_CLOEXEC | (mode == OpenFor::Append ? O_APPEND : O_TRUNC);
  // Create or open; a file removed between the two tries is created on the next round.
  for (int round = 0; round < 3; ++round) {
    // O_EXCL makes this succeed only if the file is new, so the fchmod below cannot touch the mode
    // of an existing one.
    int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, FileMode);
    if (fd >= 0) {
      if (::fchmod(fd, FileMode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return Failure("set the mode of", path, error);
      }
      return fd;
    }
    if (errno != EEXIST) {
      return Failure("create", path, errno);
    }
    // Without O_CREAT, a file that has just vanished gives ENOENT and another round instead of
    // being created unnoticed.
    fd = ::open(path.c_str(), flags);
    if (fd >= 0) {
      return fd;
    }
    if (errno != ENOENT) {
      return Failure("open", path, errno);
    }
  }
  return Failure("open", path, ENOENT);
}

Expected<std::FILE*> OpenPrivateStream(const std::filesystem::path& path, OpenFor mode) {
  const int fd = TRY(OpenPrivateFile(path, mode));
  // The stream takes over the descriptor, and fclose will close it. The mode "w" does not truncate
  // here; O_TRUNC has already done that.
  std::FILE* stream = ::fdopen(fd, mode == OpenFor::Append ? "a" : "w");
  if (stream == nullptr) {
    const int error = errno;
    ::close(fd);
    return Failure("open a stream on", path, error);
  }
  return stream;
}

Expected<void> WritePrivateFileAtomically(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // The temporary file for "data/a.json" is "data/.a.json.tmp-" plus six characters. It shares the
  // target's folder because rename cannot cross filesystems.
  std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  // mkostemp writes the chosen name into its argument, so it needs a writable, null-terminated
  // buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    return Failure("create a temporary file in", folder, errno);
  }
  const std::string temporary(name.data());
  Expected<void> written;
  if (::fchmod(fd, FileMode) != 0) {
    written = Failure("set the mode of", temporary, errno);
  } else if (!WriteAll(fd, content)) {
    // WriteAll leaves its errno for this message; no other system call may come between.
    written = Failure("write", temporary, errno);
  } else if (::fsync(fd) != 0) {
    written = Failure("flush", temporary, errno);
  }
  // The descriptor is closed in every case, but a close error is reported only when no earlier
  // step failed.
  if (::close(fd) != 0 && written) {
    written = Failure("close", temporary, errno);
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = Failure("rename a temporary file to", path, errno);
  }
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  // The rename is an entry in the folder, so it takes a flush of the folder itself to make it last
  // through a power loss.
  return FlushFolder(folder);
}

bool OthersMayAccess(const std::filesystem::path& path) {
  struct stat info {};
  // The mask covers the group and other bits: 0640 leaves 040 and answers true, 0600 leaves 0. A
  // path that cannot be examined answers false.
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0;
}

}  // namespace vornik::files
