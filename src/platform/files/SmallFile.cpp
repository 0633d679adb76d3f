/*
 * Reads a file in blocks of up to 16 KiB until end of file, checking the total against the limit
 * before each block is kept.
 */
#include "platform/files/SmallFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornik::files {
namespace {

// Closes the descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() { ::close(fd); }
};

}  // namespace

Expected<std::optional<std::string>> ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) {
      // An empty optional means there is no file; an existing empty file gives an empty string
      // instead.
      return std::optional<std::string>();
    }
    return Fail("cannot open " + path.string() + ": " + std::strerror(error), error);
  }
  // Closes the descriptor on every return below.
  const Descriptor closer{fd};
  std::string bytes;
  char buffer[16 * 1024];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      const int error = errno;
      return Fail("cannot read " + path.string() + ": " + std::strerror(error), error);
    }
    if (got == 0) {
      return std::optional<std::string>(std::move(bytes));
    }
    // Tested on the bytes really read, not on a size asked for beforehand, so a file growing
    // meanwhile is caught too. Exactly maxBytes still passes.
    if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
      return Fail(path.string() + " is larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace vornik::files
