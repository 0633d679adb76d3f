#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace vornik::storage {

// The whole content of a small file, read with a size limit so that a file grown by
// accident (or on purpose) cannot take the program's memory.
struct SmallFile {
  enum class Outcome { Read, Missing, TooLarge, Failed };
  Outcome outcome = Outcome::Missing;
  std::string bytes;  // the content when Read
  std::string error;  // why, when TooLarge or Failed
};

SmallFile ReadSmallFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace vornik::storage
