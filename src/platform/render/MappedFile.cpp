/*
 * Maps a regular, non-empty file in the constructor and unmaps it in the destructor; a failure on
 * the way leaves data_ null and a reason in problem_.
 */
#include "platform/render/MappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vornik::render {

MappedFile::MappedFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    problem_ = std::strerror(errno);
    return;
  }
  struct stat info {};
  // mmap refuses a length of zero, so an empty file is turned away here together with directories
  // and devices.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
    problem_ = "not a readable file";
  } else {
    void* p = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p == MAP_FAILED) {
      problem_ = std::strerror(errno);
    } else {
      data_ = p;
      size_ = static_cast<std::size_t>(info.st_size);
    }
  }
  close(fd);  // the mapping stays
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) munmap(data_, size_);
}

}  // namespace vornik::render
