/*
 * Reads a file in chunks of up to 16 KiB until its end, an error or the size limit, and reports
 * which of them stopped it.
 */
#include "platform/storage/SmallFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornik::storage {

SmallFile ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
  SmallFile result;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only an absent path keeps the initial Missing; a refused permission, for one, is Failed.
    if (errno == ENOENT) {
      return result;
    }
    result.outcome = SmallFile::Outcome::Failed;
    result.error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return result;
  }
  char buffer[16 * 1024];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      result.outcome = SmallFile::Outcome::Failed;
      result.error = "cannot read " + path.string() + ": " + std::strerror(errno);
      break;
    }
    if (got == 0) {
      result.outcome = SmallFile::Outcome::Read;
      break;
    }
    // Tested before appending, so `bytes` never exceeds the limit; exactly maxBytes still passes.
    // With a limit of 20000, chunks of 16384 and 3617 make 20001: TooLarge.
    if (result.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      result.outcome = SmallFile::Outcome::TooLarge;
      result.error = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
      break;
    }
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (result.outcome != SmallFile::Outcome::Read) {
    result.bytes.clear();
  }
  return result;
}

}  // namespace vornik::storage
