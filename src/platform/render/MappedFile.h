#pragma once

#include <cstddef>
#include <string>

namespace vornik::render {

// A whole file mapped read-only into memory, for as long as the object lives. Fonts are
// read through it: SDL_ttf reading a font file through its file stream seeks and reads a
// few bytes at a time (over 4000 system calls for the first screen's faces), from memory
// FreeType reads the tables in place. Empty (data() null, problem() says why) when the
// file cannot be mapped.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const void* data() const { return data_; }
  std::size_t size() const { return size_; }
  const std::string& problem() const { return problem_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
  std::string problem_;
};

}  // namespace vornik::render
