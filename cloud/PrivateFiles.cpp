/*
 * Creates folders and files that only their owner can use, and reports files that others may read.
 * Both creating functions make the entry first and then set its mode exactly, leaving existing
 * entries as they are. Failures carry the path and the errno of the call that failed.
 */
#include "cloud/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vornik::cloud {
namespace {

Unexpected<Error> Refuse(const std::string& what, const std::string& path, int error) {
  return Fail("cannot " + what + " " + path + ": " + std::strerror(error), error);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

Expected<void> CreatePrivateFolders(const std::string& folder) {
  std::filesystem::path prefix;
  for (const auto& part : std::filesystem::path(folder)) {
    prefix /= part;
    // "/a/b/" splits into "/", "a", "b" and an empty last part; the first and last name nothing to
    // create.
    if (part.empty() || part == prefix.root_path()) {
      continue;
    }
    const std::string path = prefix.string();
    if (IsFolder(path)) {
      continue;
    }
    if (::mkdir(path.c_str(), 0700) != 0) {
      const int error = errno;
      if (error == EEXIST && IsFolder(path)) {
        continue;  // made by another process meanwhile
      }
      return Refuse("create the folder", path, error);
    }
    // mkdir's mode went through the umask; set it exactly.
    if (::chmod(path.c_str(), 0700) != 0) {
      return Refuse("set the mode of", path, errno);
    }
  }
  return {};
}

Expected<bool> CreatePrivateFileIfMissing(const std::string& path) {
  // O_EXCL makes the check and the creation one step, so two processes cannot both get true.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) {
      return false;
    }
    return Refuse("create", path, errno);
  }
  const bool exact = ::fchmod(fd, 0600) == 0;
  // Saved now because close and unlink may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!exact) {
    ::unlink(path.c_str());
    return Refuse("set the mode of", path, error);
  }
  return true;
}

unsigned ReadableByOthers(const std::string& path) {
  struct stat info {};
  // Only read bits count: 0640 is reported as 0640, 0620 as 0.
  if (::stat(path.c_str(), &info) != 0 || (info.st_mode & 044) == 0) {
    return 0;
  }
  return info.st_mode & 0777;
}

}  // namespace vornik::cloud
